// obj2tvk: what the OBJ reader accepts and refuses, and that the written
// files load back as the same model.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "obj_read.h"
#include "run_program.h"
#include "tvk_mesh.h"
#include "tvk_read.h"

namespace {

std::string temp_path(const std::string &name)
{
	return testing::TempDir() + "obj2tvk_" + std::to_string(getpid()) + "_" + name;
}

std::string read_obj(const std::string &text, tvk_mesh &mesh)
{
	FILE *f = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
	std::string e = obj_read(f, mesh);
	std::fclose(f);
	return e;
}

// Writes the mesh, loads it back with the loader and removes the file.
tvk_model *round_trip(const tvk_mesh &mesh, float radius)
{
	std::string path = temp_path("round.tvk");
	FILE *f = std::fopen(path.c_str(), "wb");
	EXPECT_EQ(tvk_mesh_write(mesh, radius, f), "");
	std::fclose(f);
	tvk_model *m = tvk_read(path.c_str());
	unlink(path.c_str());
	return m;
}

std::vector<const tvk_polygon *> polygons(const tvk_model *m)
{
	std::vector<const tvk_polygon *> out;
	std::vector<const tvk_bead *> stack = {m->root};
	while (!stack.empty()) {
		const tvk_bead *b = stack.back();
		stack.pop_back();
		if (b->polygon)
			out.push_back(b->polygon);
		if (b->child2)
			stack.push_back(b->child2);
		if (b->child1)
			stack.push_back(b->child1);
	}
	return out;
}

std::vector<uint32_t> corners(const tvk_polygon *p)
{
	return std::vector<uint32_t>(p->indices, p->indices + p->count);
}

// Corners naming the same position, texture coordinate and normal share a
// vertex; materials number textures by first use; a face without normals
// gets its own flat one; OBJ's bottom-up t is turned top-down.
TEST(obj2tvk, converts_faces_materials_and_corner_forms)
{
	tvk_mesh mesh;
	ASSERT_EQ(read_obj("# comment\n"
	                   "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\r\n"
	                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
	                   "vn 0 0 1\n"
	                   "g side\ns off\n"
	                   "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
	                   "usemtl red\n"
	                   "f -4 -3 -2\n"
	                   "usemtl blue\n"
	                   "f 1/1 3/3 4/4   # trailing comment\n"
	                   "usemtl red\n"
	                   "f 1//1 2//1 3//1\n"
	                   "f 1/1/1 3/3/1 4/4/1\n",
	                   mesh),
	          "");
	tvk_model *m = round_trip(mesh, 3.5f);
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->radius, 3.5f);
	EXPECT_EQ(m->num_coords, 4u);
	std::vector<const tvk_polygon *> p = polygons(m);
	ASSERT_EQ(p.size(), 5u);
	const int32_t textures[] = {0, 0, 1, 0, 0};
	for (size_t i = 0; i < p.size(); i++)
		EXPECT_EQ(p[i]->texture, textures[i]) << "polygon " << i;
	// Sharing goes by value: a computed flat normal equal to a given one,
	// or a corner repeated in another face form, reuses the vertex.
	EXPECT_EQ(corners(p[0]), (std::vector<uint32_t>{0, 1, 2, 3}));
	EXPECT_EQ(corners(p[1]), (std::vector<uint32_t>{4, 5, 6}));
	EXPECT_EQ(corners(p[2]), (std::vector<uint32_t>{0, 2, 3}));
	EXPECT_EQ(corners(p[3]), corners(p[1]));
	EXPECT_EQ(corners(p[4]), corners(p[2]));
	ASSERT_EQ(p[1]->count, 3u);
	const tvk_vertex &flat = m->vertices[p[1]->indices[0]];
	EXPECT_EQ(flat.coord, 0u);
	EXPECT_FLOAT_EQ(flat.normal[2], 1);
	const tvk_vertex &top_right = m->vertices[p[0]->indices[2]];
	EXPECT_EQ(top_right.coord, 2u);
	EXPECT_EQ(top_right.texcoord[0], 1);
	EXPECT_EQ(top_right.texcoord[1], 0);
	EXPECT_EQ(m->num_vertices, 7u);
	tvk_free(m);
}

