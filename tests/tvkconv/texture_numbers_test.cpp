// Texture numbers from a texture list: into tvk each texture takes its
// name's identifier; out of tvk each number takes the file of the list's
// entry with that identifier, from the folder given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"
#include "texture_list_bytes.h"
#include "tvk_writer.h"

namespace {

std::vector<int> textures_of(const std::string &tvk)
{
	std::vector<int> textures;
	for (const polygon &p : tvk_polygons(tvk))
		textures.push_back(p.texture);
	return textures;
}

// Names are compared as the list's writer compares them: the base name,
// its first 31 characters, case and all; a name listed twice has the first
// entry's identifier. No image file is needed, and none is listed.
TEST(texture_numbers, into_tvk_by_the_names_in_the_list)
{
	scratch_dir dir;
	dir.write("tex.lst", texture_list_bytes(10, {{3, "wall.rgb"},
	                                             {7, "roof.rgb"},
	                                             {5, "wall.rgb"},
	                                             {9, "a_name_of_more_than_thirty-one_characters.rgb"}}));
	dir.write("roof.rgb", "");
	dir.write("in.mtl", "newmtl wall\nmap_Kd maps/wall.rgb\n"
	                    "newmtl roof\nmap_Kd roof.rgb\n"
	                    "newmtl long\nmap_Kd x/a_name_of_more_than_thirty-one_characters.png\n"
	                    "newmtl upper\nmap_Kd WALL.rgb\n"
	                    "newmtl plain\nKd 1 0 0\n");
	std::string faces;
	for (const char *material : {"wall", "plain", "roof", "long", "upper", "wall"})
		faces += std::string("usemtl ") + material + "\nf 1 2 3\n";
	dir.write("in.obj", "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n" + faces);

	run_result r = run_tvkconv({"-l", "tex.lst", "in.obj", "out.tvk"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "tvkconv: in.obj: texture WALL.rgb is not in tex.lst; its polygons are "
	                 "untextured\n");
	EXPECT_EQ(textures_of(dir / "out.tvk"), (std::vector<int>{3, -1, 7, 9, -1, 3}));
}

// A model numbered by the list, out to OBJ with the list's images: found
// in any case, refused when several match, or missing, or not listed.
TEST(texture_numbers, out_of_tvk_with_the_files_of_the_list)
{
	scratch_dir dir;
	ASSERT_EQ(mkdir((dir / "tex").c_str(), 0777), 0);
	ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
	for (const char *name : {"tex/wall.rgb", "tex/other.rgb", "tex/roof.RGB", "tex/tile.rgb",
	                         "tex/TILE.rgb", "secret.rgb"})
		dir.write(name, "");
	dir.write("tex.lst", texture_list_bytes(8, {{3, "wall.rgb"},
	                                            {7, "Roof.rgb"},
	                                            {4, "gone.rgb"},
	                                            {5, "Tile.rgb"},
	                                            {6, "../secret.rgb"},
	                                            {3, "other.rgb"}}));
	tvk_writer w;
	uint32_t c = tvk_add_coords(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}, {1, {0, 0, 1}, {1, 0}},
	                                  {2, {0, 0, 1}, {0, 1}}});
	uint32_t next = 0;
	for (int32_t t : {-1, 9, 6, 5, 4, 7, 3})
		next = tvk_add_bead(w, 4, tvk_add_polygon(w, t, {0, 68, 136}), 0, next);
	tvk_set_model_header(w, 3, 3, next, v, c, 4);
	ASSERT_TRUE(tvk_write_file(w, dir / "in.tvk"));

	run_result r = run_tvkconv({"-l", "tex.lst", "-p", "tex", "in.tvk", "out/m.obj"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "");
	const std::string untextured = "; its polygons are untextured\n";
	EXPECT_EQ(r.err,
	          "tvkconv: in.tvk: texture 4 (gone.rgb) not found in tex" + untextured +
	          "tvkconv: in.tvk: texture 5 (Tile.rgb) matches several files in any case "
	          "(tex/TILE.rgb, tex/tile.rgb)" + untextured +
	          "tvkconv: in.tvk: texture 6 (../secret.rgb) is no file name" + untextured +
	          "tvkconv: in.tvk: texture 9 is not in tex.lst" + untextured);
	std::vector<std::string> maps;
	for (const std::string &line : lines_of(read_file(dir / "out/m.mtl")))
		if (line.rfind("newmtl", 0) == 0 || line.rfind("map_Kd", 0) == 0)
			maps.push_back(line);
	EXPECT_EQ(maps, (std::vector<std::string>{"newmtl texture 3", "map_Kd ../tex/wall.rgb",
	                                          "newmtl texture 7", "map_Kd ../tex/roof.RGB",
	                                          "newmtl untextured"}));
}

} // namespace
