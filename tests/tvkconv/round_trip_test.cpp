// Models out of tvk and back in keep every polygon: corners, positions,
// normals, texture coordinates and texture numbers, in order.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"
#include "tvk_writer.h"

namespace {

// A tree of two group beads and four polygons of 3, 4, 5 and 4 corners,
// textures 0, 0, 1 and none in drawing order (all 0 for one_texture). Corners share coordinates
// with different normals and texture coordinates. Every value is a short
// binary fraction and every normal a unit vector, so text formats carry
// them exactly and normalising leaves them alone.
void write_model(const std::string &path, bool one_texture)
{
	tvk_writer w;
	std::vector<tvk_coord> coords = {{0, 0, 0}, {1, 0, 0},   {1, 1, 0},   {0, 1, 0},
	                                 {0.5f, 1.5f, 0}, {-2.5f, 0.25f, 3}, {4, -1, 0.125f}};
	std::vector<tvk_vertex> vertices = {
		{0, {0, 0, 1}, {0, 0}},      {1, {0, 0, 1}, {1, 0}},     {2, {0, 0, 1}, {1, 1}},
		{3, {0, 0, 1}, {0, 1}},      {4, {0, 1, 0}, {0.5f, 0.25f}}, {0, {-1, 0, 0}, {0.75f, 0.5f}},
		{5, {0, -1, 0}, {0.25f, 1}}, {6, {0, 0, -1}, {1, 0.75f}},
	};
	uint32_t c = tvk_add_coords(w, coords);
	uint32_t v = tvk_add_vertices(w, vertices);
	auto poly = [&](int32_t t, std::vector<uint32_t> corners) {
		for (uint32_t &k : corners)
			k *= TVK_REF_UNIT;
		return tvk_add_polygon(w, one_texture ? 0 : t, corners);
	};
	uint32_t p3 = tvk_add_bead(w, 4, poly(-1, {7, 6, 5, 1}));
	uint32_t p2 = tvk_add_bead(w, 4, poly(1, {0, 1, 2, 4, 3}));
	uint32_t p1 = tvk_add_bead(w, 4, poly(0, {5, 6, 7, 4}), 0, p2);
	uint32_t group = tvk_add_bead(w, 2, 0, p1, p3);
	uint32_t p0 = tvk_add_bead(w, 4, poly(0, {0, 1, 2}), 0, group);
	uint32_t root = tvk_add_bead(w, 0, 0, p0);
	tvk_set_model_header(w, (uint32_t)vertices.size(), (uint32_t)coords.size(), root, v, c, 10);
	ASSERT_TRUE(tvk_write_file(w, path));
}

struct round_trip_case {
	const char *extension;
	bool fanned;       // the format holds triangles only
	bool one_texture;  // the format names one texture for the whole model
	bool embeds;       // the format holds its images, which come back beside OUT
};

class round_trip : public testing::TestWithParam<round_trip_case> {};

TEST_P(round_trip, gives_back_the_same_polygons)
{
	const round_trip_case &c = GetParam();
	scratch_dir dir;
	write_model(dir / "in.tvk", c.one_texture);
	dir.write("t0.png", "image 0");
	dir.write("t1.png", "image 1");
	std::string mid = std::string("mid.") + c.extension;

	run_result out = run_tvkconv({"in.tvk", mid, "t0.png", "t1.png"}, dir.path);
	ASSERT_EQ(out.status, 0) << out.err;
	EXPECT_EQ(out.out, "");
	run_result back = run_tvkconv({mid, "back.tvk"}, dir.path);
	ASSERT_EQ(back.status, 0) << back.err;
	EXPECT_EQ(back.err, "");
	if (c.embeds) {
		EXPECT_EQ(back.out, "back-0.png\nback-1.png\n");
		EXPECT_EQ(read_file(dir / "back-1.png"), "image 1");
	} else {
		EXPECT_EQ(back.out, c.one_texture ? "t0.png\n" : "t0.png\nt1.png\n");
	}

	std::vector<polygon> want = tvk_polygons(dir / "in.tvk");
	if (c.fanned)
		want = fans(want);
	EXPECT_EQ(tvk_polygons(dir / "back.tvk"), want);
}

INSTANTIATE_TEST_SUITE_P(formats, round_trip,
                         testing::Values(round_trip_case{"obj", false, false, false},
                                         round_trip_case{"ply", false, true, false},
                                         round_trip_case{"dae", false, false, false},
                                         round_trip_case{"glb", true, false, true},
                                         round_trip_case{"gltf", true, false, false}),
                         [](const testing::TestParamInfo<round_trip_case> &i) {
	                         return std::string(i.param.extension);
                         });

// Polygons whose textures take turns come out one mesh per texture, each
// keeping the drawing order; texture numbers without a file and polygons
// with fewer than three corners are untextured or left out, with a note.
TEST(round_trip, groups_polygons_by_texture)
{
	scratch_dir dir;
	tvk_writer w;
	std::vector<tvk_coord> coords;
	std::vector<tvk_vertex> vertices;
	for (uint32_t i = 0; i < 4; i++) {
		coords.push_back({float(i), float(i * i), 0});
		vertices.push_back({i, {0, 0, 1}, {0, 0}});
	}
	uint32_t c = tvk_add_coords(w, coords);
	uint32_t v = tvk_add_vertices(w, vertices);
	const int textures[] = {1, 0, 5, 1, 0};
	uint32_t next = tvk_add_bead(w, 4, tvk_add_polygon(w, 0, {0, 68}));   // a line
	for (int k = 4; k >= 0; k--) {
		uint32_t first = (uint32_t)k % 2;
		next = tvk_add_bead(w, 4,
		                    tvk_add_polygon(w, textures[k], {first * 68, (first + 1) * 68, (first + 2) * 68}),
		                    0, next);
	}
	tvk_set_model_header(w, 4, 4, next, v, c, 10);
	ASSERT_TRUE(tvk_write_file(w, dir / "in.tvk"));
	dir.write("t0.png", "image 0");
	dir.write("t1.png", "image 1");

	run_result out = run_tvkconv({"in.tvk", "mid.obj", "t0.png", "t1.png"}, dir.path);
	ASSERT_EQ(out.status, 0) << out.err;
	EXPECT_EQ(out.err, "tvkconv: in.tvk: 1 polygons of fewer than 3 corners left out\n");
	run_result back = run_tvkconv({"mid.obj", "back.tvk"}, dir.path);
	ASSERT_EQ(back.status, 0) << back.err;

	std::vector<polygon> in = tvk_polygons(dir / "in.tvk"), want;
	for (int t : {0, 1, -1})
		for (const polygon &p : in)
			if (p.corners.size() >= 3 && (p.texture == t || (t == -1 && p.texture > 1)))
				want.push_back({t, p.corners});
	EXPECT_EQ(tvk_polygons(dir / "back.tvk"), want);
}

// Faces of an OBJ file as assimp reads them, mesh after mesh.
std::vector<polygon> obj_faces(const std::string &path)
{
	Assimp::Importer importer;
	const aiScene *s = importer.ReadFile(path, 0);
	EXPECT_NE(s, nullptr) << importer.GetErrorString();
	std::vector<polygon> out;
	for (unsigned m = 0; s && m < s->mNumMeshes; m++) {
		const aiMesh *mesh = s->mMeshes[m];
		aiString texture;
		s->mMaterials[mesh->mMaterialIndex]->GetTexture(aiTextureType_DIFFUSE, 0, &texture);
		int t = texture.length == 0 ? -1 : texture.data[1] - '0';
		for (unsigned f = 0; f < mesh->mNumFaces; f++) {
			polygon p = {t, {}};
			for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; k++) {
				unsigned i = mesh->mFaces[f].mIndices[k];
				const aiVector3D &a = mesh->mVertices[i], &n = mesh->mNormals[i];
				const aiVector3D &uv = mesh->mTextureCoords[0][i];
				p.corners.push_back({a.x, a.y, a.z, n.x, n.y, n.z, uv.x, uv.y});
			}
			out.push_back(p);
		}
	}
	return out;
}

