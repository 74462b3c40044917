// Every failure prints its one line, ends with status 1 and leaves the
// folder as it was: no OUT, no companion file, no temporary file, and an
// OUT that was there before untouched.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"
#include "texture_list_bytes.h"
#include "tvk_writer.h"

namespace {

// Expected alone on standard error for every wrong combination of options and files in the cases
// below.
const char *usage =
        "usage: tvkconv [-0] [-c] [-r radius] [-I folder]... [-l list [-p folder]] IN OUT [TEXTURE...]\n";

struct failure_case {
	const char *name;
	std::vector<std::string> args;
	std::string err;
	// Set to 4096 only for the two full-disk cases; every other case leaves it at 0.
	long file_size_limit = 0;
};

// The folder every case runs in: a good model each way, and files that
// are not what their names say.
void fill(const scratch_dir &dir)
{
	dir.write("quad.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
	std::string grid = "";
	// 2000 pairs of vertices along x are joined by 1999 quads, enough that the tvk written from it
	// runs past the 4096-byte limit of full_disk_into_tvk.
	for (int i = 0; i < 2000; i++)
		grid += "v " + std::to_string(i) + " 0 0\nv " + std::to_string(i) + " 1 0\n";
	for (int i = 1; i < 2000; i++)
		grid += "f " + std::to_string(2 * i - 1) + " " + std::to_string(2 * i + 1) + " " +
		        std::to_string(2 * i + 2) + " " + std::to_string(2 * i) + "\n";
	dir.write("grid.obj", grid);
	tvk_writer w;
	uint32_t c = tvk_add_coords(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}, {1, {0, 0, 1}, {1, 0}},
	                                  {2, {0, 0, 1}, {0, 1}}});
	uint32_t root = tvk_add_bead(w, 4, tvk_add_polygon(w, 0, {0, 68, 136}));
	tvk_set_model_header(w, 3, 3, root, v, c, 4);
	ASSERT_TRUE(tvk_write_file(w, dir / "tri.tvk"));
	// big copies the triangle's writer, so it keeps the same coordinates and vertices. It adds a
	// 3000-corner polygon cycling through the triangle's three vertex references, for
	// full_disk_out_of_tvk.
	tvk_writer big = w;
	std::vector<uint32_t> refs;
	for (uint32_t k = 0; k < 3000; k++)
		refs.push_back(k % 3 * 68);
	uint32_t poly = tvk_add_polygon(big, 0, refs);
	tvk_set_model_header(big, 3, 3, tvk_add_bead(big, 4, poly), v, c, 4);
	ASSERT_TRUE(tvk_write_file(big, dir / "big.tvk"));
	// Cutting the triangle's bytes to 100 makes short.tvk shorter than the 140-byte header that
	// refused_tvk expects the reader to report.
	w.bytes.resize(100);
	ASSERT_TRUE(tvk_write_file(w, dir / "short.tvk"));
	dir.write("bad.ply", "ply\nformat nonsense 1.0\nend_header\n");
	dir.write("notes.xyz", "hello\n");
	dir.write("points.obj", "v 0 0 0\nv 1 0 0\np 1\nl 1 2\n");
	dir.write("kept.tvk", "an older model");
	dir.write("kept.obj", "an older model");
	// folder.tvk is a folder under a model's name, used as an input, an output and a texture list;
	// the test checks it stays empty.
	ASSERT_EQ(mkdir((dir / "folder.tvk").c_str(), 0777), 0);
	std::string list = texture_list_bytes(1, {{0, "t.png"}});
	dir.write("good.lst", list);
	// short.lst lacks the list's last 4 bytes and trailing.lst has 4 more after them, for
	// list_cut_short and list_with_bytes_after_it.
	dir.write("short.lst", list.substr(0, list.size() - 4));
	dir.write("trailing.lst", list + "more");
}

class fails : public testing::TestWithParam<failure_case> {};

