// Into tvk: the node tree becomes the bead tree with transforms baked in,
// each position and vertex is kept once, and textures are found the way
// models name them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"
#include "tvk_read.h"

namespace {

// One quad used by three nodes: a moved by x + 10, b inside a and moved by
// y + 5 more, c beside a and turned a quarter about z.
const char *nodes_dae = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
 <asset><up_axis>Y_UP</up_axis></asset>
 <library_geometries><geometry id="quad"><mesh>
  <source id="p"><float_array id="pa" count="12">0 0 0 1 0 0 1 1 0 0 1 0</float_array>
   <technique_common><accessor source="#pa" count="4" stride="3">
    <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
   </accessor></technique_common></source>
  <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
  <polylist count="1"><input semantic="VERTEX" source="#v" offset="0"/>
   <vcount>4</vcount><p>0 1 2 3</p></polylist>
 </mesh></geometry></library_geometries>
 <library_visual_scenes><visual_scene id="s">
  <node id="a"><translate>10 0 0</translate><instance_geometry url="#quad"/>
   <node id="b"><translate>0 5 0</translate><instance_geometry url="#quad"/></node>
  </node>
  <node id="c"><rotate>0 0 1 90</rotate><instance_geometry url="#quad"/></node>
 </visual_scene></library_visual_scenes>
 <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

TEST(into_tvk, nodes_become_group_beads_with_their_polygons_below)
{
	scratch_dir dir;
	dir.write("nodes.dae", nodes_dae);
	run_result r = run_tvkconv({"nodes.dae", "nodes.tvk"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "");

	tvk_model *m = tvk_read((dir / "nodes.tvk").c_str());
	ASSERT_NE(m, nullptr) << tvk_read_failure();
	// root -> a -> a's quad -> b -> b's quad; a's second link -> c -> c's quad.
	const tvk_bead *root = m->root, *a = root->child1;
	ASSERT_NE(a, nullptr);
	const tvk_bead *qa = a->child1, *c = a->child2;
	ASSERT_TRUE(qa && c && qa->child2 && qa->child2->child1 && c->child1);
	const tvk_bead *b = qa->child2, *qb = b->child1, *qc = c->child1;
	for (const tvk_bead *g : {root, a, b, c}) {
		EXPECT_NE(g->type, TVK_BEAD_POLYGON);
		EXPECT_EQ(g->polygon, nullptr);
	}
	EXPECT_EQ(root->child2, nullptr);
	EXPECT_EQ(b->child2, nullptr);
	for (const tvk_bead *q : {qa, qb, qc}) {
		ASSERT_NE(q->polygon, nullptr);
		EXPECT_EQ(q->polygon->count, 4u);
		EXPECT_EQ(q->polygon->texture, TVK_NO_TEXTURE);
		EXPECT_EQ(q->child1, nullptr);
	}
	EXPECT_EQ(qb->child2, nullptr);
	EXPECT_EQ(qc->child2, nullptr);
	tvk_free(m);

	// The quads in drawing order, moved and turned; the generated normals
	// follow the turn.
	std::vector<polygon> got = tvk_polygons(dir / "nodes.tvk");
	ASSERT_EQ(got.size(), 3u);
	auto at = [&](size_t p, size_t k) {
		const corner &c = got[p].corners[k];
		return std::vector<float>(c.begin(), c.begin() + 6);
	};
	EXPECT_EQ(at(0, 0), (std::vector<float>{10, 0, 0, 0, 0, 1}));
	EXPECT_EQ(at(0, 2), (std::vector<float>{11, 1, 0, 0, 0, 1}));
	EXPECT_EQ(at(1, 0), (std::vector<float>{10, 5, 0, 0, 0, 1}));
	EXPECT_EQ(at(1, 2), (std::vector<float>{11, 6, 0, 0, 0, 1}));
	std::vector<float> c1 = at(2, 1);   // (1, 0, 0) turned to (0, 1, 0)
	EXPECT_NEAR(c1[0], 0, 1e-6);
	EXPECT_NEAR(c1[1], 1, 1e-6);
	EXPECT_NEAR(c1[5], 1, 1e-6);

}

// Textures named the ways real models name them; numbers follow first use
// by polygons, one per image file, and a missing one is untextured.
TEST(into_tvk, textures_are_found_and_numbered_by_first_use)
{
	scratch_dir dir;
	ASSERT_EQ(mkdir((dir / "model").c_str(), 0777), 0);
	ASSERT_EQ(mkdir((dir / "model/Maps").c_str(), 0777), 0);
	dir.write("model/Maps/Stone.PNG", "");
	dir.write("model/wood.png", "");
	dir.write("model/in.mtl",
	          "newmtl stone\nmap_Kd .\\maps\\stone.png\n"        // separators and case
	          "newmtl wood\nmap_Kd D:\\work\\assets\\wood.png\n"  // another machine's path
	          "newmtl wood_again\nmap_Kd wood.png\n"              // the same file again
	          "newmtl gone\nmap_Kd missing.png\n"
	          "newmtl plain\nKd 1 0 0\n");
	std::string faces;
	for (const char *material : {"wood", "plain", "stone", "gone", "wood_again", "stone"})
		faces += std::string("usemtl ") + material + "\nf 1 2 3\n";
	dir.write("model/in.obj", "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n" + faces +
	                                  "p 1\nl 1 2\n");

	run_result r = run_tvkconv({"model/in.obj", "out/in.tvk"}, dir.path);
	ASSERT_EQ(r.status, 1) << "out/ does not exist yet";
	ASSERT_EQ(mkdir((dir / "out").c_str(), 0777), 0);
	r = run_tvkconv({"model/in.obj", "out/in.tvk"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "model/wood.png\nmodel/Maps/Stone.PNG\n");
	EXPECT_EQ(r.err, "tvkconv: model/in.obj: texture missing.png not found; its polygons are "
	                 "untextured\n"
	                 "tvkconv: model/in.obj: 2 points and lines left out\n");
	std::vector<int> textures;
	for (const polygon &p : tvk_polygons(dir / "out/in.tvk"))
		textures.push_back(p.texture);
	EXPECT_EQ(textures, (std::vector<int>{0, -1, 1, -1, 0, 1}));

	// Six faces on the same three corners with the same generated normal:
	// three coordinates and three vertices.
	tvk_model *m = tvk_read((dir / "out/in.tvk").c_str());
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->num_coords, 3u);
	EXPECT_EQ(m->num_vertices, 3u);
	tvk_free(m);
}

// Embedded images are written beside OUT and printed like the others.
TEST(into_tvk, embedded_textures_are_written_beside_the_output)
{
	const char *glb = "/usr/share/assimp/models/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
	scratch_dir dir;
	run_result r = run_tvkconv({glb, dir / "box.tvk"});
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, dir / "box-0.png\n");
	std::string png = read_file(dir / "box-0.png");
	EXPECT_EQ(png.substr(0, 4), "\x89PNG");
	EXPECT_EQ(dir.names(), (std::vector<std::string>{"box-0.png", "box.tvk"}));
}

} // namespace
