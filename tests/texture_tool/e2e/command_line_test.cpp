// Single-file mode, the options and the messages of the command line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include <algorithm>
#include <sys/stat.h>

#include "e2e_support.h"

namespace {

TEST(command_line, no_argument_prints_banner_and_usage)
{
	scratch_dir dir;
	run_result r = run_sarnic(dir.path, {});
	EXPECT_EQ(r.out, banner + usage);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "");
	EXPECT_TRUE(list_dir(dir.path).empty());
}

// One file holding every way a palette name can meet an earlier one.
TEST(command_line, single_file_lists_each_texture_once_in_first_met_order)
{
	scratch_dir dir;
	write_flt(dir / "scene.flt",
	          level_file({"/maps/wall.rgb", "maps/wall.rgb", "other/wall.rgb", "Wall.rgb",
	                      "C:\\maps\\wall.rgb", "textures/", "more/", "wall.rgb"}));
	run_result r = run_sarnic(dir.path, {"scene.flt", "-s"});
	EXPECT_EQ(r.out, banner + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	EXPECT_EQ(read_file(dir / "texture.lst"),
	          texture_list_bytes(4, {{0, "wall.rgb"}, {1, "Wall.rgb"}, {2, "C:\\maps\\wall.rgb"}, {3, ""}}));
}

TEST(command_line, file_without_textures_gives_the_empty_list)
{
	scratch_dir dir;
	write_flt(dir / "bare.flt", level_file({}));
	run_result r = run_sarnic(dir.path, {"bare.flt", "-s"});
	EXPECT_EQ(r.out, banner + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / "texture.lst"), std::string("\0\0\0\0\xff\xff\xff\xff", 8));
}

// Option letters in either case, glued output names, and what is ignored.
struct option_case {
	std::vector<std::string> args;
	std::string list_name; // where the list lands; empty when the run fails
	std::string out;       // standard output after the banner
	int status;
};

class option_cases : public ::testing::TestWithParam<option_case> {};

TEST_P(option_cases, choose_mode_and_output)
{
	const option_case &c = GetParam();
	scratch_dir dir;
	write_flt(dir / "in.flt", level_file({"maps/a.rgb"}));
	// Read as a model list it names in.flt; read as OpenFlight it holds no
	// texture, so the list shows which mode ran.
	write_file(dir / "-s", "1 in.flt\n");
	write_flt(dir / "in.FLT", master_file({}));
	std::vector<std::string> before = list_dir(dir.path);

	run_result r = run_sarnic(dir.path, c.args);
	EXPECT_EQ(r.out, banner + c.out);
	EXPECT_EQ(r.status, c.status);
	std::vector<std::string> after = list_dir(dir.path);
	if (c.list_name.empty()) {
		EXPECT_EQ(after, before);
		return;
	}
	before.push_back(c.list_name);
	std::sort(before.begin(), before.end());
	EXPECT_EQ(after, before);
	EXPECT_EQ(read_file(dir / c.list_name), texture_list_bytes(1, {{0, "a.rgb"}}));
}

INSTANTIATE_TEST_SUITE_P(
    cases, option_cases,
    ::testing::Values(
        option_case{{"in.flt", "-s"}, "texture.lst", done, 0},
        option_case{{"in.flt", "-S", "-Oout.lst"}, "out.lst", done, 0},
        option_case{{"in.flt", "-single", "-oa.lst", "-x", "extra", "-ob.lst"}, "b.lst", done, 0},
        option_case{{"in.flt", "-Oout.lst", "-sx"}, "out.lst", done, 0},
        // The name is never taken from the next argument.
        option_case{{"in.flt", "-s", "-o", "out.lst"}, "", cannot_open_output(""), 1},
        option_case{{"in.flt", "-s", "-O"}, "", cannot_open_output(""), 1},
        // The first argument is the input even when it looks like an option.
        option_case{{"-s"}, "texture.lst", processing_file("in.FLT") + done, 0}),
    // Named by the arguments, letters and digits kept: "in_flt_S_Oout_lst".
    [](const ::testing::TestParamInfo<option_case> &info) {
	    std::string name;
	    for (const std::string &arg : info.param.args) {
		    for (char ch : arg) {
			    bool keep = std::isalnum((unsigned char)ch);
			    if (keep || (!name.empty() && name.back() != '_'))
				    name += keep ? ch : '_';
		    }
		    if (!name.empty() && name.back() != '_')
			    name += '_';
	    }
	    while (!name.empty() && name.back() == '_')
		    name.pop_back();
	    return name;
    });

