// OpenFlight into tvk: files from the record writer for each kind of node
// the reader meets, and files osgconv writes from real models, whose
// texture names must be the ones Sarnic lists for them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "conv_support.h"
#include "flt_writer.h"
#include "import_model.h"
#include "openflight_palette.h"
#include "reader_child.h"
#include "scratch_dir.h"
#include "texture_list.h"

namespace {

// A level file of faces at x, x + 1, ..., each of corners corners on the
// unit square, with a colour palette as every modelling tool writes one.
std::vector<unsigned char> level(size_t faces, int corners = 4, double x = 0,
                                 const std::vector<std::string> &textures = {})
{
	flt_level l;
	l.faces = faces;
	l.corners = corners;
	l.x = x;
	l.textures = textures;
	l.color_palette = true;
	return flt_level_file(l).bytes;
}

using points = std::vector<std::pair<double, double>>;

// A header, a colour palette as every modelling tool writes one, and a
// vertex palette of the points (x, y at z 0); their offsets in the palette
// go to at.
flt_writer with_vertices(const points &p, std::vector<uint32_t> &at)
{
	enum { VERTEX_PALETTE = 67 };
	flt_writer w;
	flt_add_header(w);
	flt_add_color_palette(w);
	size_t palette = flt_add_record(w, VERTEX_PALETTE, 8);
	for (const auto &c : p)
		at.push_back((uint32_t)(flt_add_vertex(w, c.first, c.second, 0) - palette));
	flt_put32(w, palette + 4, (uint32_t)(w.bytes.size() - palette));
	return w;
}

// One face with the given corners, in a file of its own.
std::vector<unsigned char> face_file(const points &corners)
{
	std::vector<uint32_t> offsets;
	flt_writer w = with_vertices(corners, offsets);
	flt_add_push(w);
	flt_add_face(w);
	flt_add_push(w);
	flt_add_vertex_list(w, offsets);
	flt_add_pop(w);
	flt_add_pop(w);
	return w.bytes;
}

TEST(openflight, a_face_stays_whole_with_its_corners_in_file_order)
{
	const points faces[] = {
		{{0, 0}, {1, 0}, {0, 1}},
		{{0, 0}, {2, 0}, {2, 1}, {0, 1}},
		{{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}, {-1, 1}},
	};
	for (const auto &face : faces) {
		SCOPED_TRACE(face.size());
		scratch_dir dir;
		dir.write("face.FLT", face_file(face));
		run_result r = run_tvkconv({dir / "face.FLT", dir / "out.tvk"});
		ASSERT_EQ(r.status, 0) << r.err;
		std::vector<polygon> got = tvk_polygons(dir / "out.tvk");
		ASSERT_EQ(got.size(), 1u);
		ASSERT_EQ(got[0].corners.size(), face.size()) << testing::PrintToString(got[0]);
		EXPECT_EQ(got[0].texture, -1);
		for (size_t k = 0; k < face.size(); k++) {
			const corner &c = got[0].corners[k];
			EXPECT_EQ(c[0], (float)face[k].first);
			EXPECT_EQ(c[1], (float)face[k].second);
			// A face without normals of its own gets the face's.
			EXPECT_EQ(c[5], 1.0f);
		}
	}
}

// Under a group moved by a matrix record: a triangle, and a light point
// record of two lights.
std::vector<unsigned char> moved_file(const float (&matrix)[16])
{
	enum { GROUP = 2, MATRIX = 49, LIGHT_POINT = 111 };
	std::vector<uint32_t> at;
	flt_writer w = with_vertices({{0, 0}, {1, 0}, {0, 1}, {5, 0}, {6, 0}}, at);
	flt_add_push(w);
	flt_add_record(w, GROUP, 44);
	size_t m = flt_add_record(w, MATRIX, 4 + 16 * 4);
	for (int i = 0; i < 16; i++)
		flt_put_float(w, m + 4 + 4 * (size_t)i, matrix[i]);
	flt_add_push(w);
	flt_add_face(w);
	flt_add_push(w);
	flt_add_vertex_list(w, {at[0], at[1], at[2]});
	flt_add_pop(w);
	flt_add_record(w, LIGHT_POINT, 156);
	flt_add_push(w);
	flt_add_vertex_list(w, {at[3], at[4]});
	flt_add_pop(w);
	flt_add_pop(w);
	flt_add_pop(w);
	return w.bytes;
}

TEST(openflight, transforms_are_applied_and_light_points_counted)
{
	// y turns into z, then everything moves 100 along x; rows as stored.
	const float matrix[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 100, 0, 0, 1};
	scratch_dir dir;
	dir.write("moved.flt", moved_file(matrix));
	run_result r = run_tvkconv({dir / "moved.flt", dir / "out.tvk"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "tvkconv: " + dir / "moved.flt: 2 light points left out\n");
	std::vector<polygon> got = tvk_polygons(dir / "out.tvk");
	ASSERT_EQ(got.size(), 1u);
	const std::vector<corner> want = {{100, 0, 0, 0, -1, 0, 0, 0},
	                                  {101, 0, 0, 0, -1, 0, 0, 0},
	                                  {100, 0, 1, 0, -1, 0, 0, 0}};
	EXPECT_EQ(got[0].corners, want) << testing::PrintToString(got[0]);
}

// A master file's levels of detail, each an external reference: only the
// finest level is taken, and references are found as a database holds them.
TEST(openflight, levels_of_detail_keep_the_finest_level)
{
	struct lod_case {
		const char *name;
		std::vector<std::string> references;   // finest first
		size_t polygons;
		std::string note;                      // expected on standard error
	} cases[] = {
		{"finest", {"near.flt", "far.flt"}, 1, ""},
		{"finest_named_in_another_case", {"NEAR.FLT", "far.flt"}, 1, ""},
		{"coarser_level_missing", {"near.flt", "gone.flt"}, 1,
		 "external reference gone.flt not found"},
		{"coarser_level_is_the_master", {"near.flt", "master.flt"}, 1,
		 "external reference master.flt leads back to a file that references it; left out"},
	};
	for (const lod_case &t : cases) {
		SCOPED_TRACE(t.name);
		scratch_dir dir;
		dir.write("near.flt", level(1, 4, 0));
		dir.write("far.flt", level(2, 3, 10));
		flt_write_file(flt_master_file(t.references, 100), dir / "master.flt");
		run_result r = run_tvkconv({dir / "master.flt", dir / "out.tvk"});
		ASSERT_EQ(r.status, 0) << r.err;
		std::vector<polygon> got = tvk_polygons(dir / "out.tvk");
		ASSERT_EQ(got.size(), t.polygons);
		EXPECT_EQ(got[0].corners.size(), 4u);
		EXPECT_EQ(r.err, t.note.empty() ? "" : "tvkconv: " + dir / "master.flt: " + t.note + "\n");
	}
}

TEST(openflight, a_switch_gives_the_children_its_mask_shows)
{
	scratch_dir dir;
	dir.write("one.flt", level(1, 4, 0));
	dir.write("two.flt", level(2, 4, 10));
	dir.write("four.flt", level(4, 4, 20));
	flt_writer w;
	flt_add_header(w);
	flt_add_color_palette(w);
	flt_add_push(w);
	flt_add_switch(w, 0x5);   // children 0 and 2
	flt_add_push(w);
	for (const char *name : {"one.flt", "two.flt", "four.flt"})
		flt_add_external_ref(w, name);
	flt_add_pop(w);
	flt_add_pop(w);
	ASSERT_TRUE(flt_write_file(w, dir / "switch.flt"));
	run_result r = run_tvkconv({dir / "switch.flt", dir / "out.tvk"});
	ASSERT_EQ(r.status, 0) << r.err;
	std::vector<polygon> got = tvk_polygons(dir / "out.tvk");
	ASSERT_EQ(got.size(), 5u);
	EXPECT_EQ(got[0].corners[0][0], 0.0f);
	for (size_t f = 1; f < got.size(); f++)
		EXPECT_EQ(got[f].corners[0][0], 20.0f + (float)(f - 1));
}

TEST(openflight, a_reference_outside_the_folder_is_refused)
{
	scratch_dir outside;
	outside.write("level.flt", level(1));
	scratch_dir dir;
	flt_write_file(flt_master_file({outside / "level.flt"}, 100), dir / "master.flt");
	run_result r = run_tvkconv({dir / "master.flt", dir / "out.tvk"});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "tvkconv: " + dir / "master.flt: the model names " + outside / "level.flt" +
	                         ", outside " + dir.path + "\n");
	EXPECT_EQ(dir.names(), std::vector<std::string>{"master.flt"});
}

// The colour palette record is optional, and files that leave it out are
// met in real databases (the samples hold none): each face still converts,
// down a chain of references each found from its own file's folder.
TEST(openflight, files_without_a_colour_palette_convert)
{
	scratch_dir dir;
	ASSERT_EQ(mkdir((dir / "sub").c_str(), 0777), 0);
	flt_level leaf;
	leaf.faces = 3;
	leaf.corners = 4;
	dir.write("sub/leaf.flt", flt_level_file(leaf).bytes);
	ASSERT_TRUE(flt_write_file(flt_master_file({"leaf.flt"}, 100), dir / "sub/middle.flt"));
	ASSERT_TRUE(flt_write_file(flt_master_file({"sub/middle.flt"}, 100), dir / "master.flt"));
	const struct {
		std::string in;
		size_t polygons;
	} cases[] = {
		{dir / "sub/leaf.flt", 3},
		{dir / "master.flt", 3},
		{SAMPLES_DIR "/flt/tank_hi.flt", 12},
		{SAMPLES_DIR "/flt/tank_mid.flt", 6},
		{SAMPLES_DIR "/flt/tank_lo.flt", 2},
		{SAMPLES_DIR "/flt/truck_hi.flt", 8},
		{SAMPLES_DIR "/flt/truck_lo.flt", 2},
		{SAMPLES_DIR "/flt/tower.flt", 4},
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(t.in);
		run_result r = run_tvkconv({t.in, dir / "out.tvk"});
		ASSERT_EQ(r.status, 0) << r.err;
		std::vector<polygon> got = tvk_polygons(dir / "out.tvk");
		ASSERT_EQ(got.size(), t.polygons);
		for (const polygon &p : got)
			EXPECT_EQ(p.corners.size(), 4u) << testing::PrintToString(p);
	}
}

// Where the default palette goes: after the header and its continuations,
// only when no palette stands among the records before the first push.
TEST(openflight, a_default_palette_goes_after_the_header_when_none_precedes_the_first_push)
{
	enum { COMMENT = 31, CONTINUATION = 23 };
	auto file = [](std::initializer_list<std::function<void(flt_writer &)>> records) {
		flt_writer w;
		for (const auto &add : records)
			add(w);
		return w.bytes;
	};
	auto header = [](flt_writer &w) { flt_add_header(w); };
	auto palette = [](flt_writer &w) { flt_add_color_palette(w); };
	auto comment = [](flt_writer &w) { flt_add_record(w, COMMENT, 12); };
	auto continuation = [](flt_writer &w) { flt_add_record(w, CONTINUATION, 8); };
	auto face = [](flt_writer &w) {
		flt_add_push(w);
		flt_add_face(w);
		flt_add_pop(w);
	};
	std::vector<unsigned char> cut_header = file({header});
	cut_header.resize(FLT_HEADER_SIZE - 1);
	const size_t none = 0;
	const struct {
		const char *name;
		std::vector<unsigned char> bytes;
		size_t place;   // where the palette is expected, or none
	} cases[] = {
		{"a palette after the header", file({header, palette, face}), none},
		{"a palette after a comment", file({header, comment, palette, face}), none},
		{"no palette", file({header, comment, face}), FLT_HEADER_SIZE},
		{"a header and nothing else", file({header}), FLT_HEADER_SIZE},
		{"a header lengthened by a continuation", file({header, continuation, face}), FLT_HEADER_SIZE + 8},
		{"a palette only after the first push", file({header, face, palette}), FLT_HEADER_SIZE},
		{"no header first", file({comment, header, face}), none},
		{"a header cut short", cut_header, none},
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(t.name);
		const std::vector<unsigned char> &bytes = t.bytes;
		scratch_dir dir;
		openflight_bytes got = with_default_palette(dir.write("in.flt", bytes), 1 << 20);
		EXPECT_EQ(got.error, "");
		ASSERT_EQ(got.palette_added, t.place != none);
		if (t.place == none)
			continue;
		flt_writer want;
		flt_append(want, {bytes.begin(), bytes.begin() + (std::ptrdiff_t)t.place});
		flt_add_color_palette(want);
		flt_append(want, {bytes.begin() + (std::ptrdiff_t)t.place, bytes.end()});
		EXPECT_EQ(got.bytes, std::string(want.bytes.begin(), want.bytes.end()));
	}
	// Held whole in memory, a file is read only up to a bound.
	scratch_dir dir;
	openflight_bytes big = with_default_palette(dir.write("big.flt", file({header, face})), 100);
	EXPECT_EQ(big.error, "larger than 1 MB without a colour palette");
	EXPECT_TRUE(big.bytes.empty());
}

// Broken files end in one line and status 1, or convert what was read;
// either way nothing but a whole OUT is left.
TEST(openflight, broken_files_fail_in_one_line)
{
	std::vector<unsigned char> whole = level(2, 4, 0, {"wall.rgb"});
	flt_writer no_palette;
	flt_add_header(no_palette);
	flt_add_push(no_palette);
	flt_add_face(no_palette);
	flt_add_pop(no_palette);
	std::vector<std::vector<unsigned char>> files = {
		{}, {'F', 'L', 'T'}, no_palette.bytes,
	};
	for (size_t size : {(size_t)4, (size_t)FLT_HEADER_SIZE / 2, (size_t)FLT_HEADER_SIZE + 100,
	                    whole.size() / 2, whole.size() - 3})
		files.emplace_back(whole.begin(), whole.begin() + (std::ptrdiff_t)size);
	for (size_t i = 0; i < files.size(); i++) {
		SCOPED_TRACE(i);
		scratch_dir dir;
		dir.write("broken.flt", files[i]);
		run_result r = run_tvkconv({dir / "broken.flt", dir / "out.tvk"});
		ASSERT_TRUE(r.status == 0 || r.status == 1) << r.err;
		if (r.status == 1) {
			EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
			EXPECT_EQ(dir.names(), std::vector<std::string>{"broken.flt"});
		} else {
			tvk_polygons(dir / "out.tvk");
		}
	}
}

// --- Texture names ------------------------------------------------------

#ifdef SARNIC_PATH
const std::string not_found_prefix = "texture ";
const std::string not_found_suffix = " not found; its polygons are untextured";

// The texture names the import of in gives, and those of the textures it
// could not find, read in a reader child as tvkconv reads.
std::set<std::string> tvkconv_names(const std::string &in, const std::string &out)
{
	conversion_result r = run_reader_child(in, limits_for_file(in), [&](output_files &files) {
		files.main = out;
		imported_model model;
		conversion_result c;
		c.error = import_model(in, {}, out, files, model);
		c.textures = model.names;
		c.notes = model.notes;
		return c;
	});
	EXPECT_EQ(r.error, "");
	std::set<std::string> names(r.textures.begin(), r.textures.end());
	for (const std::string &n : r.notes)
		if (n.size() > not_found_prefix.size() + not_found_suffix.size() &&
		    n.compare(0, not_found_prefix.size(), not_found_prefix) == 0 &&
		    n.compare(n.size() - not_found_suffix.size(), std::string::npos, not_found_suffix) == 0)
			names.insert(texture_key(n.substr(not_found_prefix.size(),
			                                  n.size() - not_found_prefix.size() - not_found_suffix.size())));
	return names;
}

std::set<std::string> sarnic_names(const std::string &in, const std::string &list)
{
	run_result r = run_program(SARNIC_PATH, {in, "-s", "-o" + list});
	EXPECT_EQ(r.status, 0) << r.err;
	texture_list l;
	EXPECT_TRUE(read_texture_list(list.c_str(), l));
	std::set<std::string> names;
	for (const texture_list_entry &e : l.entries)
		names.insert(e.name());
	return names;
}

// Real models that osgconv writes as OpenFlight, with their images beside.
struct converted_model {
	const char *model;
	std::vector<const char *> images;
};

#endif

TEST(openflight, texture_names_are_the_ones_sarnic_lists)
{
#ifndef SARNIC_PATH
	GTEST_SKIP() << "Sarnic is not built";
#else
	scratch_dir dir;
	std::vector<std::string> files;
	const converted_model models[] = {
		{"OBJ/spider.obj", {"OBJ/SpiderTex.jpg", "OBJ/drkwood2.jpg", "OBJ/engineflare1.jpg",
		                    "OBJ/wal67ar_small.jpg"}},
		{"3DS/cube_with_diffuse_texture.3DS", {"3DS/test.png"}},
	};
	for (const converted_model &m : models) {
		std::string stem = m.model;
		stem = stem.substr(stem.find('/') + 1, stem.rfind('.') - stem.find('/') - 1);
		std::string flt = dir / (stem + ".flt");
		run_result r = run_program("/usr/bin/osgconv", {std::string(ASSIMP_MODELS) + "/" + m.model, flt});
		ASSERT_EQ(r.status, 0) << r.err;
		for (const char *image : m.images) {
			std::string name = image;
			dir.write(name.substr(name.find('/') + 1),
			          read_bytes(std::string(ASSIMP_MODELS) + "/" + image));
		}
		files.push_back(flt);
	}
	// Names as a database holds them: a path, another case than the file,
	// a Windows path, more than 31 characters, a file that is missing.
	dir.write("wall.RGB", std::string("image"));
	dir.write("a_texture_name_of_more_than_31_characters.rgb", std::string("image"));
	files.push_back(dir.write("named.flt", level(5, 4, 0,
	                                             {"maps/Wall.rgb", "C:\\maps\\wall.RGB",
	                                              "/db/a_texture_name_of_more_than_31_characters.rgb",
	                                              "missing.rgb", "wall.RGB"})));
	for (const std::string &f : files) {
		SCOPED_TRACE(f);
		std::set<std::string> sarnic = sarnic_names(f, dir / "texture.lst");
		EXPECT_FALSE(sarnic.empty());
		EXPECT_EQ(tvkconv_names(f, dir / "out.tvk"), sarnic);
	}
#endif
}

} // namespace