// Every case runs in a fresh folder, and afterwards the folder's names, both older outputs and the
// empty folder are compared. Any file written or left behind therefore fails the case.
TEST_P(fails, with_one_line_and_nothing_left_behind)
{
	const failure_case &c = GetParam();
	scratch_dir dir;
	fill(dir);
	std::vector<std::string> before = dir.names();
	run_options o;
	o.dir = dir.path;
	o.file_size_limit = c.file_size_limit;
	run_result r = run_program(TVKCONV_PATH, c.args, o);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, c.err);
	EXPECT_EQ(dir.names(), before);
	EXPECT_EQ(read_file(dir / "kept.tvk"), "an older model");
	EXPECT_EQ(read_file(dir / "kept.obj"), "an older model");
	EXPECT_EQ(list_dir(dir / "folder.tvk"), std::vector<std::string>{});
}

// The last argument names each instance after its case, as in
// cases/fails.with_one_line_and_nothing_left_behind/missing_input. The usage cases are
// combinations tvkconv rejects: textures, -r or -c where the output is not tvk, no tvk on either
// side or on both, too few files, and -l and -p paired wrongly.
INSTANTIATE_TEST_SUITE_P(
        cases, fails,
        testing::Values(
                failure_case{"missing_input", {"nope.obj", "kept.tvk"},
                             "tvkconv: nope.obj: cannot open the file: No such file or directory\n"},
                failure_case{"folder_as_input", {"folder.tvk", "kept.obj"},
                             "tvkconv: folder.tvk: not a regular file\n"},
                failure_case{"unreadable_model", {"bad.ply", "kept.tvk"},
                             "tvkconv: bad.ply: Invalid .ply file: Unknown file format\n"},
                failure_case{"no_polygons", {"points.obj", "kept.tvk"},
                             "tvkconv: points.obj: the model has no polygons\n"},
                failure_case{"unknown_input_extension", {"notes.xyz", "kept.tvk"},
                             "tvkconv: notes.xyz: No suitable reader found for the file format of "
                             "file \"notes.xyz\".\n"},
                failure_case{"unknown_output_extension", {"tri.tvk", "out.xyz"},
                             "tvkconv: out.xyz: no format is written for this file name's "
                             "extension\n"},
                failure_case{"output_in_missing_folder", {"quad.obj", "no/out.tvk"},
                             "tvkconv: no/out.tvk: No such file or directory\n"},
                failure_case{"export_in_missing_folder", {"tri.tvk", "no/out.obj"},
                             "tvkconv: no/out.obj: No such file or directory\n"},
                failure_case{"output_is_a_folder", {"quad.obj", "folder.tvk"},
                             "tvkconv: folder.tvk: Is a directory\n"},
                failure_case{"full_disk_into_tvk", {"grid.obj", "kept.tvk"},
                             "tvkconv: kept.tvk: write failed: File too large\n", 4096},
                failure_case{"full_disk_out_of_tvk", {"big.tvk", "kept.obj", "t.png"},
                             "tvkconv: kept.obj: File too large\n", 4096},
                failure_case{"refused_tvk", {"short.tvk", "out.obj"},
                             "tvkconv: short.tvk: the file is shorter than the 140-byte header\n"},
                failure_case{"missing_tvk", {"nope.tvk", "out.obj"},
                             "tvkconv: nope.tvk: cannot open the file: No such file or directory\n"},
                failure_case{"textures_into_tvk", {"quad.obj", "out.tvk", "t.png"}, usage},
                failure_case{"radius_out_of_tvk", {"-r", "2", "tri.tvk", "out.obj"}, usage},
                failure_case{"centre_out_of_tvk", {"-c", "tri.tvk", "out.obj"}, usage},
                failure_case{"no_tvk_side", {"quad.obj", "out.ply"}, usage},
                failure_case{"tvk_both_sides", {"tri.tvk", "out.tvk"}, usage},
                failure_case{"one_file", {"quad.obj"}, usage},
                failure_case{"nothing", {}, usage},
                failure_case{"missing_list", {"-l", "nope.lst", "quad.obj", "kept.tvk"},
                             "tvkconv: nope.lst: cannot read the texture list: No such file or "
                             "directory\n"},
                failure_case{"folder_as_list", {"-l", "folder.tvk", "-p", ".", "tri.tvk", "kept.obj"},
                             "tvkconv: folder.tvk: cannot read the texture list: Is a directory\n"},
                failure_case{"list_cut_short", {"-l", "short.lst", "quad.obj", "kept.tvk"},
                             "tvkconv: short.lst: not a texture list: it ends before its end mark\n"},
                failure_case{"list_with_bytes_after_it", {"-l", "trailing.lst", "quad.obj", "kept.tvk"},
                             "tvkconv: trailing.lst: not a texture list: bytes follow its end mark\n"},
                failure_case{"list_folder_into_tvk", {"-l", "good.lst", "-p", ".", "quad.obj", "out.tvk"},
                             usage},
                failure_case{"list_without_folder_out_of_tvk", {"-l", "good.lst", "tri.tvk", "out.obj"},
                             usage},
                failure_case{"folder_without_list", {"-p", ".", "tri.tvk", "out.obj"}, usage},
                failure_case{"list_and_textures", {"-l", "good.lst", "-p", ".", "tri.tvk", "out.obj", "t.png"},
                             usage},
                failure_case{"bad_radius", {"-r", "0", "quad.obj", "out.tvk"},
                             "tvkconv: radius must be a positive number\n"},
                failure_case{"radius_not_a_number", {"-r", "2x", "quad.obj", "out.tvk"},
                             "tvkconv: radius must be a positive number\n"}),
        [](const testing::TestParamInfo<failure_case> &i) { return std::string(i.param.name); });

