// Out of tvk the exported scene stays within a small multiple of the model:
// a polygon of a million corners (4 MB of tvk) must not take hundreds of
// megabytes, and formats whose files cannot hold the model are refused.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "conv_support.h"
#include "peak_memory.h"
#include "scratch_dir.h"
#include "tvk_writer.h"


namespace {

// One triangle, and one polygon of `corners` corners over the same three
// vertices: the fan that multiplies a few bytes of file into many triangles.
void write_models(const scratch_dir &dir, uint32_t corners)
{
	tvk_writer w;
	uint32_t c = tvk_add_coords(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}, {1, {0, 0, 1}, {1, 0}},
	                                  {2, {0, 0, 1}, {0, 1}}});
	tvk_writer fan = w;
	tvk_set_model_header(w, 3, 3, tvk_add_bead(w, 4, tvk_add_polygon(w, 0, {0, 68, 136})), v, c,
	                     4);
	ASSERT_TRUE(tvk_write_file(w, dir / "tri.tvk"));
	std::vector<uint32_t> refs(corners);
	for (uint32_t k = 0; k < corners; k++)
		refs[k] = k % 3 * 68;
	tvk_set_model_header(fan, 3, 3, tvk_add_bead(fan, 4, tvk_add_polygon(fan, 0, refs)), v, c,
	                     4);
	ASSERT_TRUE(tvk_write_file(fan, dir / "fan.tvk"));
}


// The export's stated bound: 12 times the tvk model's bytes and 64 MiB,
// held here against the whole process above a one-triangle export.
constexpr long bound_multiple = 12;
constexpr long bound_allowance_kb = 64 << 10;

// A million corners are refused; 92,000 are as many as the allowance
// admits, so they are written and show that the estimate is not short.
TEST(export_bound, a_huge_fan_ends_within_the_bound)
{
	for (uint32_t corners : {1000000u, 92000u}) {
		scratch_dir dir;
		write_models(dir, corners);
		for (const char *out : {"out.stl", "out.glb"}) {
			SCOPED_TRACE(std::to_string(corners) + " corners to " + out);
			bool refused = corners == 1000000;
			if (refused)
				dir.write(out, "an older model");
			std::vector<std::string> before = dir.names();
			run_result r = run_tvkconv({"fan.tvk", out}, dir.path);
			EXPECT_EQ(r.status, refused ? 1 : 0) << r.err;
			if (refused) {
				// One line, and the older OUT as it was with nothing beside it.
				std::string line = std::string("tvkconv: ") + out + ": the export would take ";
				EXPECT_EQ(r.err.substr(0, line.size()), line);
				EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
				EXPECT_EQ(read_file(dir / out), "an older model");
				EXPECT_EQ(dir.names(), before);
			}
			if (!measure_memory)
				continue;
			long file_kb = (long)read_bytes(dir / "fan.tvk").size() / 1024;
			child_end base = run_tvkconv_measured(dir.path, {"tri.tvk", std::string("base-") + out});
			child_end fan = run_tvkconv_measured(dir.path, {"fan.tvk", out});
			EXPECT_LE(fan.peak_kb - base.peak_kb,
			          bound_multiple * file_kb + bound_allowance_kb)
			        << "peak " << fan.peak_kb << " KiB against " << base.peak_kb
			        << " KiB for one triangle, file " << file_kb << " KiB";
		}
	}
}

// A fan just small enough for the bound is written whole, read back by the
// loader's own rules: every triangle of the fan is there.
TEST(export_bound, a_fan_within_the_bound_is_written_whole)
{
	scratch_dir dir;
	write_models(dir, 20000);
	run_result r = run_tvkconv({"fan.tvk", "out.obj"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	run_result back = run_tvkconv({"out.obj", "back.tvk"}, dir.path);
	ASSERT_EQ(back.status, 0) << back.err;
	EXPECT_EQ(tvk_polygons(dir / "back.tvk").size(), 1u);
	ASSERT_EQ(run_tvkconv({"fan.tvk", "out.stl"}, dir.path).status, 0);
	ASSERT_EQ(run_tvkconv({"out.stl", "back.tvk"}, dir.path).status, 0);
	EXPECT_EQ(tvk_polygons(dir / "back.tvk").size(), 20000u - 2);
}

// Formats whose files assimp writes but nothing here reads back as the
// model: 3MF comes out with an empty build, FBX unreadable.
TEST(export_bound, formats_that_cannot_hold_the_model_are_refused)
{
	for (const char *out : {"out.3mf", "out.fbx"}) {
		SCOPED_TRACE(out);
		scratch_dir dir;
		write_models(dir, 5);
		std::vector<std::string> before = dir.names();
		run_result r = run_tvkconv({"tri.tvk", out}, dir.path);
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.err, std::string("tvkconv: ") + out +
		                         ": no format is written for this file name's extension\n");
		EXPECT_EQ(dir.names(), before);
	}
}

} // namespace
