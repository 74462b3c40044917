// Real models that no one here wrote, from Debian's assimp-testmodels:
// what tvkconv makes of each against assimp's own reading of the file.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"

namespace {

// Each case pairs a model under ASSIMP_MODELS with the number of lines tvkconv must print for it.
// Each printed line is an image file that must exist.
struct real_model {
	const char *name;
	const char *path;      // under the package's model folder
	size_t textures;       // image files printed
};

struct shape {
	size_t polygons = 0, corners = 0;
	// Every axis starts at lo = FLT_MAX and hi = -FLT_MAX, so the first add sets both to that
	// point. With no points added, lo stays above hi.
	float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
	void add(float x, float y, float z)
	{
		const float p[3] = {x, y, z};
		for (int k = 0; k < 3; k++) {
			lo[k] = std::min(lo[k], p[k]);
			hi[k] = std::max(hi[k], p[k]);
		}
	}
};

// Faces of three or more corners of every mesh of every node, the
// positions moved by the node's global transform.
void add_node(shape &s, const aiScene *scene, const aiNode *node, const aiMatrix4x4 &parent)
{
	// The global transform is the parent's global matrix times the node's own, so each mesh's
	// points get every ancestor's transform. The test passes the identity for the root.
	aiMatrix4x4 m = parent * node->mTransformation;
	for (unsigned k = 0; k < node->mNumMeshes; k++) {
		const aiMesh *mesh = scene->mMeshes[node->mMeshes[k]];
		for (unsigned f = 0; f < mesh->mNumFaces; f++) {
			const aiFace &face = mesh->mFaces[f];
			// Points and lines are not counted; only faces of three or more corners add to
			// polygons, corners and the box.
			if (face.mNumIndices < 3)
				continue;
			s.polygons++;
			s.corners += face.mNumIndices;
			for (unsigned c = 0; c < face.mNumIndices; c++) {
				// Multiplying by the 4x4 matrix applies the translation as well as the rotation
				// and scale.
				aiVector3D p = m * mesh->mVertices[face.mIndices[c]];
				s.add(p.x, p.y, p.z);
			}
		}
	}
	for (unsigned c = 0; c < node->mNumChildren; c++)
		add_node(s, scene, node->mChildren[c], m);
}

// The fixture only carries the real_model parameter to each instance.
class real : public testing::TestWithParam<real_model> {};

TEST_P(real, matches_assimps_reading)
{
	std::string in = std::string(ASSIMP_MODELS) + "/" + GetParam().path;
	Assimp::Importer importer;
	// With flags 0 assimp runs no post-processing, so faces are not triangulated. Corner counts
	// can then be compared one for one with tvkconv's polygons.
	const aiScene *scene = importer.ReadFile(in, 0);
	ASSERT_NE(scene, nullptr) << importer.GetErrorString();
	shape want;
	add_node(want, scene, scene->mRootNode, aiMatrix4x4());

	scratch_dir dir;
	run_result r = run_tvkconv({in, dir / "out.tvk"});
	ASSERT_EQ(r.status, 0) << r.err;
	std::vector<std::string> printed = lines_of(r.out);
	// Printed lines, split by lines_of, must number exactly the expected textures.
	EXPECT_EQ(printed.size(), GetParam().textures) << r.out;
	for (const std::string &t : printed)
		EXPECT_TRUE(file_exists(t)) << t;

	shape got;
	for (const polygon &p : tvk_polygons(dir / "out.tvk")) {
		got.polygons++;
		got.corners += p.corners.size();
		for (const corner &c : p.corners)
			got.add(c[0], c[1], c[2]);
		// Every texture number must index a printed file; a negative number also passes this
		// check.
		EXPECT_LT(p.texture, (int)printed.size());
	}
	EXPECT_EQ(got.polygons, want.polygons);
	EXPECT_EQ(got.corners, want.corners);
	for (int k = 0; k < 3; k++) {
		// The tolerance scales with the model's extent on that axis but is never below 1e-5. An
		// extent of 200 gives 0.002; an extent of 0.5 gives 1e-5.
		float tolerance = 1e-5f * std::max(1.0f, want.hi[k] - want.lo[k]);
		EXPECT_NEAR(got.lo[k], want.lo[k], tolerance) << "axis " << k;
		EXPECT_NEAR(got.hi[k], want.hi[k], tolerance) << "axis " << k;
	}
}

// The name lambda makes each instance read models/real.matches_assimps_reading/obj and so on.
INSTANTIATE_TEST_SUITE_P(
        models, real,
        testing::Values(real_model{"obj", "OBJ/spider.obj", 4},
                        real_model{"gltf", "glTF2/BoxTextured-glTF/BoxTextured.gltf", 1},
                        real_model{"glb", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", 1},
                        real_model{"fbx", "FBX/embedded_ascii/box.FBX", 1},
                        real_model{"collada", "Collada/duck.dae", 1},
                        real_model{"max3ds", "3DS/cube_with_diffuse_texture.3DS", 1},
                        real_model{"ply", "PLY/Wuson.ply", 0},
                        real_model{"x", "X/test.x", 1},
                        real_model{"lightwave", "LWO/LWO2/boxuv.lwo", 1},
                        real_model{"stl", "STL/Spider_ascii.stl", 0},
                        real_model{"glb_nodes", "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 0},
                        real_model{"blender", "BLEND/CubeHierarchy_248.blend", 0}),
        [](const testing::TestParamInfo<real_model> &i) { return std::string(i.param.name); });

} // namespace