TEST(obj2tvk, refuses_bad_input_with_its_line)
{
	const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
	const struct {
		std::string text;
		std::string error;
	} cases[] = {
		{quad + "f 1 2\n", "line 4: a face needs at least 3 corners"},
		{quad + "f 1 2 4\n", "line 4: bad or missing position index in '4'"},
		{quad + "f 0 1 2\n", "line 4: bad or missing position index in '0'"},
		{quad + "f 1 2 -4\n", "line 4: bad or missing position index in '-4'"},
		{quad + "f 1 2 3x\n", "line 4: bad or missing position index in '3x'"},
		{quad + "f 1/1 2 3\n", "line 4: bad or missing texture coordinate index in '1/1'"},
		{quad + "vn 0 0 1\nf 1//2 2//1 3//1\n",
		 "line 5: bad or missing normal index in '1//2'"},
		{quad + "f 1/1/1/1 2 3\n", "line 4: bad face corner '1/1/1/1'"},
		{"v 1 2\n", "line 1: 'v' takes 3 to 7 numbers"},
		{"v 1 2 nan\n", "line 1: bad number 'nan'"},
		{"vn 1 2 1e99\n", "line 1: bad number '1e99'"},
		{"usemtl\n", "line 1: usemtl takes one material name"},
		{"v 1 2 3\n" + std::string(OBJ_MAX_LINE + 1, ' ') + "\n",
		 "line 2: line longer than 65536 bytes"},
		{std::string("v 1 2 3\0\n", 9), "line 1: NUL byte in a text file"},
	};
	for (const auto &c : cases) {
		tvk_mesh mesh;
		EXPECT_EQ(read_obj(c.text, mesh), c.error) << c.text.substr(0, 80);
	}
	tvk_mesh empty;
	ASSERT_EQ(read_obj(quad, empty), "");
	EXPECT_EQ(tvk_mesh_write(empty, 1, stdout), "the mesh has no polygons");
}

// A failed conversion reports the file and line and leaves no output behind.
TEST(obj2tvk, command_line_failures_leave_no_output)
{
	std::string in = temp_path("bad.obj"), out = temp_path("bad.tvk");
	std::ofstream(in) << "v 0 0 0\nf 1 1 1 1 2\n";
	run_result r = run_program_argv(OBJ2TVK_PATH, {"obj2tvk", in, out});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "obj2tvk: " + in + ": line 2: bad or missing position index in '2'\n");
	EXPECT_NE(access(out.c_str(), F_OK), 0);
	r = run_program_argv(OBJ2TVK_PATH, {"obj2tvk", "-r", "-2", in, out});
	EXPECT_EQ(r.status, 1);
	EXPECT_EQ(r.err, "obj2tvk: radius must be a positive number\n");
	EXPECT_EQ(run_program_argv(OBJ2TVK_PATH, {"obj2tvk", in}).status, 1);
	unlink(in.c_str());
}

std::string file_bytes(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::ostringstream s;
	s << f.rdbuf();
	return s.str();
}

// The bundled samples are what obj2tvk makes of their OBJ files today, and
// every face is counter-clockwise seen from outside, as back-face culling
// needs.
TEST(obj2tvk, samples_are_current_and_face_outwards)
{
	for (const char *name : {"cube", "sphere"}) {
		SCOPED_TRACE(name);
		std::string dir = SAMPLES_DIR, sample = dir + "/" + name + ".tvk";
		std::string fresh = temp_path(std::string(name) + ".tvk");
		ASSERT_EQ(run_program_argv(OBJ2TVK_PATH, {"obj2tvk", dir + "/" + name + ".obj", fresh}).status, 0);
		EXPECT_EQ(file_bytes(fresh), file_bytes(sample)) << "run tools/make_samples.sh";
		unlink(fresh.c_str());

		tvk_model *m = tvk_read(sample.c_str());
		ASSERT_NE(m, nullptr);
		for (const tvk_polygon *p : polygons(m)) {
			double n[3] = {0, 0, 0}, c[3] = {0, 0, 0};
			for (uint32_t i = 0; i < p->count; i++) {
				const tvk_coord &a = m->coords[m->vertices[p->indices[i]].coord];
				const tvk_coord &b =
					m->coords[m->vertices[p->indices[(i + 1) % p->count]].coord];
				n[0] += ((double)a.y - b.y) * ((double)a.z + b.z);
				n[1] += ((double)a.z - b.z) * ((double)a.x + b.x);
				n[2] += ((double)a.x - b.x) * ((double)a.y + b.y);
				c[0] += a.x, c[1] += a.y, c[2] += a.z;
			}
			EXPECT_GT(n[0] * c[0] + n[1] * c[1] + n[2] * c[2], 0);
		}
		tvk_free(m);
	}
}

} // namespace
