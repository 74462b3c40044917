// convert_record: which bytes of each record are decoded, and what the
// values read afterwards. The file's values are big-endian; after the
// conversion they stand in the host's order, which reverses them on a
// little-endian host and leaves them on a big-endian one.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "byte_order.h"
#include "flt_record.h"

namespace {

// A record as read_record builds it: header in host order, then the body.
struct test_record {
	flt_record *r;
	test_record(int opcode, uint16_t length, const std::vector<unsigned char> &body = {})
	{
		size_t size = record_size(opcode, length) + (opcode == OPCODE_LONG_ID);
		r = (flt_record *)std::calloc(1, size);
		r->opcode = (int16_t)opcode;
		r->length = (int16_t)length;
		if (!body.empty())
			std::memcpy(record_bytes(r) + 4, body.data(), std::min(body.size(), size - 4));
	}
	~test_record() { std::free(r); }
	unsigned char *bytes() { return record_bytes(r); }
	std::vector<unsigned char> all() { return {bytes(), bytes() + record_buffer_size(r)}; }
	template <class T> T at(size_t offset)
	{
		T v;
		std::memcpy(&v, bytes() + offset, sizeof v);
		return v;
	}
};

// "2x4@12 1x8@16": the big-endian values at those places as the host
// stores them, written the way the record layouts give them.
std::vector<unsigned char> in_host_order(std::vector<unsigned char> bytes, const char *values)
{
	if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
		return bytes;
	std::istringstream in(values);
	std::string item;
	while (in >> item) {
		size_t count, width, offset;
		char x, at;
		std::istringstream(item) >> count >> x >> width >> at >> offset;
		for (size_t i = 0; i < count; i++)
			std::reverse(bytes.begin() + offset + i * width,
			             bytes.begin() + offset + (i + 1) * width);
	}
	return bytes;
}

// Every record kind with a table, filled with distinct bytes: exactly the
// listed values come out in host order and every other byte stays.
TEST(convert_record, converts_exactly_the_values_of_each_record_kind)
{
	struct kind {
		int opcode;
		const char *values;
	};
	const kind kinds[] = {
		{OPCODE_HEADER, "2x4@12 5x2@52 15x4@64 2x2@124 1x4@128 4x8@132 10x2@164 1x4@184 "
		                "8x8@188 2x2@252 1x4@256"},
		{OPCODE_GROUP, "2x2@12 1x4@16 3x2@20 1x4@28"},
		{OPCODE_OBJECT, "1x4@12 6x2@16"},
		{OPCODE_POLYGON, "1x4@12 1x2@16 2x2@20 5x2@26 1x4@36 1x2@40 1x4@44 2x4@56"},
		{OPCODE_DEGREE_OF_FREEDOM, "45x8@16"},
		{OPCODE_COLOR_TABLE, "512x4@132"},
		{OPCODE_MATRIX, "16x4@4"},
		{OPCODE_BINARY_SEPARATING_PLANE, "4x8@16"},
		{OPCODE_EXTERNAL_REFERENCE, "1x4@208"},
		{OPCODE_TEXTURE_REFERENCE_RECORD, "3x4@204"},
		{OPCODE_SHARED_VERTEX_TABLE, "1x4@4"},
		{OPCODE_VERTEX_COORDINATE, "2x2@4 3x8@8 2x4@32"},
		{OPCODE_VERTEX_WITH_NORMAL, "2x2@4 3x8@8 4x4@32"},
		{OPCODE_VERTEX_WITH_NORMAL_AND_UV, "2x2@4 3x8@8 6x4@32"},
		{OPCODE_VERTEX_WITH_UV, "2x2@4 3x8@8 4x4@32"},
		{OPCODE_LOD, "1x4@12 2x8@16 2x2@32 1x4@36 4x8@40"},
		{OPCODE_BOUNDING_BOX, "6x8@8"},
		{OPCODE_TRANSLATE_TRANSFORM, "1x4@4 6x8@8"},
		{OPCODE_ROTATE_ABOUT_POINT_TRANSFORM, "1x4@4 3x8@8 4x4@32"},
		{OPCODE_PUT_TRANSFORM, "1x4@4 18x8@8"},
		{OPCODE_SWITCH, "4x4@12"},
		{OPCODE_BOUNDING_SPHERE, "1x8@8"},
		{OPCODE_MATERIAL_PALETTE, "1x4@4 16x4@20"},
		{OPCODE_LONG_ID, ""},
		{10, ""},
		{200, ""},
	};
	for (const kind &k : kinds) {
		SCOPED_TRACE(testing::Message() << "opcode " << k.opcode);
		uint16_t length = k.opcode == OPCODE_MATRIX ? 68 : k.opcode == OPCODE_SWITCH ? 28 : 300;
		std::vector<unsigned char> body(length - 4);
		for (size_t i = 0; i < body.size(); i++)
			body[i] = (unsigned char)(i * 13 + i / 256 + 1);
		test_record rec(k.opcode, length, body);
		if (k.opcode == OPCODE_SWITCH)
			std::memset(rec.bytes() + 16, 0, 4);	// one mask: no message
		std::vector<unsigned char> expected = in_host_order(rec.all(), k.values);
		convert_record(rec.r);
		EXPECT_EQ(rec.all(), expected);
	}
}

TEST(convert_record, material_table_converts_15_words_of_each_of_64_entries)
{
	std::ostringstream values;
	for (int k = 0; k < 64; k++)
		values << "15x4@" << 4 + 184 * k << " ";
	test_record rec(OPCODE_MATERIAL_TABLE, 11780, std::vector<unsigned char>(11776, 0));
	for (size_t i = 4; i < 11780; i++)
		rec.bytes()[i] = (unsigned char)(i * 7 + 3);
	std::vector<unsigned char> expected = in_host_order(rec.all(), values.str().c_str());
	convert_record(rec.r);
	EXPECT_EQ(rec.all(), expected);
}

TEST(convert_record, values_read_in_host_order)
{
	test_record vertex(OPCODE_VERTEX_COORDINATE, 40,
	                   {0x00, 0x07, 0, 0, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0});
	convert_record(vertex.r);
	EXPECT_EQ(vertex.at<double>(8), 1.0);
	EXPECT_EQ(vertex.at<int16_t>(4), 7);

	std::vector<unsigned char> lod_body(20, 0);
	lod_body[12] = 0x40;	// switch-in distance at 16
	lod_body[13] = 0x59;
	test_record lod(OPCODE_LOD, 72, lod_body);
	convert_record(lod.r);
	EXPECT_EQ(lod.at<double>(16), 100.0);

	std::vector<unsigned char> palette(212, 0);
	std::memcpy(palette.data(), "/maps/wall.rgb", 14);
	palette[203] = 5;	// pattern index at 204
	test_record texture(OPCODE_TEXTURE_REFERENCE_RECORD, 216, palette);
	convert_record(texture.r);
	EXPECT_EQ(texture.at<int32_t>(204), 5);
	EXPECT_STREQ((const char *)texture.bytes() + 4, "/maps/wall.rgb");

	std::vector<unsigned char> material(80, 0);
	material[3] = 9;
	std::memcpy(material.data() + 4, "brushedsteel", 12);
	material[16 + 3] = 1;	// flags at 20
	test_record mat(OPCODE_MATERIAL_PALETTE, 84, material);
	convert_record(mat.r);
	EXPECT_EQ(mat.at<int32_t>(4), 9);
	EXPECT_EQ(std::string((const char *)mat.bytes() + 8, 12), "brushedsteel");
	EXPECT_EQ(mat.at<int32_t>(20), 1);

	// A face shorter than its structure: the missing packed colors read 0.
	test_record face(OPCODE_POLYGON, 44, std::vector<unsigned char>(40, 0xee));
	convert_record(face.r);
	EXPECT_EQ(face.at<int32_t>(56), 0);
	EXPECT_EQ(face.at<int32_t>(60), 0);
}

TEST(convert_record, vertex_list_converts_whole_words_only)
{
	struct list_case {
		uint16_t length;
		const char *values;
	};
	const list_case cases[] = {
		{16, "3x4@4"}, {18, "3x4@4"}, {4, ""}, {7, ""}, {2, ""}, {8, "1x4@4"},
	};
	for (const list_case &c : cases) {
		SCOPED_TRACE(c.length);
		std::vector<unsigned char> body(c.length > 4 ? c.length - 4 : 0);
		for (size_t i = 0; i < body.size(); i++)
			body[i] = (unsigned char)(i + 1);
		test_record rec(OPCODE_VERTEX_LIST, c.length, body);
		std::vector<unsigned char> expected = in_host_order(rec.all(), c.values);
		convert_record(rec.r);
		EXPECT_EQ(rec.all(), expected);
	}
}

// Records with no structure size that are shorter than their table are
// converted only as far as their buffer reaches (the sanitizer build
// checks that nothing past it is touched).
TEST(convert_record, short_matrix_and_switch_records_stay_in_their_buffer)
{
	struct short_case {
		int opcode;
		uint16_t length;
		const char *values;
	};
	const short_case cases[] = {
		{OPCODE_MATRIX, 22, "4x4@4"},	// 18 body bytes: four whole words
		{OPCODE_MATRIX, 4, ""},
		{OPCODE_MATRIX, 2, ""},
		{OPCODE_SWITCH, 18, "1x4@12"},	// the word at 16 is not whole
		{OPCODE_SWITCH, 12, ""},
		{OPCODE_SWITCH, 3, ""},
	};
	for (const short_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.opcode << " of length " << c.length);
		std::vector<unsigned char> body(c.length > 4 ? c.length - 4 : 0, 0x7f);
		test_record rec(c.opcode, c.length, body);
		std::vector<unsigned char> expected = in_host_order(rec.all(), c.values);
		testing::internal::CaptureStdout();
		convert_record(rec.r);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_EQ(rec.all(), expected);
	}
}

