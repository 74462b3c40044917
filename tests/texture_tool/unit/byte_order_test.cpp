// convert_record: what a reader of a converted record sees. The values
// stand in the host's order whatever the host, the characters stay as the
// file holds them, and a switch record with more than one mask is reported.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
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
	// What convert_record writes to the standard output.
	std::string convert()
	{
		testing::internal::CaptureStdout();
		convert_record(r);
		return testing::internal::GetCapturedStdout();
	}
};

TEST(convert_record, values_read_in_host_order)
{
	test_record vertex(OPCODE_VERTEX_COORDINATE, 40,
	                   {0x00, 0x07, 0, 0, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0});
	vertex.convert();
	EXPECT_EQ(vertex.at<double>(8), 1.0);
	EXPECT_EQ(vertex.at<int16_t>(4), 7);

	std::vector<unsigned char> lod_body(20, 0);
	lod_body[12] = 0x40;	// switch-in distance at 16
	lod_body[13] = 0x59;
	test_record lod(OPCODE_LOD, 72, lod_body);
	lod.convert();
	EXPECT_EQ(lod.at<double>(16), 100.0);

	std::vector<unsigned char> palette(212, 0);
	std::memcpy(palette.data(), "/maps/wall.rgb", 14);
	palette[203] = 5;	// pattern index at 204
	test_record texture(OPCODE_TEXTURE_REFERENCE_RECORD, 216, palette);
	texture.convert();
	EXPECT_EQ(texture.at<int32_t>(204), 5);
	EXPECT_STREQ((const char *)texture.bytes() + 4, "/maps/wall.rgb");

	std::vector<unsigned char> material(80, 0);
	material[3] = 9;
	std::memcpy(material.data() + 4, "brushedsteel", 12);
	material[16 + 3] = 1;	// flags at 20
	material[72] = 0x3f;	// alpha at 76: 0.5
	test_record mat(OPCODE_MATERIAL_PALETTE, 84, material);
	mat.convert();
	EXPECT_EQ(mat.at<int32_t>(4), 9);
	EXPECT_EQ(std::string((const char *)mat.bytes() + 8, 12), "brushedsteel");
	EXPECT_EQ(mat.at<int32_t>(20), 1);
	EXPECT_EQ(mat.at<float>(76), 0.5f);

	// A face shorter than its structure: the missing packed colors read 0.
	test_record face(OPCODE_POLYGON, 44, std::vector<unsigned char>(40, 0xee));
	face.convert();
	EXPECT_EQ(face.at<int32_t>(56), 0);
	EXPECT_EQ(face.at<int32_t>(60), 0);
}

// The offsets of a vertex list read as numbers; a part word at the end is
// no offset and stays as stored.
TEST(convert_record, vertex_list_offsets_read_in_host_order)
{
	std::vector<unsigned char> body = {0, 0, 0, 8, 0, 0, 1, 0, 0, 1, 0, 0, 0xab, 0xcd};
	for (uint16_t length : {16, 18}) {
		SCOPED_TRACE(length);
		test_record list(OPCODE_VERTEX_LIST, length, body);
		list.convert();
		EXPECT_EQ(list.at<uint32_t>(4), 8u);
		EXPECT_EQ(list.at<uint32_t>(8), 256u);
		EXPECT_EQ(list.at<uint32_t>(12), 65536u);
		if (length == 18) {
			EXPECT_EQ(list.bytes()[16], 0xab);
			EXPECT_EQ(list.bytes()[17], 0xcd);
		}
	}
}

// Records that carry nothing to convert come out as they went in: opcodes
// without a layout, and records too short for any whole value of theirs.
// Matrix and switch records have no structure size, so a short one's
// buffer ends with it (the sanitizer build checks nothing past it is
// touched).
TEST(convert_record, records_with_nothing_to_convert_stay_as_read)
{
	struct kept_case {
		int opcode;
		uint16_t length;
	};
	const kept_case cases[] = {
		{OPCODE_LONG_ID, 17}, {10, 40}, {200, 9},        {OPCODE_MATRIX, 4},
		{OPCODE_MATRIX, 2},   {OPCODE_SWITCH, 12},        {OPCODE_SWITCH, 3},
		{OPCODE_VERTEX_LIST, 7}, {OPCODE_VERTEX_LIST, 4},
	};
	for (const kept_case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.opcode << " of length " << c.length);
		std::vector<unsigned char> body(c.length > 4 ? c.length - 4 : 0);
		for (size_t i = 0; i < body.size(); i++)
			body[i] = (unsigned char)(i * 13 + 1);
		test_record rec(c.opcode, c.length, body);
		std::vector<unsigned char> before = rec.all();
		EXPECT_EQ(rec.convert(), "");
		EXPECT_EQ(rec.all(), before);
	}
}

// The number of masks is the word at 16; the message needs more than one,
// and a switch record too short to hold the word says nothing.
TEST(convert_record, switch_with_more_than_one_mask_is_reported)
{
	struct mask_case {
		std::vector<unsigned char> masks;
		uint16_t length;
		const char *output;
	};
	const mask_case cases[] = {
		{{0, 0, 0, 2}, 28, "Switch can only have 1 mask\n"},
		{{0x7f, 0, 0, 0}, 28, "Switch can only have 1 mask\n"},
		{{0, 0, 0, 2}, 20, "Switch can only have 1 mask\n"},
		{{0, 0, 0, 1}, 28, ""},
		{{0, 0, 0, 0}, 28, ""},
		{{0xff, 0xff, 0xff, 0xff}, 28, ""},
		{{0x80, 0, 0, 0}, 28, ""},
		{{0, 0, 0, 2}, 18, ""},	// the word at 16 is not whole
	};
	for (const mask_case &c : cases) {
		SCOPED_TRACE(testing::Message() << testing::PrintToString(c.masks) << " in "
		                                << c.length);
		std::vector<unsigned char> body(24, 0x11);
		std::copy(c.masks.begin(), c.masks.end(), body.begin() + 12);
		body.resize(c.length - 4u);
		test_record rec(OPCODE_SWITCH, c.length, body);
		EXPECT_EQ(rec.convert(), c.output);
	}
}

} // namespace
