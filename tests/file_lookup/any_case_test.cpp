/*
 * Checks find_any_case and same_in_any_case. find_any_case looks a path up and, if its exact base
 * name is absent, takes a folder entry that matches in all but ASCII letter case. It reports an
 * exact hit, one folded match with its path, several matches with their names and no path, or
 * none. Only the last path component folds.
 */
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "any_case.h"
#include "scratch_dir.h"

namespace {

TEST(find_any_case, exact_names_first_then_the_one_match)
{
	scratch_dir dir;
	dir.write("spider.flt", "x");
	dir.write("Wall.RGB", "x");
	dir.write("wall.rgb", "x");
	dir.write("Twin.rgb", "x");
	dir.write("twin.RGB", "x");
	// The link's target does not exist, yet the cases below expect it to be found both exactly and
	// when folded.
	ASSERT_EQ(symlink("nowhere", dir.file("LINK").c_str()), 0);

	struct {
		std::string name;
		any_case_result result;
		std::string taken;
	} cases[] = {
		{"spider.flt", ANY_CASE_EXACT, "spider.flt"},
		{"SPIDER.FLT", ANY_CASE_ONE, "spider.flt"},
		{"Wall.RGB", ANY_CASE_EXACT, "Wall.RGB"},
		{"WALL.rgb", ANY_CASE_SEVERAL, ""},
		{"TWIN.rgb", ANY_CASE_SEVERAL, ""},
		{"LINK", ANY_CASE_EXACT, "LINK"},	// dangling, but there
		{"link", ANY_CASE_ONE, "LINK"},
		{"spider.fl", ANY_CASE_NONE, ""},
		{"", ANY_CASE_EXACT, ""},		// the folder itself
	};
	for (const auto &c : cases) {
		any_case_match m = find_any_case(dir.file(c.name));
		EXPECT_EQ(m.result, c.result) << c.name;
		if (!c.taken.empty()) {
			EXPECT_EQ(m.path, dir.file(c.taken)) << c.name;
		}
	}
	any_case_match several = find_any_case(dir.file("WALL.rgb"));
	EXPECT_EQ(several.names, (std::vector<std::string>{"Wall.RGB", "wall.rgb"}));
	EXPECT_TRUE(several.path.empty());
}

TEST(find_any_case, only_the_base_name_folds)
{
	scratch_dir dir;
	ASSERT_EQ(mkdir(dir.file("maps").c_str(), 0755), 0);
	dir.write("maps/a.rgb", "x");
	EXPECT_EQ(find_any_case(dir.file("maps/A.RGB")).result, ANY_CASE_ONE);
	EXPECT_EQ(find_any_case(dir.file("MAPS/a.rgb")).result, ANY_CASE_NONE);
	EXPECT_EQ(find_any_case(dir.file("none/a.rgb")).result, ANY_CASE_NONE);
}

TEST(same_in_any_case, only_ascii_letters_fold)
{
	EXPECT_TRUE(same_in_any_case("Spider.FLT", "spider.flt"));
	EXPECT_FALSE(same_in_any_case("spider.flt", "spider.flt "));
	EXPECT_FALSE(same_in_any_case("\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9"));
	// Bytes that differ by 0x20 fold only when both are ASCII letters: '[' and '{' differ that
	// way, and so do the non-ASCII bytes above.
	EXPECT_FALSE(same_in_any_case("a[", "A{"));
}

} // namespace
