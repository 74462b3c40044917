/*
 * Formats a decoded tvk header as one "Name = value" line per field, ending with a blank line, in
 * a single fprintf call.
 */
#include "tvk_dump.h"

// Offsets print as hexadecimal padded to at least four digits and counts as signed decimals. The
// float fields are cast to double to match %f. The result is fprintf's character count, or a
// negative value on a stream error, which tvkdump checks before flushing.
int tvk_print_header(FILE *out, const tvk_header &h)
{
	// One print with a literal format so the compiler checks every
	// conversion against its field.
	return std::fprintf(out,
		"TotalSize = %i\nStructureSize = %i\nVersion = %i\nObjectFlag = 0x%X\n"
		"TotalVertices = %i\nTotalCoord = %i\nTotalTextures = %i\nTotalDOF = %i\n"
		"TotalSwitch = %i\nTotalObjectSlot = %i\nTotalTextureSet = %i\n"
		"TextureSetSize = %i\nSwitchList = 0x%04X\nSlotptr = 0x%04X\n"
		"DofTree = 0x%04X\nBeadRoot = 0x%04X\nVertexList = 0x%04X\n"
		"VertexCoord = 0x%04X\nBeadTexture = 0x%04X\nObjectAnimation = 0x%04X\n"
		"ObjectMin = (%f, %f, %f)\nObjectMax = (%f, %f, %f)\n"
		"ObjectRadius = %f\nUnknown1 = %f\nUnknown2 = %f\nUnknown3 = %f\n"
		"TotalDynamicVertex = %i\nDynamicVertex = 0x%04X\n"
		"TotalDynamicPolygon = %i\nDynamicPolygon = 0x%04X\n"
		"InstanceVertexBuffer = %i\n\n",
		h.TotalSize, h.StructureSize, h.Version, h.ObjectFlag,
		h.TotalVertices, h.TotalCoord, h.TotalTextures, h.TotalDOF,
		h.TotalSwitch, h.TotalObjectSlot, h.TotalTextureSet,
		h.TextureSetSize, h.SwitchList, h.Slotptr,
		h.DofTree, h.BeadRoot, h.VertexList,
		h.VertexCoord, h.BeadTexture, h.ObjectAnimation,
		(double)h.ObjectMin[0], (double)h.ObjectMin[1], (double)h.ObjectMin[2],
		(double)h.ObjectMax[0], (double)h.ObjectMax[1], (double)h.ObjectMax[2],
		(double)h.ObjectRadius, (double)h.Unknown1, (double)h.Unknown2,
		(double)h.Unknown3,
		h.TotalDynamicVertex, h.DynamicVertex,
		h.TotalDynamicPolygon, h.DynamicPolygon,
		h.InstanceVertexBuffer);
}
