// The tvk file layout: the header record, every record's size and the
// offsets of the fields the programs read and write, and word coding.
// Shared by the loader, the writer, tvkdump and the fixture writers;
// header-only so that tvkdump links against nothing but the C/C++ runtime.
#ifndef TVK_FORMAT_H
#define TVK_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "little_endian.h"

constexpr uint32_t TVK_HEADER_SIZE = 140;
constexpr uint32_t TVK_BEAD_POLYGON = 4;
// A bead of any other type holds no polygon; the writers use this one.
constexpr uint32_t TVK_GROUP_BEAD = 0;
constexpr int32_t TVK_NO_TEXTURE = -1;
// A vertex reference r names vertex r / 68; 68 is the reference unit, not
// the size of a vertex record.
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

// Offsets of the header fields read or patched one at a time. Every field
// is one 4-byte word with no padding between, so the struct's offsets are
// the file's.
constexpr uint32_t TVK_OFF_TOTAL_VERTICES = offsetof(tvk_header, TotalVertices);
constexpr uint32_t TVK_OFF_TOTAL_COORD = offsetof(tvk_header, TotalCoord);
constexpr uint32_t TVK_OFF_BEAD_ROOT = offsetof(tvk_header, BeadRoot);
constexpr uint32_t TVK_OFF_VERTEX_LIST = offsetof(tvk_header, VertexList);
constexpr uint32_t TVK_OFF_VERTEX_COORD = offsetof(tvk_header, VertexCoord);
constexpr uint32_t TVK_OFF_OBJECT_MIN = offsetof(tvk_header, ObjectMin);
constexpr uint32_t TVK_OFF_OBJECT_RADIUS = offsetof(tvk_header, ObjectRadius);
static_assert(TVK_OFF_TOTAL_VERTICES == 16 && TVK_OFF_BEAD_ROOT == 60 &&
              TVK_OFF_OBJECT_RADIUS == 104, "tvk_header has a hole");

// Coordinate record: x, y, z; the last 8 bytes are unused.
constexpr uint32_t TVK_COORD_RECORD_SIZE = 20;
constexpr uint32_t TVK_COORD_OFF_XYZ = 0;

// Vertex record: a normal (3 floats), a texture coordinate s, t and the
// index of its coordinate; the other words are unused.
constexpr uint32_t TVK_VERTEX_RECORD_SIZE = 40;
constexpr uint32_t TVK_VERTEX_OFF_NORMAL = 4;
constexpr uint32_t TVK_VERTEX_OFF_TEXCOORD = 16;
constexpr uint32_t TVK_VERTEX_OFF_COORD = 28;

// Bead record: type, offset of its data (a polygon record on a polygon
// bead), offsets of the first and second child; 0 for none.
constexpr uint32_t TVK_BEAD_RECORD_SIZE = 16;
constexpr uint32_t TVK_BEAD_OFF_TYPE = 0;
constexpr uint32_t TVK_BEAD_OFF_DATA = 4;
constexpr uint32_t TVK_BEAD_OFF_CHILD1 = 8;
constexpr uint32_t TVK_BEAD_OFF_CHILD2 = 12;

// Polygon record: a 48-byte head with the texture number and the corner
// count, then one vertex reference per corner.
constexpr uint32_t TVK_POLYGON_HEAD_SIZE = 48;
constexpr uint32_t TVK_POLYGON_OFF_TEXTURE = 32;
constexpr uint32_t TVK_POLYGON_OFF_COUNT = 44;
constexpr uint32_t TVK_POLYGON_OFF_REFS = TVK_POLYGON_HEAD_SIZE;

// A polygon record's bytes: its head and a word per corner.
constexpr uint64_t tvk_polygon_record_size(uint32_t count)
{
	return TVK_POLYGON_HEAD_SIZE + 4 * (uint64_t)count;
}

// Words are little-endian whatever the host; decode them from bytes.
inline uint32_t tvk_u32(const unsigned char *b)
{
	return le32_load(b);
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

inline void tvk_store_u32(unsigned char *b, uint32_t v)
{
	le32_store(b, v);
}

inline void tvk_store_f32(unsigned char *b, float f)
{
	uint32_t bits;
	std::memcpy(&bits, &f, sizeof bits);
	tvk_store_u32(b, bits);
}

// Every header field is one 32-bit word, so coding word by word and copying
// the bits keeps the field order in one place: the struct.
inline tvk_header tvk_decode_header(const unsigned char *bytes)
{
	uint32_t words[TVK_HEADER_SIZE / 4];
	for (uint32_t i = 0; i < TVK_HEADER_SIZE / 4; i++)
		words[i] = tvk_u32(bytes + 4 * i);
	tvk_header h;
	std::memcpy(&h, words, sizeof h);
	return h;
}

inline void tvk_encode_header(const tvk_header &h, unsigned char *bytes)
{
	uint32_t words[TVK_HEADER_SIZE / 4];
	std::memcpy(words, &h, sizeof words);
	for (uint32_t i = 0; i < TVK_HEADER_SIZE / 4; i++)
		tvk_store_u32(bytes + 4 * i, words[i]);
}

#endif
