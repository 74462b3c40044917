// OpenFlight files written by OpenSceneGraph's osgconv from scenes described
// here in its text format: files no one on this project wrote, with the
// records and lengths that writer chooses (longer headers, level-of-detail
// and external reference records longer than their structures, long ID
// records of odd length, switches).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "e2e_support.h"

namespace {

bool have_osgconv()
{
	return std::string(OSGCONV_PATH) != "";
}

// A 2 by 2 uncompressed SGI image: osgconv only keeps a texture whose image
// it could load.
void write_sgi_image(const std::string &path)
{
	std::string h(512, '\0');
	auto put16 = [&h](size_t at, unsigned v) {
		h[at] = (char)(v >> 8);
		h[at + 1] = (char)v;
	};
	put16(0, 474); // magic
	h[2] = 0;      // verbatim storage
	h[3] = 1;      // one byte per channel
	put16(4, 3);   // dimensions
	put16(6, 2);   // width
	put16(8, 2);   // height
	put16(10, 3);  // channels
	h[19] = (char)255; // largest pixel value
	write_file(path, h + std::string(12, '\x7f'));
}

std::string geode(const std::string &texture, const std::string &name)
{
	return "  Geode {\n"
	       "    name \"" + name + "\"\n"
	       "    StateSet {\n"
	       "      textureUnit 0 {\n"
	       "        GL_TEXTURE_2D ON\n"
	       "        Texture2D {\n"
	       "          file \"" + texture + "\"\n"
	       "        }\n"
	       "      }\n"
	       "    }\n"
	       "    Geometry {\n"
	       "      PrimitiveSets 1 {\n"
	       "        DrawArrays TRIANGLES 0 3\n"
	       "      }\n"
	       "      VertexArray Vec3Array 3 {\n"
	       "        0 0 0\n"
	       "        1 0 0\n"
	       "        0 1 0\n"
	       "      }\n"
	       "      TexCoordArray 0 Vec2Array 3 {\n"
	       "        0 0\n"
	       "        1 0\n"
	       "        0 1\n"
	       "      }\n"
	       "    }\n"
	       "  }\n";
}

// A group of textured geodes, the last two under a switch.
std::string level_scene(const std::vector<std::string> &textures)
{
	std::string s = "Group {\n";
	size_t plain = textures.size() > 2 ? textures.size() - 2 : textures.size();
	for (size_t i = 0; i < plain; i++)
		s += geode(textures[i], "a_rather_long_node_name_for_a_long_id_" + std::to_string(i));
	if (plain < textures.size()) {
		s += "  Switch {\n    NewChildDefaultValue TRUE\n";
		for (size_t i = plain; i < textures.size(); i++)
			s += geode(textures[i], "switched" + std::to_string(i));
		s += "  }\n";
	}
	return s + "}\n";
}

// A level-of-detail node whose children are external files that osgconv
// must not load, so they stay external references.
std::string master_scene(const std::vector<std::string> &references)
{
	std::string s = "Group {\n  LOD {\n    Center 0 0 0\n    Radius 10\n"
	                "    RangeMode DISTANCE_FROM_EYE_POINT\n    RangeList " +
	                std::to_string(references.size()) + " {\n";
	for (size_t i = 0; i < references.size(); i++)
		s += "      " + std::to_string(i * 100) + " " + std::to_string((i + 1) * 100) + "\n";
	s += "    }\n";
	for (const std::string &ref : references)
		s += "    ProxyNode {\n      ExtRefMode NO_AUTOMATIC_LOADING\n"
		     "      FileNameList 1 {\n        \"" + ref + "\"\n      }\n    }\n";
	return s + "  }\n}\n";
}

struct osg_scenes {
	scratch_dir dir;
	std::vector<std::string> options;

	explicit osg_scenes(std::vector<std::string> osgconv_options) : options(osgconv_options)
	{
		for (const char *folder : {"maps", "decals", "skins"})
			mkdir((dir / folder).c_str(), 0755);
		for (const char *image : {"maps/hull.rgb", "maps/Track.rgb", "decals/hull.rgb",
		                          "skins/camo.rgb", "maps/jeep.rgb", "maps/master_only.rgb",
		                          "maps/a_texture_name_well_over_31_chars.rgb"})
			write_sgi_image(dir / image);
	}

