// Into tvk, -c moves a model's box centre to the origin and says by how
// much; a model reaching beyond what gyrel shows, converted without -c,
// gets a note. The radius frames the model where it ends up.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "conv_support.h"
#include "scratch_dir.h"
#include "tvk_radius.h"
#include "tvk_read.h"

namespace {

// A triangle placed as a geocentric model would be, every value a float.
const char *far_obj = "v 12345678 20.5 -3\nv 12345680 21.5 -3\nv 12345678 22.5 -1\nf 1 2 3\n";
const tvk_coord far_coords[] = {{12345678, 20.5f, -3}, {12345680, 21.5f, -3}, {12345678, 22.5f, -1}};
const double far_offset[] = {-12345679, -21.5, 2};

struct loaded {
	std::vector<tvk_coord> coords;
	float radius = 0;
};

loaded load(const std::string &path)
{
	loaded l;
	tvk_model *m = tvk_read(path.c_str());
	EXPECT_NE(m, nullptr) << tvk_read_failure();
	if (m == nullptr)
		return l;
	l.coords.assign(m->coords, m->coords + m->num_coords);
	l.radius = m->radius;
	tvk_free(m);
	return l;
}

TEST(centre, moves_the_box_centre_to_the_origin_and_names_the_offset)
{
	scratch_dir dir;
	dir.write("far.obj", far_obj);
	run_result r = run_tvkconv({"-c", "far.obj", "far.tvk"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.err, "tvkconv: far.obj: centred on the origin: every position moved by "
	                 "(-12345679, -21.5, 2)\n");
	loaded l = load(dir / "far.tvk");
	ASSERT_EQ(l.coords.size(), 3u);
	for (size_t i = 0; i < 3; i++) {
		const tvk_coord &c = l.coords[i], &was = far_coords[i];
		EXPECT_EQ(c.x, (float)(was.x + far_offset[0])) << i;
		EXPECT_EQ(c.y, (float)(was.y + far_offset[1])) << i;
		EXPECT_EQ(c.z, (float)(was.z + far_offset[2])) << i;
		// Taking the offset off again gives back the placement exactly.
		EXPECT_EQ((float)(c.x - far_offset[0]), was.x) << i;
	}
	// The radius frames the centred model: about 1.5 from the origin, not
	// twelve million.
	EXPECT_FLOAT_EQ(l.radius, tvk_framing_radius(tvk_bounding_radius(l.coords.data(), 3)));
	EXPECT_LT(l.radius, 4.0f);
}

TEST(centre, a_radius_given_stays_as_given)
{
	scratch_dir dir;
	dir.write("far.obj", far_obj);
	run_result r = run_tvkconv({"-c", "-r", "7.5", "far.obj", "far.tvk"}, dir.path);
	ASSERT_EQ(r.status, 0) << r.err;
	loaded l = load(dir / "far.tvk");
	EXPECT_EQ(l.radius, 7.5f);
	ASSERT_EQ(l.coords.size(), 3u);
	EXPECT_EQ(l.coords[1].x, 1.0f);
}

// Without -c only a model beyond the limit hears of it; one just inside
// converts in silence.
TEST(centre, without_it_a_model_beyond_what_gyrel_shows_gets_a_note)
{
	scratch_dir dir;
	dir.write("far.obj", far_obj);
	dir.write("near.obj", "v 1e7 0 0\nv 0 1e7 0\nv 0 0 -1e7\nf 1 2 3\n");
	run_result far = run_tvkconv({"far.obj", "far.tvk"}, dir.path);
	ASSERT_EQ(far.status, 0) << far.err;
	EXPECT_EQ(far.err, "tvkconv: far.obj: a position lies 1.235e+07 from the origin, beyond the "
	                   "1e+07 that gyrel shows; -c centres the model\n");
	EXPECT_EQ(load(dir / "far.tvk").coords[1].x, 12345680.0f);
	run_result near = run_tvkconv({"near.obj", "near.tvk"}, dir.path);
	ASSERT_EQ(near.status, 0) << near.err;
	EXPECT_EQ(near.err, "");
}

} // namespace
