// tvkshot's command line: what it draws with each option, and every
// failure as one line with status 1 and the folder left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "run_program.h"
#include "scratch_dir.h"

namespace {

// The usage line is both the error for a bad command line and the start of --help.
const char *usage =
	"usage: tvkshot [-s WIDTHxHEIGHT] [-f FRAME] MODEL.tvk OUT.png [TEXTURE...]\n";

std::string sample(const char *name)
{
	return std::string(SAMPLES_DIR) + "/" + name;
}

// Width and height from the PNG's header chunk, big-endian at 16 and 20.
std::pair<unsigned, unsigned> png_size(const std::vector<unsigned char> &png)
{
	// Reads four bytes as a big-endian 32-bit number.
	auto be32 = [&](size_t at) {
		return (unsigned)png[at] << 24 | (unsigned)png[at + 1] << 16 |
		       (unsigned)png[at + 2] << 8 | png[at + 3];
	};
	// Without the PNG signature or the header chunk the result is 0 by 0, which matches no
	// expected size.
	if (png.size() < 24 || std::string(png.begin() + 1, png.begin() + 4) != "PNG")
		return {0, 0};
	return {be32(16), be32(20)};
}

// Runs tvkshot in the scratch folder, so relative output names are written there.
run_result shot(const scratch_dir &dir, const std::vector<std::string> &args)
{
	run_options o;
	o.dir = dir.path;
	return run_program(TVKSHOT_PATH, args, o);
}

TEST(tvkshot, size_frame_and_the_spin)
{
	scratch_dir dir;
	dir.write("kept.png", "an older picture");
	const std::string cube = sample("cube.tvk"), texture = sample("cube.png");
	// Frame 361 must give the same picture as the run without -f, and frame 2 a different one. The
	// default size is 640x480.
	for (const auto &args : std::vector<std::vector<std::string>>{
	             {cube, "first.png", texture},
	             {"-f", "361", cube, "wrapped.png", texture},
	             {"-f", "2", cube, "second.png", texture},
	             {"-s", "64x48", "-f", "1", cube, "small.png", texture},
	             {cube, "kept.png", texture}}) {
		run_result r = shot(dir, args);
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.out + r.err, "");
	}
	std::vector<unsigned char> first = read_bytes(dir / "first.png");
	EXPECT_EQ(png_size(first), std::make_pair(640u, 480u));
	EXPECT_EQ(read_bytes(dir / "wrapped.png"), first);   // the spin repeats every 360
	EXPECT_NE(read_bytes(dir / "second.png"), first);
	EXPECT_EQ(png_size(read_bytes(dir / "small.png")), std::make_pair(64u, 48u));
	// A file already at the output path is replaced whole, not written over in part.
	EXPECT_EQ(read_bytes(dir / "kept.png"), first);       // replaced whole
	// Only the five pictures are left, with no temporary files.
	EXPECT_EQ(dir.names(), (std::vector<std::string>{"first.png", "kept.png", "second.png",
	                                                 "small.png", "wrapped.png"}));
}

TEST(tvkshot, help_and_version)
{
	scratch_dir dir;
	// --help wins over the arguments after it, and nothing is written.
	run_result help = shot(dir, {"--help", "x.tvk", "x.png"});
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.out.compare(0, std::strlen(usage), usage), 0) << help.out;
	EXPECT_NE(help.out.find("  -f FRAME "), std::string::npos);
	run_result version = shot(dir, {"--version"});
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out, std::string("tvkshot ") + PROJECT_VERSION + "\n");
	EXPECT_EQ(help.err + version.err, "");
	EXPECT_EQ(dir.names(), std::vector<std::string>{});
}

// file_size_limit is set only by full_disk, where 1024 bytes makes the write fail with "File too
// large".
struct failure_case {
	const char *name;
	std::vector<std::string> args;
	std::string err;
	long file_size_limit = 0;
};

// gtest shows a case by its name instead of its bytes.
void PrintTo(const failure_case &c, std::ostream *os)
{
	*os << c.name;
}

// The folder every case runs in: files that are not what their names say.
void fill(const scratch_dir &dir)
{
	dir.write("kept.png", "an older picture");
	std::vector<unsigned char> model = read_bytes(sample("cube.tvk"));
	// 100 bytes is shorter than the 140-byte header.
	model.resize(100);
	dir.write("short.tvk", model);
	dir.write("notes.png", "not an image\n");
	// A FIFO where a texture is expected must be refused as not a regular file.
	ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0666), 0);
	ASSERT_EQ(mkdir((dir / "folder.png").c_str(), 0777), 0);
}

