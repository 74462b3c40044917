/*
 * Checks the texture-list reader: the key a texture name is stored under, how parse_texture_list
 * classifies the end of a buffer built with texture_list_bytes, and how read_texture_list fails on
 * paths that are not readable files.
 */
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "texture_list.h"
#include "texture_list_bytes.h"

namespace {

texture_list parsed(const std::string &bytes)
{
	texture_list list;
	// The parser's return value is ignored; only the filled list is compared.
	parse_texture_list((const unsigned char *)bytes.data(), bytes.size(), list);
	return list;
}

TEST(texture_key, base_name_cut_to_what_the_list_keeps)
{
	// The key is the text after the last '/', with backslashes kept as ordinary characters; a
	// trailing slash gives an empty key, and a long name is cut to 31 characters. The key also
	// stops at an embedded zero, so "a/b\0c/d" gives "b".
	const std::pair<std::string, std::string> cases[] = {
		{"/maps/wall.rgb", "wall.rgb"},
		{"C:\\maps\\wall.rgb", "C:\\maps\\wall.rgb"},
		{"dir/", ""},
		{"building_facade_north_side_variant_A.jpg", "building_facade_north_side_vari"},
		{std::string("a/b\0c/d", 7), "b"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(texture_key(c.first), c.second) << c.first;
}

TEST(parse_texture_list, entries_and_how_the_list_ends)
{
	std::string whole = texture_list_bytes(3, {{0, "a.rgb"}, {2, "b.rgb"}});
	texture_list list = parsed(whole);
	EXPECT_EQ(list.end, TEXTURE_LIST_WHOLE);
	EXPECT_EQ(list.next_id, 3);
	ASSERT_EQ(list.entries.size(), 2u);
	EXPECT_EQ(list.entries[1].id, 2);
	EXPECT_EQ(list.entries[1].name(), "b.rgb");
	EXPECT_EQ(list.entries[1].offset, 4u + 36u);
	EXPECT_EQ(list.end_offset, whole.size());

	EXPECT_EQ(parsed(whole + "x").end, TEXTURE_LIST_TRAILING);
	EXPECT_EQ(parsed("").end, TEXTURE_LIST_EMPTY);
	// Cut anywhere before the end mark is whole: the whole entries stay.
	for (size_t n = 1; n < whole.size(); n++) {
		texture_list cut = parsed(whole.substr(0, n));
		EXPECT_EQ(cut.end, TEXTURE_LIST_SHORT) << n;
		// Entries start at 4 and are 36 bytes each, so the first is whole from 40 bytes and the
		// second from 76.
		EXPECT_EQ(cut.entries.size(), n < 40 ? 0u : n < 76 ? 1u : 2u) << n;
		EXPECT_EQ(cut.end_offset, n);
	}
}

TEST(parse_texture_list, a_name_filling_its_field_is_kept_to_32_bytes)
{
	// The 40-character name is read back as only 32 bytes.
	texture_list list = parsed(texture_list_bytes(1, {{0, std::string(40, 'n')}}, 32));
	ASSERT_EQ(list.entries.size(), 1u);
	EXPECT_EQ(list.entries[0].name(), std::string(32, 'n'));
}

TEST(read_texture_list, refuses_what_is_not_a_list_file)
{
	scratch_dir dir;
	texture_list list;
	EXPECT_TRUE(read_texture_list(dir.write("t.lst", texture_list_bytes(1, {{0, "a"}})).c_str(), list));
	EXPECT_EQ(list.entries.size(), 1u);
	// errno is checked right after each call: a folder gives EISDIR, a missing file ENOENT.
	EXPECT_FALSE(read_texture_list(dir.path.c_str(), list));
	EXPECT_EQ(errno, EISDIR);
	EXPECT_FALSE(read_texture_list(dir.file("none").c_str(), list));
	EXPECT_EQ(errno, ENOENT);
}

} // namespace
