// The tvk file layout: constants, the header record and word decoding.
// Shared by the loader and tvkdump; header-only so that tvkdump links
// against nothing but the C/C++ runtime.
#ifndef TVK_FORMAT_H
#define TVK_FORMAT_H

#include <cstdint>
#include <cstring>

constexpr uint32_t TVK_HEADER_SIZE = 140;
constexpr uint32_t TVK_COORD_RECORD_SIZE = 20;
constexpr uint32_t TVK_VERTEX_RECORD_SIZE = 40;
constexpr uint32_t TVK_BEAD_POLYGON = 4;
constexpr int32_t TVK_NO_TEXTURE = -1;
constexpr uint32_t TVK_REF_UNIT = 68;

// The 35 header words in file order (140 bytes at offset 0).
struct tvk_header {
	int32_t TotalSize;
	int32_t StructureSize;
	int32_t Version;
	uint32_t ObjectFlag;
	int32_t TotalVertices;
	int32_t TotalCoord;
	int32_t TotalTextures;
	int32_t TotalDOF;
	int32_t TotalSwitch;
	int32_t TotalObjectSlot;
	int32_t TotalTextureSet;
	int32_t TextureSetSize;
	uint32_t SwitchList;
	uint32_t Slotptr;
	uint32_t DofTree;
	uint32_t BeadRoot;
	uint32_t VertexList;
	uint32_t VertexCoord;
	uint32_t BeadTexture;
	uint32_t ObjectAnimation;
	float ObjectMin[3];
	float ObjectMax[3];
	float ObjectRadius;
	float Unknown1;
	float Unknown2;
	float Unknown3;
	int32_t TotalDynamicVertex;
	uint32_t DynamicVertex;
	int32_t TotalDynamicPolygon;
	uint32_t DynamicPolygon;
	int32_t InstanceVertexBuffer;
};
static_assert(sizeof(tvk_header) == TVK_HEADER_SIZE, "tvk_header must be 140 bytes");

// Words are little-endian whatever the host; decode them from bytes.
inline uint32_t tvk_u32(const unsigned char *b)
{
	return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 |
	       (uint32_t)b[3] << 24;
}

inline int32_t tvk_i32(const unsigned char *b)
{
	return (int32_t)tvk_u32(b);
}

inline float tvk_f32(const unsigned char *b)
{
	uint32_t bits = tvk_u32(b);
	float f;
	std::memcpy(&f, &bits, sizeof f);
	return f;
}

#endif
