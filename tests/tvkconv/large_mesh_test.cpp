// A mesh too large for one glTF mesh part is cut into parts, and comes back
// whole: every polygon, in order, with its texture.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>
#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"
#include "tvk_write.h"

namespace {

// A grid of n by n quads over shared vertices, more vertices than one part
// holds; rows take turns between texture 0 and none, so both meshes are cut.
void write_grid(const std::string &path, uint32_t n)
{
	tvk_mesh mesh;
	uint32_t side = n + 1;
	for (uint32_t i = 0; i < side; i++) {
		for (uint32_t j = 0; j < side; j++) {
			mesh.coords.push_back({(float)j, (float)i, (float)((i + j) % 3)});
			mesh.vertices.push_back({i * side + j, {0, 0, 1}, {j / 512.0f, i / 512.0f}});
		}
	}
	for (uint32_t i = 0; i < n; i++) {
		for (uint32_t j = 0; j < n; j++) {
			uint32_t a = i * side + j;
			const uint32_t quad[4] = {a, a + 1, a + side + 1, a + side};
			tvk_mesh_add_polygon(mesh, i % 2 ? -1 : 0, quad, 4);
		}
	}
	FILE *f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(tvk_mesh_write(mesh, 10, f), "");
	ASSERT_EQ(std::fclose(f), 0);
}

TEST(large_mesh, cut_into_parts_for_gltf_and_back_whole)
{
	scratch_dir dir;
	write_grid(dir / "in.tvk", 400);   // 160,801 vertices
	dir.write("t0.png", "image 0");
	for (const char *mid : {"mid.glb", "mid.gltf"}) {
		SCOPED_TRACE(mid);
		run_result out = run_tvkconv({"in.tvk", mid, "t0.png"}, dir.path);
		ASSERT_EQ(out.status, 0) << out.err;
		Assimp::Importer importer;
		const aiScene *s = importer.ReadFile(dir / mid, 0);
		ASSERT_NE(s, nullptr) << importer.GetErrorString();
		EXPECT_GE(s->mNumMeshes, 4u);   // each texture's 80,000 vertices in parts
		run_result back = run_tvkconv({mid, "back.tvk"}, dir.path);
		ASSERT_EQ(back.status, 0) << back.err;
		std::vector<polygon> in = fans(tvk_polygons(dir / "in.tvk")), want;
		for (int t : {0, -1})
			for (const polygon &p : in)
				if (p.texture == t)
					want.push_back(p);
		EXPECT_EQ(tvk_polygons(dir / "back.tvk"), want);
	}
}

} // namespace