TEST(round_trip, obj_into_tvk_and_back_keeps_its_faces)
{
	scratch_dir dir;
	dir.write("in.mtl", "newmtl a\nmap_Kd t0.png\nnewmtl b\nmap_Kd t1.png\nnewmtl plain\nKd 1 1 1\n");
	dir.write("in.obj",
	          "mtllib in.mtl\n"
	          "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 2 -1\n"
	          "vn 0 0 1\nvn 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0.25 0.75\n"
	          "usemtl a\nf 1/1/1 2/2/1 3/3/1 4/4/1\nf 5/4/2 1/1/2 2/2/2\n"
	          "usemtl b\nf 4/1/1 3/2/1 5/3/2 1/4/2 2/1/1\n"
	          "usemtl plain\nf 3/3/1 4/4/1 5/1/1\n");
	dir.write("t0.png", "image 0");
	dir.write("t1.png", "image 1");

	run_result in = run_tvkconv({"in.obj", "mid.tvk"}, dir.path);
	ASSERT_EQ(in.status, 0) << in.err;
	EXPECT_EQ(in.out, "t0.png\nt1.png\n");
	run_result out = run_tvkconv({"mid.tvk", "out.obj", "t0.png", "t1.png"}, dir.path);
	ASSERT_EQ(out.status, 0) << out.err;
	EXPECT_EQ(obj_faces(dir / "out.obj"), obj_faces(dir / "in.obj"));
}

} // namespace