	void convert(const std::string &scene, const std::string &flt)
	{
		write_file(dir / (flt + ".osg"), scene);
		std::vector<std::string> args = options;
		args.push_back(flt + ".osg");
		args.push_back(flt);
		run_options opts;
		opts.dir = dir.path;
		run_result r = run_program(OSGCONV_PATH, args, opts);
		ASSERT_EQ(r.status, 0) << r.out << r.err;
		ASSERT_TRUE(file_exists(dir / flt)) << r.out << r.err;
	}
};

const std::vector<std::string> hi_textures = {"maps/hull.rgb", "maps/Track.rgb",
                                              "skins/camo.rgb", "maps/hull.rgb"};
const std::vector<std::string> mid_textures = {"decals/hull.rgb", "skins/camo.rgb",
                                               "maps/a_texture_name_well_over_31_chars.rgb"};
const std::vector<std::string> lo_textures = {"maps/Track.rgb"};

class osgconv_files : public ::testing::TestWithParam<std::vector<std::string>> {
  protected:
	void SetUp() override
	{
		if (!have_osgconv())
			GTEST_SKIP() << "osgconv not installed";
	}
};

TEST_P(osgconv_files, single_file_lists_the_textures_the_file_uses)
{
	osg_scenes s(GetParam());
	s.convert(level_scene(hi_textures), "tank_hi.flt");
	ASSERT_FALSE(HasFatalFailure());
	run_result r = run_sarnic(s.dir.path, {"tank_hi.flt", "-s"});
	EXPECT_EQ(r.out, banner + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(s.dir / "texture.lst"),
	          texture_list_bytes(3, {{0, "hull.rgb"}, {1, "Track.rgb"}, {2, "camo.rgb"}}));
}

TEST_P(osgconv_files, list_mode_follows_levels_to_their_files)
{
	osg_scenes s(GetParam());
	s.convert(level_scene(hi_textures), "tank_hi.flt");
	s.convert(level_scene(mid_textures), "tank_mid.flt");
	s.convert(level_scene(lo_textures), "tank_lo.flt");
	// References through folders: the levels are looked up by base name.
	s.convert(master_scene({"levels/tank_hi.flt", "tank_mid.flt", "/elsewhere/tank_lo.flt"}),
	          "tank.FLT");
	// jeep's master has no level of detail, so jeep.flt itself is scanned
	// and the master's own texture stays out.
	s.convert(level_scene({"maps/master_only.rgb"}), "jeep.FLT");
	s.convert(level_scene({"maps/jeep.rgb", "skins/camo.rgb"}), "jeep.flt");
	ASSERT_FALSE(HasFatalFailure());
	write_file(s.dir / "models.lst", "1 tank.flt Tank from osgconv\r\n2 jeep.flt\r\n");

	run_result r = run_sarnic(s.dir.path, {"models.lst", "-oosg.lst"});
	EXPECT_EQ(r.out, banner + processing_file("tank.FLT") +
	                     processing_lod(0, "tank_hi.flt") + processing_lod(1, "tank_mid.flt") +
	                     processing_lod(2, "tank_lo.flt") + processing_file("jeep.FLT") + done);
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(s.dir / "osg.lst"),
	          texture_list_bytes(5, {{0, "hull.rgb"},
	                           {1, "Track.rgb"},
	                           {2, "camo.rgb"},
	                           {3, "a_texture_name_well_over_31_chars.rgb"},
	                           {4, "jeep.rgb"}}));

	// Read back in insert mode, nothing new: the same bytes.
	const std::string first = read_file(s.dir / "osg.lst");
	r = run_sarnic(s.dir.path, {"models.lst", "-i", "-oosg.lst"});
	EXPECT_EQ(r.status, 0);
	EXPECT_EQ(read_file(s.dir / "osg.lst"), first);
}

// The writer's default revision, and an older one it offers.
INSTANTIATE_TEST_SUITE_P(revisions, osgconv_files,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"-O", "version=15.7"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>> &info) {
	                         return info.param.empty() ? std::string("default")
	                                                   : std::string("v15_7");
                         });

} // namespace
