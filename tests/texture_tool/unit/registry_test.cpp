// The texture registry and the texture list file.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "binary_file.h"
#include "flt_record.h"
#include "texture_list_bytes.h"
#include "texture_registry.h"
#include "unit_files.h"

namespace {

using bytes = std::vector<unsigned char>;

// A texture palette record as the driver offers it, with the file name at 4.
flt_record *palette_record(const std::string &file_name, uint16_t length = 216)
{
	size_t size = record_size(OPCODE_TEXTURE_REFERENCE_RECORD, length);
	flt_record *r = (flt_record *)std::calloc(1, size);
	r->opcode = OPCODE_TEXTURE_REFERENCE_RECORD;
	r->length = (int16_t)length;
	std::memcpy(record_bytes(r) + 4, file_name.data(), std::min(file_name.size(), size - 4));
	return r;
}

void offer(texture_registry &reg, const std::string &file_name)
{
	flt_record *r = palette_record(file_name);
	EXPECT_EQ(register_texture(reg, r), 1);
	std::free(r);
}

std::vector<std::pair<std::string, int>> entries(const texture_registry &reg)
{
	std::vector<std::pair<std::string, int>> v;
	for (const texture_entry *e = reg.first; e; e = e->next)
		v.emplace_back(std::string(e->name, strnlen(e->name, TEXTURE_NAME_SIZE)), e->id);
	return v;
}

// A list file whose names fill their 32 bytes as given, zero or not.
bytes list_file(int32_t next_id, const std::vector<texture_row> &rows)
{
	std::string s = texture_list_bytes(next_id, rows, TEXTURE_NAME_SIZE);
	return bytes(s.begin(), s.end());
}

// Writes the registry to a fresh file and returns its bytes.
bytes write_list(texture_registry &reg, const scratch_dir &dir)
{
	binary_file f;
	std::string path = dir.file("written.lst");
	EXPECT_TRUE(f.open_out(path.c_str()));
	EXPECT_EQ(write_texture_list(reg, f), 0);
	EXPECT_EQ(reg.first, nullptr);
	EXPECT_EQ(f.out, -1);
	return read_bytes(path);
}

void load(texture_registry &reg, const scratch_dir &dir, const bytes &content)
{
	binary_file f;
	EXPECT_EQ(load_texture_list(reg, f, dir.write("in.lst", content).c_str()), 0);
	EXPECT_EQ(f.in, -1);
}

TEST(texture_base_name_offset, only_slash_separates)
{
	const std::pair<const char *, size_t> cases[] = {
		{"/maps/wall.rgb", 6}, {"maps/wall.rgb", 5}, {"wall.rgb", 0}, {"", 0},
		{"dir/", 4}, {"/", 1}, {"C:\\maps\\wall.rgb", 0}, {"a:b/c", 4},
	};
	for (const auto &c : cases)
		EXPECT_EQ(texture_base_name_offset(c.first, std::strlen(c.first)), c.second) << c.first;
}

TEST(texture_list, empty_and_one_texture_lists_are_exact)
{
	scratch_dir dir;
	texture_registry reg;
	EXPECT_EQ(write_list(reg, dir), (bytes{0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}));

	offer(reg, "/maps/wall.rgb");
	bytes expected = {1, 0, 0, 0, 0, 0, 0, 0};
	std::string name = "wall.rgb";
	expected.insert(expected.end(), name.begin(), name.end());
	expected.resize(40, 0);
	expected.insert(expected.end(), 4, 0xff);
	EXPECT_EQ(write_list(reg, dir), expected);
	EXPECT_EQ(reg.next_id, 1);	// kept after the write
}

TEST(register_texture, names_are_registered_once_by_their_base_name)
{
	struct registry_case {
		std::vector<std::string> offered;
		std::vector<std::pair<std::string, int>> expected;
	};
	const std::string long_name(40, 'L');
	const registry_case cases[] = {
		{{"maps/wall.rgb", "other/wall.rgb", "/wall.rgb"}, {{"wall.rgb", 0}}},
		{{"Wall.rgb", "wall.rgb"}, {{"Wall.rgb", 0}, {"wall.rgb", 1}}},
		{{"C:\\maps\\wall.rgb"}, {{"C:\\maps\\wall.rgb", 0}}},
		{{"dir/", "other/", "a.rgb"}, {{"", 0}, {"a.rgb", 1}}},
		// Long names are kept, and compared, on the 31 characters stored.
		{{"x/" + long_name, long_name, long_name.substr(0, 31) + "different"},
		 {{long_name.substr(0, 31), 0}}},
		{{"abc", "abcd", "ab"}, {{"abc", 0}, {"abcd", 1}, {"ab", 2}}},
	};
	for (const registry_case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.offered));
		texture_registry reg;
		for (const std::string &name : c.offered)
			offer(reg, name);
		EXPECT_EQ(entries(reg), c.expected);
		clear_registry(reg);
	}
}

