// The radius the view is built on: the file's own wherever it can give a
// projection, otherwise the smallest sphere about the origin holding the
// model's coordinates.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "gyrel.h"

namespace {

float radius_of(float file_radius, std::vector<tvk_coord> coords)
{
	tvk_model m{};
	m.radius = file_radius;
	m.num_coords = (uint32_t)coords.size();
	m.coords = coords.data();
	return view_radius(m);
}

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();
// The farthest of these lies at distance 13 (5, 12, 0 in the last one).
const std::vector<tvk_coord> box = {{1, 2, 2}, {-3, 0, 4}, {0, -5, -12}};

TEST(view_radius, positive_finite_radius_is_kept_exactly)
{
	for (float r : {50.0f, 1.0f, 0.5f, 1e-30f, std::numeric_limits<float>::denorm_min(),
	                FLT_MAX})
		EXPECT_EQ(radius_of(r, box), r) << r;
}

TEST(view_radius, unusable_radius_gives_the_sphere_holding_the_coordinates)
{
	for (float r : {0.0f, -0.0f, -20.0f, -inf, inf, nan, -nan})
		EXPECT_EQ(radius_of(r, box), 13.0f) << r;
}

TEST(view_radius, sphere_ignores_coordinates_that_cannot_be_drawn)
{
	struct case_ {
		const char *what;
		std::vector<tvk_coord> coords;
		float want;
	};
	const case_ cases[] = {
		{"no coordinates", {}, 1.0f},
		{"all at the origin", {{0, 0, 0}, {-0.0f, 0, 0}}, 1.0f},
		{"infinite and NaN coordinates left out", {{inf, 0, 0}, {3, 4, 0}, {0, nan, 1}}, 5.0f},
		{"squares beyond float range", {{FLT_MAX, FLT_MAX, 0}}, FLT_MAX},
		{"far beyond the file's radius", {{0, 0, -1e20f}}, 1e20f},
	};
	for (const case_ &c : cases)
		EXPECT_EQ(radius_of(0.0f, c.coords), c.want) << c.what;
}

} // namespace
