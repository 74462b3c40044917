// tvkinfo run as a program: its report on the samples and on a model that
// gets everything wrong, its refusals, and a bead tree a million deep.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "help_version.h"
#include "model_report.h"
#include "peak_memory.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "tvk_writer.h"

namespace {

const std::string tool = TVKINFO_PATH;
const std::string samples = SAMPLES_DIR;

run_result tvkinfo(const std::vector<std::string> &args, stdout_to out = stdout_to::pipe)
{
	run_options opts;
	opts.out = out;
	return run_program(tool, args, opts);
}

// The value of the first "key: value" line with this key, or "<none>".
std::string value_of(const std::string &report, const std::string &key)
{
	// A newline is put before both the report and the key, so the key must start a line and the
	// first line can match too; the ": " after it makes "polygons" match "polygons: 6" but not
	// "polygons of texture 0: 6" or "smallest polygon: 3".
	const std::string text = "\n" + report, head = "\n" + key + ": ";
	size_t at = text.find(head);
	if (at == std::string::npos)
		return "<none>";
	size_t from = at + head.size();
	// On a last line with no newline, find gives npos and the count is far too large, so substr
	// just takes the rest of the report.
	return text.substr(from, text.find('\n', from) - from);
}

// Two files on one command line give two reports, separated by exactly one empty line.
TEST(tvkinfo, samples_each_under_their_own_heading)
{
	run_result r = tvkinfo({samples + "/cube.tvk", samples + "/sphere.tvk"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	size_t gap = r.out.find("\n\n");
	ASSERT_NE(gap, std::string::npos);
	// Searching from gap + 1 also catches three newlines in a row, that is, two empty lines.
	EXPECT_EQ(r.out.find("\n\n", gap + 1), std::string::npos) << "one empty line between";
	// The cube part keeps its final newline so value_of can end its last value there; the sphere
	// part starts just after the empty line.
	const std::string cube = r.out.substr(0, gap + 1), sphere = r.out.substr(gap + 2);
	// Each row holds a reference to the report it checks. The cube's "file" value is the path as
	// it was given, built by literal concatenation with SAMPLES_DIR.
	const struct {
		const std::string &report;
		const char *key, *value;
	} lines[] = {
		{cube, "file", SAMPLES_DIR "/cube.tvk"},
		{cube, "coordinates", "8"},
		{cube, "vertices", "24"},
		{cube, "polygons", "6"},
		{cube, "corners", "24"},
		{cube, "polygons of texture 0", "6"},
		{cube, "polygons of texture -1", "0"},
		{cube, "textures needed", "1"},
		{cube, "bounding box max", "1 1 1"},
		{cube, "warnings", "0"},
		{sphere, "file", SAMPLES_DIR "/sphere.tvk"},
		{sphere, "coordinates", "266"},
		{sphere, "polygons", "288"},
		{sphere, "smallest polygon", "3"},
		{sphere, "largest polygon", "4"},
		{sphere, "warnings", "0"},
	};
	for (const auto &l : lines)
		EXPECT_EQ(value_of(l.report, l.key), l.value) << l.key;
}

// Every line of the report on a model whose header disagrees with its
// content in each way the report looks for, and its tree.
TEST(tvkinfo, reports_every_disagreement)
{
	// Coordinate 3 is not finite and coordinate 4, (1, 1, 1), is used by no vertex but still
	// counts for the box. The NaN is left out of the box and of the distances, so the box is 0 -4
	// 0 to 3 1 1 and the farthest coordinate is (0, -4, 0), at distance 4.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	tvk_writer w;
	uint32_t coords = tvk_add_coords(w, {{0, 0, 0}, {3, 0, 0}, {0, -4, 0}, {nan, 0, 0}, {1, 1, 1}});
	// Vertex 4 has a normal that is not finite, vertex 5 is on no polygon,
	// coordinate 4 under no vertex.
	uint32_t vertices = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}},
	                                         {1, {0, 0, 1}, {1, 0}},
	                                         {2, {0, 0, 1}, {0, 1}},
	                                         {3, {0, 0, 1}, {1, 1}},
	                                         {0, {nan, 0, 1}, {0, 0}},
	                                         {1, {0, 0, 1}, {0, 0}}});
	// Corners are given as multiples of u, so corner k * u names vertex k; polygon c's {4 * u, 0}
	// uses vertex 4, which leaves only vertex 5 unused.
	const uint32_t u = TVK_REF_UNIT;
	// Four polygons of 3, 4, 2 and 3 corners make 12 corners, smallest 2 and largest 4. Texture 5
	// is the highest, so 6 textures are needed, and texture -3 is under -1.
	uint32_t a = tvk_add_bead(w, 4, tvk_add_polygon(w, 0, {0, u, 2 * u}));
	// Bead e is type 4 with no polygon, which is the one "polygon bead without polygon".
	uint32_t e = tvk_add_bead(w, 4);
	uint32_t b = tvk_add_bead(w, 4, tvk_add_polygon(w, 5, {0, u, 2 * u, 3 * u}));
	uint32_t t7 = tvk_add_bead(w, 7, coords);
	uint32_t c = tvk_add_bead(w, 4, tvk_add_polygon(w, -1, {4 * u, 0}));
	uint32_t d = tvk_add_bead(w, 4, tvk_add_polygon(w, -3, {0, u, 2 * u}));
	// The root's two children are a and d. The listing shows a's whole subtree before it shows d.
	uint32_t root = tvk_add_bead(w, 1, 0, a, d);
	// These four links make the path root, a, e, b, t7, c, which gives depth 5; d stays at depth
	// 1.
	tvk_set_child2(w, a, e);
	tvk_set_child1(w, e, b);
	tvk_set_child2(w, b, t7);
	tvk_set_child1(w, t7, c);
	// The header is filled by hand, not with tvk_set_model_header, so that each field can disagree
	// with the content: TotalSize, TotalTextures 2 against 6, ObjectMax z 2 against 1, and
	// ObjectRadius 3.5 against 4.
	tvk_header h = {};
	h.TotalSize = 999;
	h.TotalVertices = 6;
	h.TotalCoord = 5;
	h.TotalTextures = 2;
	h.BeadRoot = root;
	h.VertexList = vertices;
	h.VertexCoord = coords;
	const float lo[3] = {0, -4, 0}, hi[3] = {3, 1, 2};
	std::memcpy(h.ObjectMin, lo, sizeof lo);
	std::memcpy(h.ObjectMax, hi, sizeof hi);
	h.ObjectRadius = 3.5f;
	tvk_set_header(w, h);
	scratch_dir dir;
	std::string path = dir.write("odd.tvk", w.bytes);
	// The real byte count, which the TotalSize warning sets against 999.
	const std::string size = std::to_string(w.bytes.size());

	// -t adds the tree listing after the counts.
	run_result r = tvkinfo({"-t", path});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(r.err, "");
	auto at = [](uint32_t offset) { return std::to_string(offset); };
	// The eight warnings are the ones listed; unused coordinates and vertices are counted but are
	// not warnings. Each tree line is the depth right-aligned in 7 columns, a space, two spaces of
	// indent per level, then the bead's offset.
	EXPECT_EQ(r.out, "file: " + path + "\n"
	                 "size: " + size + "\n"
	                 "TotalSize: 999\n"
	                 "coordinates: 5\n"
	                 "vertices: 6\n"
	                 "beads: 7\n"
	                 "beads of type 1: 1\n"
	                 "beads of type 4: 5\n"
	                 "beads of type 7: 1\n"
	                 "depth: 5\n"
	                 "polygons: 4\n"
	                 "polygon beads without polygon: 1\n"
	                 "corners: 12\n"
	                 "smallest polygon: 2\n"
	                 "largest polygon: 4\n"
	                 "polygons of texture -3: 1\n"
	                 "polygons of texture -1: 1\n"
	                 "polygons of texture 0: 1\n"
	                 "polygons of texture 5: 1\n"
	                 "textures needed: 6\n"
	                 "TotalTextures: 2\n"
	                 "bounding box min: 0 -4 0\n"
	                 "bounding box max: 3 1 1\n"
	                 "ObjectMin: 0 -4 0\n"
	                 "ObjectMax: 3 1 2\n"
	                 "farthest coordinate: 4\n"
	                 "ObjectRadius: 3.5\n"
	                 "non-finite coordinates: 1\n"
	                 "non-finite vertices: 1\n"
	                 "unused coordinates: 1\n"
	                 "unused vertices: 1\n"
	                 "warning: TotalSize is 999, the file has " + size + " bytes\n"
	                 "warning: TotalTextures is 2, the polygons need 6\n"
	                 "warning: polygons with a texture number under -1, drawn untextured: 1\n"
	                 "warning: ObjectMin and ObjectMax are not the coordinates' bounding box\n"
	                 "warning: ObjectRadius 3.5 is less than the farthest coordinate's distance 4\n"
	                 "warning: coordinates that are not finite: 1\n"
	                 "warning: vertices whose normal or texture coordinates are not finite: 1\n"
	                 "warning: polygons of fewer than 3 corners, which draw nothing: 1\n"
	                 "warnings: 8\n"
	                 "tree:\n"
	                 "      0 " + at(root) + " type 1\n"
	                 "      1   " + at(a) + " type 4 texture 0 corners 3\n"
	                 "      2     " + at(e) + " type 4 no polygon\n"
	                 "      3       " + at(b) + " type 4 texture 5 corners 4\n"
	                 "      4         " + at(t7) + " type 7\n"
	                 "      5           " + at(c) + " type 4 texture -1 corners 2\n"
	                 "      1   " + at(d) + " type 4 texture -3 corners 3\n");
}

