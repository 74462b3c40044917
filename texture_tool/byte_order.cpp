#include "byte_order.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "flt_record.h"

namespace {

// Which bytes of a record are values, per opcode, in one of two forms.
// field_table: a count N, then N triples (count, offset, width): count
// consecutive values of width bytes from offset (header included).
// width_list: widths ended by -1, walked from the byte after the header;
// 2, 4 and 8 are values to decode, any other width is a run of bytes
// passed over.
const int32_t header_table[] = {11,
	2, 12, 4,	5, 52, 2,	15, 64, 4,	2, 124, 2,
	1, 128, 4,	4, 132, 8,	10, 164, 2,	1, 184, 4,
	8, 188, 8,	2, 252, 2,	1, 256, 4};
const int32_t group_table[] = {4, 2, 12, 2, 1, 16, 4, 3, 20, 2, 1, 28, 4};
const int32_t object_table[] = {2, 1, 12, 4, 6, 16, 2};
const int32_t polygon_table[] = {8,
	1, 12, 4,	1, 16, 2,	2, 20, 2,	5, 26, 2,
	1, 36, 4,	1, 40, 2,	1, 44, 4,	2, 56, 4};
const int32_t dof_table[] = {1, 45, 16, 8};
const int32_t color_table[] = {1, 512, 132, 4};
const int32_t bsp_table[] = {1, 4, 16, 8};
const int32_t external_reference_table[] = {1, 1, 208, 4};
const int32_t texture_table[] = {1, 3, 204, 4};
const int32_t vertex_palette_table[] = {1, 1, 4, 4};
const int32_t vertex_color_table[] = {3, 2, 4, 2, 3, 8, 8, 2, 32, 4};
const int32_t vertex_normal_table[] = {3, 2, 4, 2, 3, 8, 8, 4, 32, 4};
const int32_t vertex_normal_uv_table[] = {3, 2, 4, 2, 3, 8, 8, 6, 32, 4};
const int32_t vertex_uv_table[] = {3, 2, 4, 2, 3, 8, 8, 4, 32, 4};
const int32_t lod_table[] = {5, 1, 12, 4, 2, 16, 8, 2, 32, 2, 1, 36, 4, 4, 40, 8};
const int32_t bounding_box_table[] = {1, 6, 8, 8};
const int32_t translate_table[] = {2, 1, 4, 4, 6, 8, 8};
const int32_t rotate_table[] = {3, 1, 4, 4, 3, 8, 8, 4, 32, 4};
const int32_t put_table[] = {2, 1, 4, 4, 18, 8, 8};
const int32_t switch_table[] = {1, 4, 12, 4};
const int32_t bounding_sphere_table[] = {1, 1, 8, 8};

// 64 material entries of 184 bytes from offset 4, of each the first 15
// words.
constexpr std::array<int32_t, 1 + 3 * 64> make_material_table()
{
	std::array<int32_t, 1 + 3 * 64> t{};
	t[0] = 64;
	for (int k = 0; k < 64; k++) {
		t[1 + 3 * k] = 15;
		t[2 + 3 * k] = 4 + 184 * k;
		t[3 + 3 * k] = 4;
	}
	return t;
}
constexpr std::array<int32_t, 1 + 3 * 64> material_table = make_material_table();

const int32_t matrix_widths[] = {
	4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, -1};
const int32_t material_palette_widths[] = {
	4, 12, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, -1};

struct conversion {
	int opcode;
	const int32_t *fields;
	const int32_t *widths;
};

const conversion conversions[] = {
	{OPCODE_HEADER, header_table, nullptr},
	{OPCODE_GROUP, group_table, nullptr},
	{OPCODE_OBJECT, object_table, nullptr},
	{OPCODE_POLYGON, polygon_table, nullptr},
	{OPCODE_DEGREE_OF_FREEDOM, dof_table, nullptr},
	{OPCODE_COLOR_TABLE, color_table, nullptr},
	{OPCODE_MATRIX, nullptr, matrix_widths},
	{OPCODE_BINARY_SEPARATING_PLANE, bsp_table, nullptr},
	{OPCODE_EXTERNAL_REFERENCE, external_reference_table, nullptr},
	{OPCODE_TEXTURE_REFERENCE_RECORD, texture_table, nullptr},
	{OPCODE_MATERIAL_TABLE, material_table.data(), nullptr},
	{OPCODE_SHARED_VERTEX_TABLE, vertex_palette_table, nullptr},
	{OPCODE_VERTEX_COORDINATE, vertex_color_table, nullptr},
	{OPCODE_VERTEX_WITH_NORMAL, vertex_normal_table, nullptr},
	{OPCODE_VERTEX_WITH_NORMAL_AND_UV, vertex_normal_uv_table, nullptr},
	{OPCODE_VERTEX_WITH_UV, vertex_uv_table, nullptr},
	{OPCODE_LOD, lod_table, nullptr},
	{OPCODE_BOUNDING_BOX, bounding_box_table, nullptr},
	{OPCODE_TRANSLATE_TRANSFORM, translate_table, nullptr},
	{OPCODE_ROTATE_ABOUT_POINT_TRANSFORM, rotate_table, nullptr},
	{OPCODE_PUT_TRANSFORM, put_table, nullptr},
	{OPCODE_SWITCH, switch_table, nullptr},
	{OPCODE_BOUNDING_SPHERE, bounding_sphere_table, nullptr},
	{OPCODE_MATERIAL_PALETTE, nullptr, material_palette_widths},
};

// Indexed by opcode, so finding the conversion of a record is one load.
struct conversion_index {
	const conversion *by_opcode[256] = {};
	conversion_index()
	{
		for (const conversion &c : conversions)
			by_opcode[c.opcode] = &c;
	}
};

const conversion_index by_opcode_index;

const conversion *find_conversion(int opcode)
{
	return opcode >= 0 && opcode < 256 ? by_opcode_index.by_opcode[opcode] : nullptr;
}

// Decodes one big-endian value in place into the host's order; other
// widths are left alone.
inline void value_to_host(unsigned char *p, int width)
{
	switch (width) {
	case 2: {
		uint16_t v = big_endian16(p);
		std::memcpy(p, &v, 2);
		break;
	}
	case 4: {
		uint32_t v = big_endian32(p);
		std::memcpy(p, &v, 4);
		break;
	}
	case 8: {
		uint64_t v = big_endian64(p);
		std::memcpy(p, &v, 8);
		break;
	}
	}
}

void convert_vertex_list(unsigned char *record, size_t size, uint16_t length)
{
	size_t words = length > 4 ? (length - 4u) / 4 : 0;
	for (size_t i = 0; i < words && 8 + 4 * i <= size; i++)
		value_to_host(record + 4 + 4 * i, 4);
}

void check_switch_masks(const unsigned char *record, size_t size)
{
	if (size < 20)
		return;
	int32_t masks;
	std::memcpy(&masks, record + 16, 4);
	if (masks > 1)
		std::puts("Switch can only have 1 mask");
}

// Decodes count values of one width from p; a loop per width, so that
// each value costs one load, one byte swap and one store.
void values_to_host(unsigned char *p, size_t count, int width)
{
	switch (width) {
	case 2:
		for (size_t i = 0; i < count; i++)
			value_to_host(p + 2 * i, 2);
		break;
	case 4:
		for (size_t i = 0; i < count; i++)
			value_to_host(p + 4 * i, 4);
		break;
	case 8:
		for (size_t i = 0; i < count; i++)
			value_to_host(p + 8 * i, 8);
		break;
	}
}

// Converts only the whole values that lie inside the size bytes given, so
// a record shorter than its table is converted as far as it reaches.
void swap_by_table(unsigned char *record, size_t size, const int32_t *table)
{
	int32_t triples = table[0];
	for (int32_t t = 0; t < triples; t++) {
		const int32_t *triple = table + 1 + 3 * t;
		int32_t count = triple[0], offset = triple[1], width = triple[2];
		if ((width != 2 && width != 4 && width != 8) || offset < 0 || count <= 0 ||
		    (size_t)offset >= size)
			continue;
		// Only the whole values that lie inside the buffer; the division
		// is paid only by records shorter than their table.
		size_t n = (size_t)count;
		if ((size_t)offset + n * (size_t)width > size)
			n = (size - (size_t)offset) / (size_t)width;
		values_to_host(record + offset, n, width);
	}
}

// Bounded like swap_by_table.
void swap_by_widths(unsigned char *start, size_t size, const int32_t *list)
{
	size_t at = 0;
	for (; *list != -1; list++) {
		if (*list < 0)
			break;
		size_t width = (size_t)*list;
		if (at + width > size)
			break;
		value_to_host(start + at, (int)width);
		at += width;
	}
}

} // namespace

void convert_record(flt_record *record)
{
	unsigned char *bytes = record_bytes(record);
	size_t size = record_buffer_size(record);
	int opcode = record->opcode;
	if (opcode == OPCODE_VERTEX_LIST) {
		convert_vertex_list(bytes, size, record_length(record));
		return;
	}
	const conversion *c = find_conversion(opcode);
	if (!c)
		return;
	if (c->fields)
		swap_by_table(bytes, size, c->fields);
	else
		swap_by_widths(bytes + 4, size - 4, c->widths);
	if (opcode == OPCODE_SWITCH)
		check_switch_masks(bytes, size);
}