// A file size limit whose signal is not ignored ends the run as a shell's
// "ulimit -f" does; the temporary files go first.
TEST(fails, when_a_signal_ends_the_run_nothing_is_left_behind)
{
	// One run goes into tvk and one out of it, both running out of room at 4096 bytes as in the
	// two full-disk cases.
	for (std::vector<std::string> args : {std::vector<std::string>{"grid.obj", "kept.tvk"},
	                                      std::vector<std::string>{"big.tvk", "kept.obj", "t.png"}}) {
		SCOPED_TRACE(args[0]);
		scratch_dir dir;
		fill(dir);
		std::vector<std::string> before = dir.names();
		run_options o;
		o.dir = dir.path;
		o.file_size_limit = 4096;
		// Leaving the file size signal at its default makes the write past 4096 bytes end the
		// process, so r.signal is checked instead of a status.
		o.ignore_file_size_signal = false;
		run_result r = run_program(TVKCONV_PATH, args, o);
		EXPECT_EQ(r.signal, SIGXFSZ);
		// Names matching the earlier list means no temporary or partial output outlived the
		// signal.
		EXPECT_EQ(dir.names(), before);
		EXPECT_EQ(read_file(dir / "kept.tvk"), "an older model");
		EXPECT_EQ(read_file(dir / "kept.obj"), "an older model");
	}
}

// Texture names that cannot be printed fail the run with a word on
// standard error; a reader gone early ("| true") is one such failure, not
// a death by SIGPIPE. The model, complete and in place by then, stays.
TEST(fails, unwritable_standard_output)
{
	// Each entry gives a standard output that cannot be written and the errno whose message must
	// appear.
	for (const unwritable_stdout &c : unwritable_stdouts) {
		SCOPED_TRACE(std::strerror(c.err));
		scratch_dir dir;
		// The material's map_Kd names t.png, so converting in.obj gives a texture name to print on
		// standard output, which is where the write fails.
		dir.write("t.png", "");
		dir.write("in.mtl", "newmtl t\nmap_Kd t.png\n");
		dir.write("in.obj", "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl t\nf 1 2 3\n");
		run_options o;
		o.dir = dir.path;
		o.out = c.out;
		run_result r = run_program(TVKCONV_PATH, {"in.obj", "out.tvk"}, o);
		// Signal 0 with status 1 means the failed write was reported, not ended by SIGPIPE.
		EXPECT_EQ(r.signal, 0);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, std::string("tvkconv: standard output: ") + std::strerror(c.err) + "\n");
		// out.tvk reads back as a single triangle and no other file appeared, so the model was
		// finished before standard output failed.
		EXPECT_EQ(tvk_polygons(dir / "out.tvk").size(), 1u);
		EXPECT_EQ(dir.names(), (std::vector<std::string>{"in.mtl", "in.obj", "out.tvk", "t.png"}));
	}
}

} // namespace
