// A mesh too large for one glTF mesh part is cut into parts, and comes back
// whole: every polygon, in order, with its texture; and a dense mesh
// exports within a few times its size.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <sys/stat.h>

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

// The peaks of the export to GLB and OBJ, against the tvk file's size and
// 48 MiB for the program and its libraries. A grid of 250,000 quads (33 MB
// of tvk) took 276 MB to GLB and 236 MB to OBJ while the model stayed
// loaded through the export, a glTF mesh's vertices were joined all at
// once (300 bytes a vertex) and each output file was held in memory twice;
// now about 155 and 173 MB. Without the sanitizer only.
TEST(large_mesh, exports_within_a_few_times_its_size)
{
	if (!measure_memory)
		GTEST_SKIP() << "the sanitizer's memory would count as the program's";
	scratch_dir dir;
	write_grid(dir / "in.tvk", 500);
	struct stat st;
	ASSERT_EQ(stat((dir / "in.tvk").c_str(), &st), 0);
	long size_kb = (long)st.st_size / 1024;
	const struct {
		const char *out;
		long multiple;
	} cases[] = {{"out.glb", 4}, {"out.obj", 5}};
	for (const auto &c : cases) {
		child_end end = run_tvkconv_measured(dir.path, {"in.tvk", c.out, "t0.png"});
		EXPECT_EQ(end.status, 0) << c.out;
		EXPECT_LE(end.peak_kb, c.multiple * size_kb + (48 << 10))
		        << c.out << ": " << end.peak_kb / 1024 << " MB for " << size_kb / 1024
		        << " MB of tvk";
	}
}

} // namespace