class fails : public testing::TestWithParam<failure_case> {};

TEST_P(fails, with_one_line_and_nothing_left_behind)
{
	const failure_case &c = GetParam();
	scratch_dir dir;
	fill(dir);
	std::vector<std::string> before = dir.names();
	run_options o;
	o.dir = dir.path;
	o.file_size_limit = c.file_size_limit;
	std::vector<std::string> args;
	for (const std::string &a : c.args)
		args.push_back(a == "CUBE" ? sample("cube.tvk") : a == "TEXTURE" ? sample("cube.png") : a);
	run_result r = run_program(TVKSHOT_PATH, args, o);
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, c.err);
	// On every failure the folder's names stay the same, kept.png keeps its old text even when it
	// is the output, and folder.png stays empty.
	EXPECT_EQ(dir.names(), before);
	EXPECT_EQ(read_file(dir / "kept.png"), "an older picture");
	EXPECT_EQ(list_dir(dir / "folder.png"), std::vector<std::string>{});
}

// 18446744073709552256 is 2^64 + 640, so reading it modulo 2^64 would give an acceptable width of
// 640; it must still be refused. Each case is named after its name field.
INSTANTIATE_TEST_SUITE_P(
        cases, fails,
        testing::Values(
                failure_case{"nothing", {}, usage},
                failure_case{"no_out", {"CUBE"}, usage},
                failure_case{"unknown_option", {"-x", "CUBE", "out.png"}, usage},
                failure_case{"option_without_value", {"-f"}, usage},
                failure_case{"size_without_height", {"-s", "640x", "CUBE", "out.png"},
                             "tvkshot: bad size 640x: WIDTHxHEIGHT, each from 1 to 8192\n"},
                failure_case{"size_of_zero", {"-s", "0x480", "CUBE", "out.png"},
                             "tvkshot: bad size 0x480: WIDTHxHEIGHT, each from 1 to 8192\n"},
                failure_case{"size_too_big", {"-s", "640x8193", "CUBE", "out.png"},
                             "tvkshot: bad size 640x8193: WIDTHxHEIGHT, each from 1 to 8192\n"},
                failure_case{"size_with_sign", {"-s", "+640x480", "CUBE", "out.png"},
                             "tvkshot: bad size +640x480: WIDTHxHEIGHT, each from 1 to 8192\n"},
                failure_case{"size_overflowing", {"-s", "18446744073709552256x480", "CUBE", "out.png"},
                             "tvkshot: bad size 18446744073709552256x480: WIDTHxHEIGHT, each from 1 to 8192\n"},
                failure_case{"frame_zero", {"-f", "0", "CUBE", "out.png"},
                             "tvkshot: bad frame 0: a whole number from 1\n"},
                failure_case{"frame_negative", {"-f", "-3", "CUBE", "out.png"},
                             "tvkshot: bad frame -3: a whole number from 1\n"},
                failure_case{"frame_not_a_number", {"-f", "2x", "CUBE", "out.png"},
                             "tvkshot: bad frame 2x: a whole number from 1\n"},
                failure_case{"missing_model", {"nope.tvk", "out.png"},
                             "tvkshot: nope.tvk: cannot open the file: No such file or directory\n"},
                failure_case{"short_model", {"short.tvk", "out.png"},
                             "tvkshot: short.tvk: the file is shorter than the 140-byte header\n"},
                failure_case{"missing_texture", {"CUBE", "out.png", "TEXTURE", "nope.png"},
                             "Could not make a texture of nope.png: could not load the image: "
                             "Couldn't open nope.png\n"},
                failure_case{"texture_not_an_image", {"CUBE", "out.png", "notes.png"},
                             "Could not make a texture of notes.png: could not load the image: "
                             "Unsupported image format\n"},
                failure_case{"texture_fifo", {"CUBE", "out.png", "TEXTURE", "fifo.png"},
                             "Could not make a texture of fifo.png: not a regular file\n"},
                failure_case{"out_in_missing_folder", {"CUBE", "no/out.png"},
                             "tvkshot: no/out.png: No such file or directory\n"},
                failure_case{"out_is_a_folder", {"CUBE", "folder.png"},
                             "tvkshot: folder.png: Is a directory\n"},
                failure_case{"full_disk", {"CUBE", "kept.png", "TEXTURE"},
                             "tvkshot: kept.png: File too large\n", 1024}),
        [](const testing::TestParamInfo<failure_case> &i) { return std::string(i.param.name); });

} // namespace
