// Texture names longer than the list keeps: each is cut to 31 characters,
// and a note on standard error says so, and says when the cut name is
// another texture's. Standard output and the list are what they always
// were.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// Each case writes a level file naming its textures into a fresh scratch folder, runs the program
// on it with -s, and compares standard error, standard output, exit status and the bytes of
// texture.lst. Only a case with inserted rows first writes a list and adds -i. The expected list
// is built with texture_list_bytes, so it follows that helper's layout.
const std::string variant_a = "building_facade_north_side_variant_A.jpg";
const std::string variant_b = "building_facade_north_side_variant_B.jpg";
// variant_a and variant_b differ only after character 31, so both cut to this same name.
const std::string cut = "building_facade_north_side_vari";   // 31 characters

// Adds the program's prefix and a newline, so each case gives only the middle text.
std::string note(const std::string &text)
{
	return "Sarnic: texture name " + text + "\n";
}

TEST(cut_names, are_told_once_and_so_is_a_shared_identifier)
{
	struct {
		const char *what;
		std::vector<std::string> textures;
		std::vector<texture_row> inserted;	// none: no -i
		// Exact standard error: one note per name, in the order the textures are met.
		std::string err;
		// In the first case five textures give only two rows: both variants and the repeated names
		// map to cut, and each is noted once at most.
		std::string list;
	} cases[] = {
	    {"two variants and one met again",
	     {"maps/" + variant_a, "short.rgb", variant_b, "/other/" + variant_a, variant_b},
	     {},
	     note(variant_a + " cut to " + cut) +
	         note(variant_b + " cut to " + cut + ", which texture " + variant_a +
	              " has: they share one identifier"),
	     texture_list_bytes(2, {{0, cut}, {1, "short.rgb"}})},
	    {"a name of 31 characters, then one cut to it",
	     {cut, variant_a},
	     {},
	     note(variant_a + " cut to " + cut + ", which texture " + cut +
	          " has: they share one identifier"),
	     texture_list_bytes(1, {{0, cut}})},
	    {"a cut name, then one of 31 characters equal to it",
	     {variant_a, cut},
	     {},
	     note(variant_a + " cut to " + cut) +
	         note(cut + " is what " + variant_a + " was cut to: they share one identifier"),
	     texture_list_bytes(1, {{0, cut}})},
	    {"cut to a name of the inserted list",
	     {variant_b},
	     {{4, cut}},
	     note(variant_b + " cut to " + cut +
	          ", which the inserted list holds: they share its identifier"),
	     texture_list_bytes(5, {{4, cut}})},
	    {"names from inside the file are escaped",
	     {"very_long_texture_name_with_\x1b]0;title\a_in.rgb"},
	     {},
	     note("very_long_texture_name_with_\\033]0;title\\a_in.rgb cut to "
	          "very_long_texture_name_with_\\033]0"),
	     texture_list_bytes(1, {{0, "very_long_texture_name_with_\x1b]0"}})},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		scratch_dir dir;
		write_flt(dir / "in.flt", level_file(c.textures));
		std::vector<std::string> args = {"in.flt", "-s"};
		// The seeded list has first word 5 and a row at identifier 4, which the expected list
		// keeps, so a name cut to match it adds no row.
		if (!c.inserted.empty()) {
			write_file(dir / "texture.lst", texture_list_bytes(5, c.inserted));
			args.push_back("-i");
		}
		run_result r = run_sarnic(dir.path, args);
		EXPECT_EQ(r.err, c.err);
		// The notes go to standard error only, so standard output stays as it is.
		EXPECT_EQ(r.out, banner + done);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(read_file(dir / "texture.lst"), c.list);
	}
}

// Names that fit are never told about, whatever they share.
TEST(cut_names, names_that_fit_get_no_note)
{
	scratch_dir dir;
	// Two names share a last component, and the 30-character name is under the cut, so nothing is
	// noted.
	write_flt(dir / "in.flt", level_file({"a/wall.rgb", "b/wall.rgb", std::string(30, 'x')}));
	run_result r = run_sarnic(dir.path, {"in.flt", "-s"});
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(r.out, banner + done);
}

} // namespace