// A file with as many texture numbers as polygons lists a screenful of
// them and counts the rest; the numbers needed still come from them all.
TEST(tvkinfo, many_texture_numbers_are_listed_up_to_the_limit)
{
	// Polygon i has texture 7 * i, so all n numbers differ and the highest is 7 * (n - 1).
	const uint32_t n = 100000;
	tvk_writer w;
	uint32_t coords = tvk_add_coords(w, {{0, 0, 0}});
	uint32_t vertices = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}});
	// The loop below gives bead i its own polygon, reaching its record at first +
	// TVK_BEAD_RECORD_SIZE * i.
	uint32_t first = tvk_add_chain(w, n, 2, TVK_BEAD_POLYGON);
	for (uint32_t i = 0; i < n; i++)
		tvk_set_bead_data(w, first + TVK_BEAD_RECORD_SIZE * i,
		                  tvk_add_polygon(w, (int32_t)(7 * i), {0, 0, 0}));
	tvk_set_model_header(w, 1, 1, first, vertices, coords, 1);
	scratch_dir dir;
	run_result r = tvkinfo({dir.write("many.tvk", w.bytes)});
	EXPECT_EQ(r.status, 0);
	size_t listed = 0;
	// The leading newline counts only whole lines; the report starts with "file:", so the first
	// line never matches.
	for (size_t at = r.out.find("\npolygons of texture "); at != std::string::npos;
	     at = r.out.find("\npolygons of texture ", at + 1))
		listed++;
	EXPECT_EQ(listed, REPORT_LIST_LIMIT);
	// -1 takes the first place of the list.
	const std::string left = std::to_string(n + 1 - REPORT_LIST_LIMIT);
	// n textures plus -1 (listed even with no polygons) make n + 1 entries, so n + 1 -
	// REPORT_LIST_LIMIT are left out. Each of them has one polygon, so the count of textures and
	// the count of polygons agree.
	EXPECT_EQ(value_of(r.out, "polygons of other textures"), left + " more, " + left + " in all");
	// With n = 100000 this is 7 * 99999 + 1 = 699994, counted over every polygon, not only the
	// listed ones.
	EXPECT_EQ(value_of(r.out, "textures needed"), std::to_string(7 * (n - 1) + 1));
}

