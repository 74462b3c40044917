#include "flt_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "binary_file.h"
#include "byte_order.h"
#include "texture_list.h"

namespace {

struct opcode_size {
	int opcode;
	uint16_t size;
};

constexpr opcode_size known_sizes[] = {
	{OPCODE_HEADER, 260},
	{OPCODE_GROUP, 32},
	{OPCODE_OBJECT, 28},
	{OPCODE_POLYGON, 64},
	{OPCODE_DEGREE_OF_FREEDOM, 376},
	{OPCODE_COLOR_TABLE, 2180},
	{OPCODE_BINARY_SEPARATING_PLANE, 48},
	{OPCODE_EXTERNAL_REFERENCE, 212},
	{OPCODE_TEXTURE_REFERENCE_RECORD, 216},
	{OPCODE_MATERIAL_TABLE, 11780},
	{OPCODE_SHARED_VERTEX_TABLE, 8},
	{OPCODE_VERTEX_COORDINATE, 40},
	{OPCODE_VERTEX_WITH_NORMAL, 48},
	{OPCODE_VERTEX_WITH_NORMAL_AND_UV, 56},
	{OPCODE_VERTEX_WITH_UV, 48},
	{OPCODE_LOD, 72},
	{OPCODE_BOUNDING_BOX, 56},
	{OPCODE_TRANSLATE_TRANSFORM, 56},
	{OPCODE_ROTATE_ABOUT_POINT_TRANSFORM, 48},
	{OPCODE_PUT_TRANSFORM, 152},
	{OPCODE_BOUNDING_SPHERE, 16},
	{OPCODE_MATERIAL_PALETTE, 84},
};

constexpr structure_size_table make_size_index()
{
	structure_size_table index{};
	for (const opcode_size &s : known_sizes)
		index.size[s.opcode] = s.size;
	return index;
}

} // namespace

constexpr structure_size_table structure_sizes = make_size_index();

flt_record *read_record(binary_file &file)
{
	// A file that ends inside a header leaves no opcode or length worth
	// acting on: the partial header is consumed as an empty record of
	// opcode 0, which nothing uses, and the caller's loop then meets the end.
	uint16_t opcode = 0, length = 0;
	unsigned char header[4];
	if (file.read(header, 4) == 4) {
		opcode = big_endian16(header);
		length = big_endian16(header + 2);
	}
	size_t size = record_size((int16_t)opcode, length) + ((int16_t)opcode == OPCODE_LONG_ID);
	unsigned char *buffer = (unsigned char *)std::malloc(size);
	if (!buffer) {
		std::printf("\nCan not allocate memory for record %d len = %d\n",
		            (int)(int16_t)opcode, (int)length);
		return nullptr;
	}
	flt_record *record = (flt_record *)buffer;
	record->opcode = (int16_t)opcode;
	record->length = (int16_t)length;
	size_t got = 0;
	if (length > 4) {
		int32_t n = file.read(buffer + 4, length - 4u);
		got = n > 0 ? (size_t)n : 0;
	}
	if (size - 4 > got)
		std::memset(buffer + 4 + got, 0, size - 4 - got);
	return record;
}

void free_record(flt_record *record)
{
	std::free(record);
}

// The base name in the string 4 bytes into the record: where it starts,
// and its length up to the first zero or the end of the record's buffer.
static const char *record_base_name_span(const flt_record *record, size_t &n)
{
	const char *name = (const char *)record_bytes(record) + 4;
	size_t whole = strnlen(name, record_buffer_size(record) - 4);
	size_t base = texture_base_name_offset(name, whole);
	n = whole - base;
	return name + base;
}

void copy_record_base_name(const flt_record *record, char *field, size_t field_size,
                           size_t keep)
{
	size_t n;
	const char *base = record_base_name_span(record, n);
	if (n < keep)
		keep = n;
	std::memcpy(field, base, keep);
	std::memset(field + keep, 0, field_size - keep);
}

std::string record_base_name(const flt_record *record)
{
	size_t n;
	const char *base = record_base_name_span(record, n);
	return std::string(base, n);
}
