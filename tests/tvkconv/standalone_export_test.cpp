// Exported models stand on their own: they name their textures from their
// own folder, whatever folder tvkconv ran in and however the texture was
// given, never by an absolute path of this machine; a GLB holds its images.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"
#include "tvk_writer.h"

namespace {

// duck.tvk, a triangle textured 0 and one textured 1, and its texture
// duckCM.tga beside it.
void write_duck(const scratch_dir &dir)
{
	tvk_writer w;
	uint32_t c = tvk_add_coords(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}, {1, {0, 0, 1}, {1, 0}},
	                                  {2, {0, 0, 1}, {0, 1}}});
	uint32_t second = tvk_add_bead(w, 4, tvk_add_polygon(w, 1, {0, 68, 136}));
	uint32_t first = tvk_add_bead(w, 4, tvk_add_polygon(w, 0, {0, 68, 136}), 0, second);
	tvk_set_model_header(w, 3, 3, first, v, c, 4);
	ASSERT_TRUE(tvk_write_file(w, dir / "duck.tvk"));
	dir.write("duckCM.tga", "the duck's image");
	ASSERT_EQ(mkdir((dir / "back").c_str(), 0777), 0);
}

struct reference_case {
	const char *out;        // written in back/
	const char *names_it;   // the file of it that names the texture
	const char *reference;  // how it names it
};

// Given from the current folder or by its absolute path, the texture is
// named as it is seen from back/; a missing one is untextured, with a note.
TEST(standalone_export, textures_are_named_from_the_output_folder)
{
	const reference_case cases[] = {
		{"duck.obj", "duck.mtl", "map_Kd ../duckCM.tga"},
		{"duck.dae", "duck.dae", "<init_from>../duckCM.tga</init_from>"},
		{"duck.gltf", "duck.gltf", "\"uri\": \"../duckCM.tga\""},
		{"duck.x", "duck.x", "TextureFilename { \"../duckCM.tga\"; }"},
	};
	scratch_dir dir;
	write_duck(dir);
	for (const reference_case &c : cases) {
		for (const std::string &texture : {std::string("duckCM.tga"), dir / "duckCM.tga"}) {
			SCOPED_TRACE(std::string(c.out) + " " + texture);
			run_result r = run_tvkconv({"duck.tvk", std::string("back/") + c.out, texture,
			                            "gone.tga"},
			                           dir.path);
			ASSERT_EQ(r.status, 0) << r.err;
			EXPECT_EQ(r.err, "tvkconv: duck.tvk: texture gone.tga not found; its polygons are "
			                 "untextured\n");
			std::string text = read_file(dir / "back/" + c.names_it);
			EXPECT_NE(text.find(c.reference), std::string::npos) << text;
			EXPECT_EQ(text.find(dir.path), std::string::npos) << text;
			EXPECT_EQ(text.find("gone.tga"), std::string::npos) << text;
		}
	}
}

// Through a link to a folder elsewhere, ".." climbs from where the link
// leads, so the path is made from the folders' real paths.
TEST(standalone_export, output_folder_reached_through_a_link)
{
	scratch_dir dir;
	write_duck(dir);
	ASSERT_EQ(mkdir((dir / "real").c_str(), 0777), 0);
	ASSERT_EQ(mkdir((dir / "real/deep").c_str(), 0777), 0);
	ASSERT_EQ(symlink("real/deep", (dir / "linked").c_str()), 0);
	run_result r = run_tvkconv({"duck.tvk", "linked/duck.obj", "duckCM.tga"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	std::string mtl = read_file(dir / "linked/duck.mtl");
	EXPECT_NE(mtl.find("map_Kd ../../duckCM.tga\n"), std::string::npos) << mtl;
	EXPECT_EQ(read_file(dir / "linked/../../duckCM.tga"), "the duck's image");
}

// The GLB holds the image itself, and gives it back when read again, by
// assimp and by tvkconv.
TEST(standalone_export, glb_holds_its_images)
{
	scratch_dir dir;
	write_duck(dir);
	run_result r = run_tvkconv({"duck.tvk", "back/duck.glb", dir / "duckCM.tga"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(dir.names(), (std::vector<std::string>{"back", "duck.tvk", "duckCM.tga"}));
	EXPECT_EQ(list_dir(dir / "back"), std::vector<std::string>{"duck.glb"});
	std::string glb = read_file(dir / "back/duck.glb");
	EXPECT_EQ(glb.find(dir.path), std::string::npos);

	Assimp::Importer importer;
	const aiScene *s = importer.ReadFile(dir / "back/duck.glb", 0);
	ASSERT_NE(s, nullptr) << importer.GetErrorString();
	ASSERT_EQ(s->mNumTextures, 1u);
	const aiTexture *t = s->mTextures[0];
	EXPECT_EQ(std::string(reinterpret_cast<const char *>(t->pcData), t->mWidth),
	          "the duck's image");

	r = run_tvkconv({"back/duck.glb", "again.tvk"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "again-0.tga\n");
	EXPECT_EQ(read_file(dir / "again-0.tga"), "the duck's image");
}

} // namespace
