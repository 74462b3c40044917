// Texture files named in another case: an exact name is taken as it is, one
// file matching in any case is taken in its stead, and a name that matches
// several is refused with a note that names them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"

namespace {

TEST(texture_lookup, any_case_takes_one_match_and_refuses_several)
{
	scratch_dir dir;
	ASSERT_EQ(mkdir((dir / "model").c_str(), 0777), 0);
	ASSERT_EQ(mkdir((dir / "model/Maps").c_str(), 0777), 0);
	for (const char *name : {"model/Maps/Wall.PNG", "model/tile.png", "model/TILE.png",
	                         "model/exact.png", "model/EXACT.png"})
		dir.write(name, "");
	dir.write("model/in.mtl", "newmtl wall\nmap_Kd maps/wall.png\n"
	                          "newmtl tile\nmap_Kd Tile.png\n"
	                          "newmtl exact\nmap_Kd exact.png\n");
	dir.write("model/in.obj", "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
	                          "usemtl wall\nf 1 2 3\nusemtl tile\nf 1 2 3\nusemtl exact\nf 1 2 3\n");

	run_result r = run_tvkconv({"model/in.obj", "in.tvk"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "model/Maps/Wall.PNG\nmodel/exact.png\n");
	EXPECT_EQ(r.err, "tvkconv: model/in.obj: texture Tile.png matches several files in any "
	                 "case (model/TILE.png, model/tile.png); its polygons are untextured\n");
	std::vector<int> textures;
	for (const polygon &p : tvk_polygons(dir / "in.tvk"))
		textures.push_back(p.texture);
	EXPECT_EQ(textures, (std::vector<int>{0, -1, 1}));
}

} // namespace
