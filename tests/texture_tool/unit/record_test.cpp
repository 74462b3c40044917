// read_record: framing, buffer sizes and the zero fill.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "binary_file.h"
#include "flt_record.h"
#include "flt_writer.h"
#include "unit_files.h"

namespace {

// Each case gives the buffer size record_size must return. For an opcode with a structure size,
// that is the larger of the structure size and the stored length. Otherwise it is the length,
// raised to at least the 4-byte header. For example, a vertex coordinate record of length 39 gets
// 40, and opcode 10 with length 0 gets 4.
TEST(record_size, structure_sizes_and_buffer_sizes)
{
	struct size_case {
		int opcode;
		uint16_t length;
		size_t size;
	};
	const size_case cases[] = {
		{OPCODE_HEADER, 4, 260}, {OPCODE_GROUP, 4, 32}, {OPCODE_OBJECT, 4, 28},
		{OPCODE_POLYGON, 4, 64}, {OPCODE_DEGREE_OF_FREEDOM, 4, 376},
		{OPCODE_COLOR_TABLE, 4, 2180}, {OPCODE_BINARY_SEPARATING_PLANE, 4, 48},
		{OPCODE_EXTERNAL_REFERENCE, 4, 212}, {OPCODE_TEXTURE_REFERENCE_RECORD, 4, 216},
		{OPCODE_MATERIAL_TABLE, 4, 11780}, {OPCODE_SHARED_VERTEX_TABLE, 4, 8},
		{OPCODE_VERTEX_COORDINATE, 4, 40}, {OPCODE_VERTEX_WITH_NORMAL, 4, 48},
		{OPCODE_VERTEX_WITH_NORMAL_AND_UV, 4, 56}, {OPCODE_VERTEX_WITH_UV, 4, 48},
		{OPCODE_LOD, 4, 72}, {OPCODE_BOUNDING_BOX, 4, 56},
		{OPCODE_TRANSLATE_TRANSFORM, 4, 56}, {OPCODE_ROTATE_ABOUT_POINT_TRANSFORM, 4, 48},
		{OPCODE_PUT_TRANSFORM, 4, 152}, {OPCODE_BOUNDING_SPHERE, 4, 16},
		{OPCODE_MATERIAL_PALETTE, 4, 84},
		// No structure size: the length, but never less than the header.
		{OPCODE_LONG_ID, 20, 20}, {OPCODE_MATRIX, 68, 68}, {OPCODE_VERTEX_LIST, 8, 8},
		{OPCODE_SWITCH, 28, 28}, {10, 4, 4}, {10, 2, 4}, {10, 0, 4}, {-5, 1, 4},
		// The larger of the two wins.
		{OPCODE_EXTERNAL_REFERENCE, 216, 216}, {OPCODE_VERTEX_COORDINATE, 39, 40},
		{10, 40000, 40000}, {OPCODE_HEADER, 65535, 65535},
	};
	for (const size_case &c : cases) {
		// SCOPED_TRACE labels any failing expectation with its opcode and length, since the loop
		// alone gives no way to tell the cases apart.
		SCOPED_TRACE(testing::Message() << "opcode " << c.opcode << " length " << c.length);
		EXPECT_EQ(record_size(c.opcode, c.length), c.size);
	}
}

// One record as read back: bytes holds record_buffer_size bytes, so it can be longer than the
// stored length.
struct read_result {
	int opcode;
	int length;
	std::vector<unsigned char> bytes;	// the whole buffer
};

// Reads every record of the file the way the program does.
std::vector<read_result> read_all(const flt_writer &w)
{
	scratch_dir dir;
	std::string path = dir.file("f.flt");
	EXPECT_TRUE(flt_write_file(w, path));
	binary_file f;
	EXPECT_NE(f.open_in(path.c_str()), 0);
	std::vector<read_result> records;
	// The cap of 100 records ends the loop even if the reader stops advancing through the file; a
	// null record also ends it.
	while (f.eof() == 0 && records.size() < 100) {
		flt_record *r = read_record(f);
		if (!r)
			break;
		const unsigned char *b = record_bytes(r);
		// Copying the whole buffer rather than just length bytes lets the tests check the zero
		// fill past the stored record.
		records.push_back({r->opcode, r->length,
		                   std::vector<unsigned char>(b, b + record_buffer_size(r))});
		free_record(r);
	}
	return records;
}

// Bytes that count up from start with the low bit set, so none is zero and a zero fill cannot pass
// for body bytes: start 1 gives 1, 3, 3, 5, 5 and so on.
std::vector<unsigned char> pattern(size_t n, unsigned char start)
{
	std::vector<unsigned char> v(n);
	for (size_t i = 0; i < n; i++)
		v[i] = (unsigned char)(start + i) | 1;	// never zero
	return v;
}

TEST(read_record, body_as_stored_then_zero_to_the_structure_size)
{
	flt_writer w;
	// flt_add_record returns the record's offset in the file, and its body starts 4 bytes on,
	// after the header.
	size_t a = flt_add_record(w, 64, 216);
	const std::vector<unsigned char> body = pattern(212, 1);
	flt_put_string(w, a + 4, std::string(body.begin(), body.end()));
	size_t b = flt_add_record(w, 64, 100);
	// The 96 'n' bytes fill bytes 4 to 99, the whole stored length of 100, so bytes 100 to 215
	// (116 of them) must read as zero.
	flt_put_string(w, b + 4, std::string(96, 'n'));
	flt_add_record(w, 63, 216);
	flt_add_record(w, 10, 4);
	size_t e = flt_add_record(w, 33, 20);
	flt_put_string(w, e + 4, std::string(16, 'i'));

	std::vector<read_result> r = read_all(w);
	ASSERT_EQ(r.size(), 5u);
	EXPECT_EQ(r[0].opcode, 64);
	EXPECT_EQ(r[0].length, 216);
	ASSERT_EQ(r[0].bytes.size(), 216u);
	EXPECT_EQ(std::vector<unsigned char>(r[0].bytes.begin() + 4, r[0].bytes.end()), body);

	ASSERT_EQ(r[1].bytes.size(), 216u);
	EXPECT_EQ(r[1].bytes[99], 'n');
	EXPECT_EQ(std::vector<unsigned char>(r[1].bytes.begin() + 100, r[1].bytes.end()),
	          std::vector<unsigned char>(116, 0));

	EXPECT_EQ(r[2].bytes.size(), 216u);	// longer than its structure
	EXPECT_EQ(r[3].bytes.size(), 4u);
	ASSERT_EQ(r[4].bytes.size(), 21u);	// one zero after a long ID
	EXPECT_EQ(r[4].bytes[19], 'i');
	EXPECT_EQ(r[4].bytes[20], 0);
}

// Odd framing: the file's records are still found one after another, and
// nothing is read or written outside a record's buffer.
TEST(read_record, framing_of_odd_lengths_and_cut_files)
{
	struct framing_case {
		const char *what;
		flt_writer file;
		std::vector<int> opcodes;
		std::vector<size_t> sizes;
	};
	// Runs each step in order on a fresh writer; the steps are captureless lambdas, so they
	// convert to plain function pointers.
	auto build = [](std::initializer_list<void (*)(flt_writer &)> steps) {
		flt_writer w;
		for (auto step : steps)
			step(w);
		return w;
	};
	// In the first case, opcode 5 with length 3 is read into 64 bytes, its structure size, yet the
	// next record is still found 4 bytes on. The lengths 40000 and 65535 do not fit a signed
	// 16-bit value, and the framing shows they are taken as unsigned. A cut header leaves a last
	// record of opcode 0 with a 4-byte buffer.
	const framing_case cases[] = {
		{"lengths below 4 consume only the header",
		 build({[](flt_writer &w) { flt_add_record(w, 10, 0); },
		        [](flt_writer &w) { flt_add_record(w, 11, 2); },
		        [](flt_writer &w) { flt_add_record(w, 5, 3); },
		        [](flt_writer &w) { flt_add_record(w, 64, 216); }}),
		 {10, 11, 5, 64}, {4, 4, 64, 216}},
		{"lengths of 32768 and more keep the framing",
		 build({[](flt_writer &w) { flt_add_record(w, 10, 40000); },
		        [](flt_writer &w) { flt_add_record(w, 1, 65535); },
		        [](flt_writer &w) { flt_add_record(w, 11, 4); }}),
		 {10, 1, 11}, {40000, 65535, 4}},
		{"a body cut by the end of the file",
		 build({[](flt_writer &w) { flt_add_texture(w, "wall.rgb"); },
		        [](flt_writer &w) { flt_truncate(w, 14); }}),
		 {64}, {216}},
		{"a header cut after one byte",
		 build({[](flt_writer &w) { flt_add_record(w, 11, 4); },
		        [](flt_writer &w) { flt_append(w, {0x00}); }}),
		 {11, 0}, {4, 4}},
		{"a header cut after three bytes",
		 build({[](flt_writer &w) { flt_append(w, {0x00, 0x40, 0x00}); }}),
		 {0}, {4}},
	};
	for (const framing_case &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<read_result> r = read_all(c.file);
		std::vector<int> opcodes;
		std::vector<size_t> sizes;
		for (const read_result &x : r) {
			opcodes.push_back(x.opcode);
			sizes.push_back(x.bytes.size());
		}
		EXPECT_EQ(opcodes, c.opcodes);
		EXPECT_EQ(sizes, c.sizes);
	}
}

TEST(read_record, cut_body_reads_as_zero)
{
	flt_writer w;
	flt_add_texture(w, "abcdefghij");
	// Truncating to 14 bytes keeps the 4-byte header and the 10 name bytes, so the other 202 bytes
	// of the 216-byte buffer must be zero.
	flt_truncate(w, 14);
	std::vector<read_result> r = read_all(w);
	ASSERT_EQ(r.size(), 1u);
	EXPECT_EQ(std::string(r[0].bytes.begin() + 4, r[0].bytes.begin() + 14), "abcdefghij");
	EXPECT_EQ(std::vector<unsigned char>(r[0].bytes.begin() + 14, r[0].bytes.end()),
	          std::vector<unsigned char>(202, 0));
}

} // namespace