TEST(convert_record, switch_with_more_than_one_mask_is_reported)
{
	struct mask_case {
		std::vector<unsigned char> masks;
		const char *output;
	};
	const mask_case cases[] = {
		{{0, 0, 0, 2}, "Switch can only have 1 mask\n"},
		{{0x7f, 0, 0, 0}, "Switch can only have 1 mask\n"},
		{{0, 0, 0, 1}, ""},
		{{0, 0, 0, 0}, ""},
		{{0xff, 0xff, 0xff, 0xff}, ""},
	};
	for (const mask_case &c : cases) {
		std::vector<unsigned char> body(24, 0);
		std::copy(c.masks.begin(), c.masks.end(), body.begin() + 12);
		test_record rec(OPCODE_SWITCH, 28, body);
		std::vector<unsigned char> expected = in_host_order(rec.all(), "4x4@12");
		testing::internal::CaptureStdout();
		convert_record(rec.r);
		EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
		EXPECT_EQ(rec.all(), expected);	// reported, and converted like any other
	}
}

TEST(swap_by_table, widths_other_than_2_4_8_change_nothing)
{
	const int32_t table[] = {3, 2, 0, 3, 1, 4, 1, 1, 6, 2};
	std::vector<unsigned char> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
	std::vector<unsigned char> expected = in_host_order(bytes, "1x2@6");
	swap_by_table(bytes.data(), bytes.size(), table);
	EXPECT_EQ(bytes, expected);
	const int32_t widths[] = {3, 2, 1, 2, -1};	// runs of 3 and 1 passed over
	expected = in_host_order(bytes, "1x2@3 1x2@6");
	swap_by_widths(bytes.data(), bytes.size(), widths);
	EXPECT_EQ(bytes, expected);
}

} // namespace
