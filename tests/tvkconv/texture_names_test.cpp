// File and texture names may hold any byte: messages show the awkward ones
// escaped, and the list of texture files on standard output survives the
// shell forms the manual gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conv_support.h"
#include "printable_name.h"
#include "scratch_dir.h"

namespace {

TEST(printable_name, escapes_what_could_split_a_line_or_work_a_terminal)
{
	struct {
		std::string name, shown;
	} cases[] = {
		{"plain name.png", "plain name.png"},
		{"a\nb\tc\rd", "a\\nb\\tc\\rd"},
		{"C:\\tex\\a.png", "C:\\\\tex\\\\a.png"},
		{"\033]0;title\a\033[2J", "\\033]0;title\\a\\033[2J"},
		{std::string("nul\0x", 5), "nul\\000x"},
		{"\x7f", "\\177"},
		{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82"},
		{"\xc2\x9b" "2J", "\\302\\2332J"},        // C1 CSI, as UTF-8
		{"\x9b" "2J", "\\2332J"},                 // C1 CSI, a lone byte
		{"\xc3(\xe2\x82", "\\303(\\342\\202"},    // broken and cut-off sequences
		{"\xc0\xaf \xed\xa0\x80", "\\300\\257 \\355\\240\\200"},  // overlong, surrogate
	};
	for (const auto &c : cases)
		EXPECT_EQ(printable_name(c.name), c.shown) << c.shown;
}

// A model in a folder whose name holds a line feed, using a texture beside
// it (its path cannot be listed), one by absolute path with spaces in a
// folder the model may name through -I, and one named with terminal escapes
// that does not exist.
struct awkward_model {
	scratch_dir dir;
	std::string spaced, in = "a\nb/in.obj";
	awkward_model()
	{
		mkdir((dir / "a\nb").c_str(), 0777);
		mkdir((dir / "p d").c_str(), 0777);
		dir.write("a\nb/feed.png", "");
		spaced = dir.write("p d/my tex.png", "");
		dir.write("a\nb/in.mtl", "newmtl spaced\nmap_Kd " + spaced +
		                                 "\nnewmtl feed\nmap_Kd feed.png\n"
		                                 "newmtl esc\nmap_Kd \033]0;pwned\a\033[2J.png\n");
		dir.write(in, "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
		              "usemtl spaced\nf 1 2 3\nusemtl feed\nf 1 2 3\n"
		              "usemtl esc\nf 1 2 3\nusemtl spaced\nf 1 2 3\n");
	}
};

TEST(texture_names, unlistable_and_escaped_names)
{
	awkward_model m;
	for (bool nul : {false, true}) {
		std::vector<std::string> args{"-I", m.dir / "p d", m.in, "out.tvk"};
		if (nul)
			args.insert(args.begin(), "-0");
		run_result r = run_tvkconv(args, m.dir.path);
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.out, m.spaced + (nul ? std::string(1, '\0') : "\n"));
		EXPECT_EQ(r.err, "tvkconv: a\\nb/in.obj: texture a\\nb/feed.png has a line feed in its "
		                 "path; its polygons are untextured\n"
		                 "tvkconv: a\\nb/in.obj: texture \\033]0;pwned\\a\\033[2J.png not found; "
		                 "its polygons are untextured\n");
		std::vector<int> textures;
		for (const polygon &p : tvk_polygons(m.dir / "out.tvk"))
			textures.push_back(p.texture);
		EXPECT_EQ(textures, (std::vector<int>{0, -1, -1, 0}));
	}
}

// The two forms the manual gives for handing the list on: each texture
// arrives as one argument, spaces and all.
TEST(texture_names, shell_forms_keep_one_argument_per_texture)
{
	awkward_model m;
	const std::string tvkconv = TVKCONV_PATH;
	const char *scripts[] = {
		"mapfile -t t < <(\"$0\" -I \"$2\" \"$1\" out.tvk); printf '<%s>' \"${t[@]}\"",
		"\"$0\" -0 -I \"$2\" \"$1\" out.tvk | xargs -0 printf '<%s>'",
	};
	run_options in_dir;
	in_dir.dir = m.dir.path;
	for (const char *script : scripts) {
		run_result r = run_program("/bin/bash", {"-c", script, tvkconv, m.in, m.dir / "p d"}, in_dir);
		ASSERT_EQ(r.status, 0) << script << "\n" << r.err;
		EXPECT_EQ(r.out, "<" + m.spaced + ">") << script;
	}
}

TEST(texture_names, failure_lines_show_names_escaped)
{
	scratch_dir dir;
	run_result r = run_tvkconv({"\033[2Jgone\n.obj", "out.tvk"}, dir.path);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err.rfind("tvkconv: \\033[2Jgone\\n.obj: ", 0), 0u) << r.err;
	EXPECT_EQ(r.err.find('\033'), std::string::npos);
	EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

} // namespace
