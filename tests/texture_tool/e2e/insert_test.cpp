// Insert mode: an existing list is read back and extended.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace {

// -i reads the list that the last -o names, wherever it stands.
TEST(insert_mode, extends_the_list_named_by_the_last_output_option)
{
	const std::vector<std::vector<std::string>> arg_sets = {
	    {"in.flt", "-s", "-i", "-ob.lst"},
	    {"in.flt", "-S", "-ob.lst", "-I"},
	    {"in.flt", "-oa.lst", "-index", "-s", "-ob.lst"}};
	for (const auto &args : arg_sets) {
		SCOPED_TRACE(args[2]);
		scratch_dir dir;
		// First word 2 but an identifier 7: new ones go on from 8.
		write_file(dir / "b.lst", texture_list_bytes(2, {{0, "old.rgb"}, {7, "seven.rgb"}}));
		write_flt(dir / "in.flt",
		          level_file({"new.rgb", "maps/old.rgb", "x/seven.rgb", "more.rgb"}));
		run_result r = run_sarnic(dir.path, args);
		EXPECT_EQ(r.out, banner + done);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(read_file(dir / "b.lst"),
		          texture_list_bytes(10, {{0, "old.rgb"}, {7, "seven.rgb"}, {8, "new.rgb"},
		                            {9, "more.rgb"}}));
		EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"b.lst", "in.flt"}));
	}
}

TEST(insert_mode, without_a_list_gives_the_same_list_as_a_plain_run)
{
	scratch_dir dir;
	write_flt(dir / "in.flt", level_file({"a.rgb", "b.rgb"}));
	run_result plain = run_sarnic(dir.path, {"in.flt", "-s", "-oplain.lst"});
	run_result insert = run_sarnic(dir.path, {"in.flt", "-s", "-i", "-oinsert.lst"});
	EXPECT_EQ(plain.out, banner + done);
	EXPECT_EQ(insert.out, banner + done);
	EXPECT_EQ(insert.status, 0);
	EXPECT_EQ(read_file(dir / "insert.lst"), read_file(dir / "plain.lst"));
	EXPECT_EQ(read_file(dir / "insert.lst"), texture_list_bytes(2, {{0, "a.rgb"}, {1, "b.rgb"}}));
}

// Re-running on the same files must not grow the list, names of 32
// characters and more included: they are stored cut to 31.
TEST(insert_mode, rerun_keeps_the_list_byte_for_byte)
{
	const std::string long32(32, 'L');
	const std::string long60 = std::string(56, 'M') + ".rgb";
	scratch_dir dir;
	write_flt(dir / "in.flt", level_file({"short.rgb", "/maps/" + long32, long60, "Short.rgb"}));
	write_flt(dir / "bare.flt", level_file({}));
	run_result r = run_sarnic(dir.path, {"in.flt", "-s"});
	ASSERT_EQ(r.status, 0);
	const std::string first = read_file(dir / "texture.lst");
	EXPECT_EQ(first, texture_list_bytes(4, {{0, "short.rgb"}, {1, long32}, {2, long60}, {3, "Short.rgb"}}));

	for (const char *again : {"bare.flt", "in.flt", "in.flt"}) {
		SCOPED_TRACE(again);
		r = run_sarnic(dir.path, {again, "-s", "-i"});
		EXPECT_EQ(r.out, banner + done);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(read_file(dir / "texture.lst"), first);
	}
}

// Lists this program did not write: each is read back by a run that
// registers d.rgb and a.rgb.
TEST(insert_mode, odd_lists_are_read_as_far_as_they_go)
{
	const std::string full = texture_list_bytes(3, {{0, "a.rgb"}, {1, "b.rgb"}, {2, "c.rgb"}});
	std::string no_zero = texture_list_bytes(1, {{0, "x"}});
	no_zero.replace(8, 32, std::string(32, 'n'));
	struct {
		const char *what;
		std::string list;
		std::string expected;
	} cases[] = {
	    {"whole", full,
	     texture_list_bytes(4, {{0, "a.rgb"}, {1, "b.rgb"}, {2, "c.rgb"}, {3, "d.rgb"}})},
	    {"cut after an entry", full.substr(0, 4 + 2 * 36),
	     texture_list_bytes(4, {{0, "a.rgb"}, {1, "b.rgb"}, {3, "d.rgb"}})},
	    {"cut after the first word", full.substr(0, 4),
	     texture_list_bytes(5, {{3, "d.rgb"}, {4, "a.rgb"}})},
	    {"empty file", "", texture_list_bytes(2, {{0, "d.rgb"}, {1, "a.rgb"}})},
	    {"name without a zero", no_zero,
	     texture_list_bytes(3, {{0, std::string(31, 'n')}, {1, "d.rgb"}, {2, "a.rgb"}})},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		scratch_dir dir;
		write_file(dir / "texture.lst", c.list);
		write_flt(dir / "in.flt", level_file({"d.rgb", "a.rgb"}));
		run_result r = run_sarnic(dir.path, {"in.flt", "-s", "-i"});
		EXPECT_EQ(r.out, banner + done);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(read_file(dir / "texture.lst"), c.expected);
	}
}

} // namespace
