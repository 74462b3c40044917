// The writer: the documented layout, a tree the loader reads back exactly
// on either byte order, and its default radius.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "tvk_read.h"
#include "tvk_walk.h"
#include "tvk_write.h"

namespace {

using model_ptr = std::unique_ptr<tvk_model, decltype(&tvk_free)>;

std::string write(const scratch_dir &dir, const tvk_mesh &mesh, float radius)
{
	std::string path = dir / "mesh.tvk";
	FILE *f = std::fopen(path.c_str(), "wb");
	EXPECT_NE(f, nullptr);
	EXPECT_EQ(tvk_mesh_write(mesh, radius, f), "");
	std::fclose(f);
	return path;
}

// The bytes of a one-triangle mesh, laid out by hand at the offsets that
// tvk(5) gives: the writer's names for the layout must agree with the
// manual, not only with the loader.
TEST(tvk_write, one_triangle_has_the_documented_layout)
{
	tvk_mesh mesh;
	mesh.coords = {{1, 2, 3}, {-4, 5, -6}};
	mesh.vertices = {{0, {0, 0, 1}, {0.5f, 0.25f}}, {1, {0, 1, 0}, {1, 0}}};
	const uint32_t corners[] = {0, 1, 1};
	tvk_mesh_add_polygon(mesh, 2, corners, 3);

	std::vector<unsigned char> want(336);
	auto u32 = [&](uint32_t at, uint32_t v) { tvk_store_u32(&want[at], v); };
	auto f32 = [&](uint32_t at, float v) { tvk_store_f32(&want[at], v); };
	auto xyz = [&](uint32_t at, float x, float y, float z) {
		f32(at, x);
		f32(at + 4, y);
		f32(at + 8, z);
	};
	u32(0, 336);	// TotalSize
	u32(4, 140);	// StructureSize
	u32(16, 2);	// TotalVertices
	u32(20, 2);	// TotalCoord
	u32(24, 3);	// TotalTextures
	u32(60, 260);	// BeadRoot
	u32(64, 180);	// VertexList
	u32(68, 140);	// VertexCoord
	xyz(80, -4, 2, -6);	// ObjectMin
	xyz(92, 1, 5, 3);	// ObjectMax
	f32(104, 9);	// ObjectRadius
	xyz(140, 1, 2, 3);	// the coordinates
	xyz(160, -4, 5, -6);
	xyz(180 + 4, 0, 0, 1);	// vertex 0: normal, texture coordinates, coordinate
	f32(180 + 16, 0.5f);
	f32(180 + 20, 0.25f);
	xyz(220 + 4, 0, 1, 0);	// vertex 1
	f32(220 + 16, 1);
	u32(220 + 28, 1);
	u32(260, 4);	// the bead: a polygon at 276
	u32(264, 276);
	u32(276 + 32, 2);	// texture
	u32(276 + 44, 3);	// corners
	u32(276 + 52, 68);
	u32(276 + 56, 68);

	scratch_dir dir;
	std::string path = write(dir, mesh, 9);
	std::vector<unsigned char> got(400);
	FILE *f = std::fopen(path.c_str(), "rb");
	ASSERT_NE(f, nullptr);
	got.resize(std::fread(got.data(), 1, got.size(), f));
	std::fclose(f);
	EXPECT_EQ(got, want);
}

// A group bead over two polygon beads, and values whose bytes differ, so
// that a word written in the host's order shows.
TEST(tvk_write, loader_reads_back_what_the_writer_wrote)
{
	tvk_mesh mesh;
	mesh.coords = {{1.5f, -2.25f, 3}, {-0.125f, 1e6f, -7}, {4, 5, -6}};
	mesh.vertices = {{2, {0, 0, 1}, {0.25f, 0.75f}},
	                 {0, {0, -1, 0}, {1, 0}},
	                 {1, {1, 0, 0}, {0.5f, 0.125f}},
	                 {2, {-1, 0, 0}, {0, 1}}};
	const uint32_t tri[] = {0, 1, 2}, quad[] = {3, 2, 1, 0};
	tvk_mesh_add_polygon(mesh, 0x01020304, tri, 3);
	tvk_mesh_add_polygon(mesh, TVK_NO_TEXTURE, quad, 4);
	mesh.beads = {{7, TVK_MESH_NO_POLYGON, 1, 2},
	              {TVK_BEAD_POLYGON, 0, 0, 0},
	              {TVK_BEAD_POLYGON, 1, 0, 0}};
	scratch_dir dir;
	std::string path = write(dir, mesh, 12.5f);

	model_ptr m(tvk_read(path.c_str()), tvk_free);
	ASSERT_TRUE(m) << tvk_read_failure();
	EXPECT_EQ(m->radius, 12.5f);
	ASSERT_EQ(m->num_coords, 3u);
	for (uint32_t i = 0; i < 3; i++) {
		EXPECT_EQ(m->coords[i].x, mesh.coords[i].x) << i;
		EXPECT_EQ(m->coords[i].y, mesh.coords[i].y) << i;
		EXPECT_EQ(m->coords[i].z, mesh.coords[i].z) << i;
	}
	ASSERT_EQ(m->num_vertices, 4u);
	for (uint32_t i = 0; i < 4; i++) {
		const tvk_vertex &got = m->vertices[i], &want = mesh.vertices[i];
		EXPECT_EQ(got.coord, want.coord) << i;
		for (int k = 0; k < 3; k++)
			EXPECT_EQ(got.normal[k], want.normal[k]) << i;
		for (int k = 0; k < 2; k++)
			EXPECT_EQ(got.texcoord[k], want.texcoord[k]) << i;
	}
	std::vector<std::string> beads;
	tvk_walk(m->root, [&](const tvk_bead *b) {
		std::string s = std::to_string(b->type);
		if (b->polygon) {
			s += " texture " + std::to_string(b->polygon->texture) + ":";
			for (uint32_t k = 0; k < b->polygon->count; k++)
				s += " " + std::to_string(b->polygon->indices[k]);
		}
		beads.push_back(s);
	});
	EXPECT_EQ(beads, std::vector<std::string>({"7", "4 texture 16909060: 0 1 2",
	                                           "4 texture -1: 3 2 1 0"}));
}

// The framing radius of the farthest coordinate's distance: sqrt 2 times
// it, or that distance plus 1 where the near plane binds, and 5 percent
// more. Coordinates that are not finite cannot be drawn and are left out,
// as the viewer leaves them out, so they never make the header's radius
// infinite.
TEST(tvk_write, view_radius_frames_the_finite_coordinates)
{
	const float inf = std::numeric_limits<float>::infinity();
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float framed_5 = (float)(1.05 * std::sqrt(2.0) * 5);
	tvk_mesh mesh;
	mesh.coords = {{1, 2, 2}, {3, 4, 0}};
	EXPECT_FLOAT_EQ(tvk_mesh_view_radius(mesh), framed_5);
	for (tvk_coord c : {tvk_coord{inf, 0, 0}, tvk_coord{0, -inf, 0}, tvk_coord{0, nan, 1}}) {
		mesh.coords.push_back(c);
		EXPECT_FLOAT_EQ(tvk_mesh_view_radius(mesh), framed_5) << c.x << " " << c.y << " " << c.z;
	}
	mesh.coords = {{0.5f, 0, 0}};
	EXPECT_FLOAT_EQ(tvk_mesh_view_radius(mesh), 1.05f * 1.5f);
	mesh.coords.clear();
	EXPECT_FLOAT_EQ(tvk_mesh_view_radius(mesh), 1.05f);
	mesh.coords = {{FLT_MAX, FLT_MAX, 0}};
	EXPECT_EQ(tvk_mesh_view_radius(mesh), FLT_MAX);
}

} // namespace