// Every refusal is one line with the loader's reason; the files after it
// are still reported, and the status tells that one failed.
TEST(tvkinfo, refused_files_are_named_with_the_reason_and_the_rest_go_on)
{
	scratch_dir dir;
	tvk_writer good;
	uint32_t coords = tvk_add_coords(good, {{1, 2, 3}});
	uint32_t vertices = tvk_add_vertices(good, {{0, {0, 0, 1}, {0, 0}}, {0, {0, 0, 1}, {0, 0}}});
	uint32_t root = tvk_add_bead(good, 4, tvk_add_polygon(good, 0, {0, 68}));
	// A good model: one coordinate, two vertices, and a root bead holding a two-corner polygon.
	tvk_set_model_header(good, 2, 1, root, vertices, coords, 4);

	// Each bad file is a copy of the good one with one change.
	tvk_writer cut = good;
	// The file ends after the first vertex record, but the header promises two.
	cut.bytes.resize(vertices + TVK_VERTEX_RECORD_SIZE);
	tvk_writer no_root = good;
	tvk_put_u32(no_root, TVK_OFF_BEAD_ROOT, 0);
	tvk_writer cycle = good;
	// The root becomes its own child, so the walk meets it a second time.
	tvk_set_child1(cycle, root, root);
	// 100 bytes is under the 140-byte header the loader requires.
	std::vector<unsigned char> short_header(good.bytes.begin(), good.bytes.begin() + 100);
	// A folder with a .tvk name, to be refused as not a regular file.
	mkdir((dir / "folder.tvk").c_str(), 0700);

	const std::string good_path = dir.write("good.tvk", good.bytes);
	const struct {
		std::string path, reason;
	} refused[] = {
		{dir.write("short.tvk", short_header), "the file is shorter than the 140-byte header"},
		{dir.write("cut.tvk", cut.bytes), "the vertex table runs past the end of the file"},
		{dir.write("noroot.tvk", no_root.bytes), "BeadRoot is 0, the header's own offset"},
		{dir.write("cycle.tvk", cycle.bytes),
		 "bead at offset " + std::to_string(root) + " is reached twice or overlaps another"},
		{dir / "folder.tvk", "not a regular file"},
		{dir / "missing.tvk", "cannot open the file: No such file or directory"},
	};
	std::vector<std::string> args;
	std::string err;
	// The expected errors follow the argument order. The good file goes in after the third
	// refusal, so refusals come both before and after it.
	for (const auto &f : refused) {
		args.push_back(f.path);
		err += "tvkinfo: " + f.path + ": " + f.reason + "\n";
		if (args.size() == 3)
			args.push_back(good_path);
	}
	run_result r = tvkinfo(args);
	// Status 1 even though the good file was reported.
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, err);
	// The output starts with the good file's report and has no empty line, so no refused file adds
	// a report or a separator.
	EXPECT_EQ(r.out.rfind("file: " + good_path + "\n", 0), 0u) << r.out;
	EXPECT_EQ(r.out.find("\n\n"), std::string::npos) << "nothing for the refused files";

	// A name that would break the line is escaped.
	r = tvkinfo({dir / "two\nlines\033]0;.tvk"});
	// The newline and the escape byte come out as backslash escapes, so the message stays one
	// line; the rest of the name is printed as it is.
	EXPECT_EQ(r.err, "tvkinfo: " + dir.path +
	                 "/two\\nlines\\033]0;.tvk: cannot open the file: No such file or directory\n");
}