TEST(register_texture, other_records_and_unterminated_names)
{
	texture_registry reg;
	flt_record *other = palette_record("wall.rgb");
	other->opcode = OPCODE_EXTERNAL_REFERENCE;
	EXPECT_EQ(register_texture(reg, other), 0);
	std::free(other);
	EXPECT_EQ(reg.first, nullptr);

	// A record longer than its structure whose name runs to its very end.
	flt_record *r = palette_record(std::string(996, 'z'), 1000);
	EXPECT_EQ(register_texture(reg, r), 1);
	std::free(r);
	EXPECT_EQ(entries(reg), (std::vector<std::pair<std::string, int>>{{std::string(31, 'z'), 0}}));
	clear_registry(reg);
}

TEST(load_texture_list, insert_continues_the_identifiers)
{
	struct insert_case {
		bytes list;
		std::vector<std::string> offered;
		std::vector<std::pair<std::string, int>> expected;
		int next_id;
	};
	const insert_case cases[] = {
		{list_file(5, {{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {4, "e"}}), {"f", "g"},
		 {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"f", 5}, {"g", 6}}, 7},
		{list_file(2, {{7, "a"}, {1, "b"}}), {"n"}, {{"a", 7}, {"b", 1}, {"n", 8}}, 9},
		{list_file(3, {{0, "wall.rgb"}}), {"/maps/wall.rgb"}, {{"wall.rgb", 0}}, 3},
		// Loaded names are not compared with each other.
		{list_file(2, {{0, "a"}, {1, "a"}}), {"a"}, {{"a", 0}, {"a", 1}}, 2},
		// Names with no zero in their 32 bytes are compared on 31.
		{list_file(1, {{0, std::string(32, 'q')}}), {std::string(40, 'q')},
		 {{std::string(32, 'q'), 0}}, 1},
		// -1 ends a list, so it is never handed out.
		{list_file(-1, {}), {"a"}, {{"a", 0}}, 1},
	};
	scratch_dir dir;
	for (const insert_case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.offered));
		texture_registry reg;
		load(reg, dir, c.list);
		for (const std::string &name : c.offered)
			offer(reg, name);
		EXPECT_EQ(entries(reg), c.expected);
		EXPECT_EQ(reg.next_id, c.next_id);
		clear_registry(reg);
	}
}