// "-s" read as OpenFlight registers nothing: checked apart because its list
// differs from the table's.
TEST(command_line, first_argument_dash_s_as_single_file_holds_no_texture)
{
	scratch_dir dir;
	write_file(dir / "-s", "1 in.flt\n");
	run_result r = run_sarnic(dir.path, {"-s", "-s"});
	EXPECT_EQ(r.out, banner + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(0, {}));
}

TEST(command_line, output_that_cannot_be_opened_fails_before_any_input)
{
	for (const char *out : {"nodir/out.lst", "sub"}) {
		SCOPED_TRACE(out);
		scratch_dir dir;
		write_flt(dir / "in.flt", level_file({"a.rgb"}));
		ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
		run_result r = run_sarnic(dir.path, {"in.flt", "-s", std::string("-o") + out});
		EXPECT_EQ(r.out, banner + cannot_open_output(out));
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{"in.flt", "sub"}));
		EXPECT_TRUE(list_dir(dir / "sub").empty());
	}
}

// Names fill fields of 80 bytes: 79 characters fit, 80 are refused with the
// open message rather than cut to another file's name.
TEST(command_line, names_longer_than_79_characters_are_refused)
{
	scratch_dir dir;
	const std::string in79 = std::string(75, 'i') + ".flt";
	const std::string in80 = std::string(76, 'i') + ".flt";
	const std::string out79 = std::string(75, 'o') + ".lst";
	const std::string out80 = std::string(76, 'o') + ".lst";
	write_flt(dir / in79, level_file({"a.rgb"}));
	write_flt(dir / in80, level_file({"a.rgb"}));

	run_result r = run_sarnic(dir.path, {in79, "-s", "-o" + out79});
	EXPECT_EQ(r.out, banner + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(dir / out79), texture_list_bytes(1, {{0, "a.rgb"}}));

	r = run_sarnic(dir.path, {in80, "-s", "-o" + out79});
	EXPECT_EQ(r.out, banner + cannot_open_input(in80));
	EXPECT_EQ(r.status, 1);

	r = run_sarnic(dir.path, {in79, "-s", "-o" + out80});
	EXPECT_EQ(r.out, banner + cannot_open_output(out80));
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(list_dir(dir.path), (std::vector<std::string>{in79, in80, out79}));
}

// The mask count at offset 16 of a switch record; more than one mask is
// reported, the run goes on.
TEST(command_line, switch_with_more_than_one_mask_is_reported_once_per_record)
{
	struct {
		uint32_t masks;
		bool reported;
	} cases[] = {{2, true}, {7, true}, {1, false}, {0, false}, {0xffffffffu, false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.masks);
		scratch_dir dir;
		flt_writer w = level_file({"a.rgb"});
		size_t sw = flt_add_record(w, 96, 32);
		flt_put32(w, sw + 16, c.masks);
		flt_add_texture(w, "b.rgb");
		write_flt(dir / "sw.flt", w);
		run_result r = run_sarnic(dir.path, {"sw.flt", "-s"});
		EXPECT_EQ(r.out, banner + (c.reported ? "Switch can only have 1 mask\n" : "") + done);
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(2, {{0, "a.rgb"}, {1, "b.rgb"}}));
	}
}

} // namespace

// Messages that cannot be written fail the run, with a word on standard
// error; a reader gone early ("| head -c1") is one such failure, not a
// death by SIGPIPE. The messages outgrow any output buffer, so some are
// written while the list is open: they must never end up in it. The list,
// complete and in place by then, stays.
TEST(command_line, unwritable_messages_fail_the_run)
{
	for (const unwritable_stdout &c : unwritable_stdouts) {
		SCOPED_TRACE(std::strerror(c.err));
		scratch_dir dir;
		std::string models;
		for (int i = 0; i < 1000; i++)
			models += "1 tank.flt\n";
		write_file(dir / "m.lst", models);
		write_flt(dir / "tank.FLT", master_file({"a.flt"}));
		write_flt(dir / "a.flt", level_file({"a.rgb"}));
		run_options opts;
		opts.out = c.out;
		run_result r = run_sarnic(dir.path, {"m.lst"}, opts);
		EXPECT_EQ(r.signal, 0);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, std::string("Sarnic: cannot write standard output: ") +
		                     std::strerror(c.err) + "\n");
		EXPECT_EQ(read_file(dir / "texture.lst"), texture_list_bytes(1, {{0, "a.rgb"}}));
		EXPECT_EQ(list_dir(dir.path),
		          (std::vector<std::string>{"a.flt", "m.lst", "tank.FLT", "texture.lst"}));
	}
}