TEST(tvkinfo, command_line_and_standard_output_failures)
{
	const std::string usage = "usage: tvkinfo [-t] MODEL.tvk...\n";
	// No model, -t with no model, and an unknown option each print only the usage line to standard
	// error and exit 1.
	for (const std::vector<std::string> &args :
	     {std::vector<std::string>{}, {"-t"}, {"-x", samples + "/cube.tvk"}}) {
		run_result r = tvkinfo(args);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.out, "");
		EXPECT_EQ(r.err, usage);
	}
	run_result help = tvkinfo({"--help"});
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.out.rfind(usage, 0), 0u);
	EXPECT_EQ(tvkinfo({"--version"}).out, std::string("tvkinfo ") + project_version() + "\n");

	// Each unwritable standard output must end in status 1 with the error text, not in a death by
	// signal.
	for (const unwritable_stdout &c : unwritable_stdouts) {
		SCOPED_TRACE(std::strerror(c.err));
		run_result r = tvkinfo({"-t", samples + "/sphere.tvk"}, c.out);
		EXPECT_EQ(r.signal, 0);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, std::string("tvkinfo: standard output: ") + std::strerror(c.err) + "\n");
	}
}

// The deepest tree a file of 16 MB can hold: a million beads, each the
// second child of the one before. Its listing is written to a file and
// read back line by line: a capped indent keeps every line short.
TEST(tvkinfo, a_million_bead_chain_lists_in_bounded_time_and_memory)
{
	const uint32_t n = 1000000;
	scratch_dir dir;
	uint32_t first;
	{
		// The writers live only in this block, so their buffers are released before the children
		// are forked.
		tvk_writer w;
		first = tvk_add_chain(w, n, 2, TVK_BEAD_POLYGON);
		tvk_set_model_header(w, 0, 0, first, 0, 0, 1);
		ASSERT_TRUE(tvk_write_file(w, dir / "chain.tvk"));
		// A one-bead chain is the baseline; subtracting its peak leaves the memory the million
		// beads need.
		tvk_writer one;
		tvk_set_model_header(one, 0, 0, tvk_add_chain(one, 1, 2, TVK_BEAD_POLYGON), 0, 0, 1);
		ASSERT_TRUE(tvk_write_file(one, dir / "one.tvk"));
	}
	// The child's peak memory and status; a run past the alarm dies of it.
	auto run = [&](const std::string &model) {
		// The program is forked and run directly so its output goes to a file and the alarm
		// applies to it.
		pid_t pid = fork();
		if (pid == 0) {
			int out = open((dir / "listing").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
			if (out < 0 || dup2(out, 1) < 0)
				_exit(127);
			// A pending alarm carries through exec, so a run longer than 120 seconds is killed by
			// SIGALRM and its status is not 0.
			alarm(120);
			execl(tool.c_str(), "tvkinfo", "-t", model.c_str(), (char *)nullptr);
			_exit(127);
		}
		return wait_child(pid);
	};
	child_end base = run(dir / "one.tvk");
	child_end chain = run(dir / "chain.tvk");
	ASSERT_EQ(base.status, 0);
	ASSERT_EQ(chain.status, 0);
	// The loader's own bound is six times the file's size; the report adds
	// a word per bead.
	const long file_kb = (long)n * TVK_BEAD_RECORD_SIZE / 1024;
	// The ratio is recorded as a test property whether or not it is checked.
	RecordProperty("times_the_file",
	               std::to_string((double)(chain.peak_kb - base.peak_kb) / (double)file_kb));
	if (measure_memory) {
		// The limit is eight times the file's size in KB: the loader's six, plus the report's word
		// per bead.
		EXPECT_LE(chain.peak_kb - base.peak_kb, 8 * file_kb);
	}

	// Lines are read into 256 bytes; a longer line would be split in two and fail the comparison,
	// which is why the capped indent matters.
	FILE *f = std::fopen((dir / "listing").c_str(), "r");
	ASSERT_NE(f, nullptr);
	char line[256];
	// Skip down to the tree, checking the depth on the way: beads 0 to n - 1 put the deepest at
	// 999999.
	while (std::fgets(line, sizeof line, f) && std::strcmp(line, "tree:\n") != 0) {
		if (std::strncmp(line, "depth: ", 7) == 0) {
			EXPECT_STREQ(line, "depth: 999999\n");
		}
	}
	uint32_t depth = 0;
	while (std::fgets(line, sizeof line, f)) {
		// Two spaces per level, up to TREE_INDENT_LIMIT levels; deeper lines keep the indent of
		// the limit.
		const size_t indent = 2 * std::min<size_t>(depth, TREE_INDENT_LIMIT);
		char want[256];
		// The chain's beads are consecutive records, so the bead at depth i is at first +
		// TVK_BEAD_RECORD_SIZE * i.
		std::snprintf(want, sizeof want, "%7u %*s%u type 4 no polygon\n", depth, (int)indent, "",
		              first + TVK_BEAD_RECORD_SIZE * depth);
		if (std::strcmp(line, want) != 0) {
			// Stop at the first wrong line rather than report up to a million failures.
			ADD_FAILURE() << "line " << depth << ": " << line << "instead of " << want;
			break;
		}
		depth++;
	}
	std::fclose(f);
	// Every bead was listed, once each, in order.
	EXPECT_EQ(depth, n);
}

// tvkconv fills in the header words the loader does not read; a report
// without a warning shows that they agree with what it wrote, and that the
// textures it lists are the ones the polygons need.
TEST(tvkinfo, models_converted_by_tvkconv_need_no_warning)
{
#ifndef TVKCONV_PATH
	GTEST_SKIP() << "tvkconv is not built";
#else
	const std::string duck = "/usr/share/assimp/models/Collada/duck.dae";
	if (!file_exists(duck))
		GTEST_SKIP() << "assimp's test models are not installed";
	scratch_dir dir;
	for (const std::string &model : {samples + "/cube.obj", duck}) {
		SCOPED_TRACE(model);
		// Both models are converted to the same file, and each conversion replaces the last.
		const std::string out = dir / "converted.tvk";
		run_result conv = run_program(TVKCONV_PATH, {model, out});
		ASSERT_EQ(conv.status, 0) << conv.err;
		// The number of lines tvkconv prints is taken as the number of textures it lists.
		const long textures = std::count(conv.out.begin(), conv.out.end(), '\n');
		run_result r = tvkinfo({out});
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(value_of(r.out, "warnings"), "0") << r.out;
		EXPECT_EQ(value_of(r.out, "textures needed"), std::to_string(textures));
		EXPECT_NE(value_of(r.out, "polygons"), "0");
	}
#endif
}

TEST(tvkinfo, floats_are_shown_exactly_and_briefly)
{
	// float_text is called directly. 16777217 has no float, so the literal becomes 16777216, and
	// that is what must be shown.
	const struct {
		float f;
		const char *text;
	} cases[] = {
		{1.0f, "1"},
		{-0.0f, "-0"},
		{0.1f, "0.1"},
		{1.0000005f, "1.0000005"},   // six digits would show 1
		{16777217.0f, "16777216"},
		{3.4028235e38f, "3.4028235e+38"},
		{std::numeric_limits<float>::infinity(), "inf"},
		{std::numeric_limits<float>::quiet_NaN(), "nan"},
	};
	for (const auto &c : cases)
		EXPECT_EQ(float_text(c.f), c.text);
}

} // namespace
