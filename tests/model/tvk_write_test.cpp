// The writer's default radius: twice the farthest coordinate's distance
// from the origin, and at least that distance plus 2. Coordinates that are
// not finite cannot be drawn and are left out, as the viewer leaves them out,
// so they never make the header's radius infinite.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tvk_write.h"

namespace {

const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

TEST(tvk_write, view_radius_leaves_out_coordinates_that_are_not_finite)
{
	struct case_ {
		const char *what;
		std::vector<tvk_coord> coords;
		float want;
	};
	const case_ cases[] = {
		{"no coordinates", {}, 2.0f},
		{"small model: distance plus 2", {{0.5f, 0, 0}}, 2.5f},
		{"farthest at 5", {{1, 2, 2}, {3, 4, 0}}, 10.0f},
		{"infinite coordinate left out", {{inf, 0, 0}, {3, 4, 0}}, 10.0f},
		{"negative infinity left out", {{0, -inf, 0}, {3, 4, 0}}, 10.0f},
		{"NaN left out", {{0, nan, 1}, {3, 4, 0}}, 10.0f},
	};
	for (const case_ &c : cases) {
		tvk_mesh mesh;
		mesh.coords = c.coords;
		EXPECT_EQ(tvk_mesh_view_radius(mesh), c.want) << c.what;
	}
}

} // namespace