// Enough names to grow the look-up table many times over: every one is
// found again after the growth, a loaded list's repeated names included,
// and only new names are added, in the order met.
TEST(register_texture, thousands_of_names_are_each_found_again)
{
	const int loaded = 4000;
	std::vector<texture_row> rows;
	for (int i = 0; i < loaded; i++)	// every name twice: t0 t0 t1 t1 ...
		rows.push_back({i, "t" + std::to_string(i / 2)});
	scratch_dir dir;
	texture_registry reg;
	load(reg, dir, list_file(loaded, rows));
	for (int i = loaded - 1; i >= 0; i--)	// t0 .. t3999, last first
		offer(reg, "maps/t" + std::to_string(i));
	for (int i = 0; i < loaded; i++)
		offer(reg, "t" + std::to_string(i));
	std::vector<std::pair<std::string, int>> expected;
	for (const texture_row &row : rows)
		expected.emplace_back(row.second, row.first);
	for (int i = loaded - 1; i >= loaded / 2; i--)
		expected.emplace_back("t" + std::to_string(i), loaded + (loaded - 1 - i));
	EXPECT_EQ(entries(reg), expected);
	EXPECT_EQ(reg.next_id, loaded + loaded / 2);
	clear_registry(reg);
}

TEST(load_texture_list, missing_list_leaves_the_registry_empty)
{
	scratch_dir dir;
	texture_registry reg;
	binary_file f;
	EXPECT_EQ(load_texture_list(reg, f, dir.file("none.lst").c_str()), 0);
	EXPECT_EQ(reg.first, nullptr);
	EXPECT_EQ(reg.next_id, 0);
	EXPECT_EQ(load_texture_list(reg, f, dir.path.c_str()), 0);	// a folder
	EXPECT_EQ(reg.first, nullptr);
}

// A list cut anywhere keeps its whole entries and stops at the end.
TEST(load_texture_list, early_end_keeps_the_whole_entries)
{
	const bytes full = list_file(9, {{3, "a"}, {4, "b"}});	// 80 bytes
	struct cut_case {
		size_t size;
		std::vector<std::pair<std::string, int>> expected;
		int next_id;
	};
	const cut_case cases[] = {
		{0, {}, 0},           {4, {}, 9},           {6, {}, 9},
		{8, {}, 9},           {39, {}, 9},          {40, {{"a", 3}}, 9},
		{42, {{"a", 3}}, 9},  {76, {{"a", 3}, {"b", 4}}, 9},
	};
	scratch_dir dir;
	for (const cut_case &c : cases) {
		SCOPED_TRACE(c.size);
		texture_registry reg;
		load(reg, dir, bytes(full.begin(), full.begin() + c.size));
		EXPECT_EQ(entries(reg), c.expected);
		if (c.size != 0) {
			EXPECT_EQ(reg.next_id, c.next_id);
		}
		clear_registry(reg);
	}
}

TEST(texture_list, reloaded_list_is_written_byte_for_byte)
{
	scratch_dir dir;
	texture_registry reg;
	offer(reg, "a/" + std::string(45, 'm'));
	offer(reg, "grass.rgb");
	const bytes first = write_list(reg, dir);
	// Bytes after a loaded name's zero are kept as they were read; byte 31
	// of a name is always written as zero.
	const bytes list = list_file(7, {{2, std::string("ab\0junk", 7)}, {6, std::string(32, 'w')}});
	bytes list_written = list;
	list_written[4 + 36 + 4 + 31] = 0;
	struct reload_case {
		bytes original;
		std::string offered;	// a texture the list already holds
		bytes expected;
	};
	const reload_case cases[] = {
		{first, std::string(45, 'm'), first},
		{list, "ab", list_written},
	};
	for (const reload_case &c : cases) {
		load(reg, dir, c.original);
		offer(reg, c.offered);
		EXPECT_EQ(write_list(reg, dir), c.expected);
	}
}

TEST(write_texture_list, failed_writes_are_reported)
{
	texture_registry reg;
	offer(reg, "a.rgb");
	binary_file f;
	ASSERT_TRUE(f.open_out("/dev/full"));
	EXPECT_EQ(write_texture_list(reg, f), -1);
	EXPECT_EQ(reg.first, nullptr);	// freed all the same
	EXPECT_EQ(f.out, -1);
	EXPECT_EQ(write_texture_list(reg, f), -1);	// nothing open
}

} // namespace
