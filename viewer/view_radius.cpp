// The radius the view is built on. The file's radius sets the far plane at
// four radii and the eye one radius from the origin; 0, a negative radius,
// infinity or NaN would give a far plane of 0, behind the eye or NaN, and a
// blank window. For those the smallest sphere about the origin that holds
// the model's coordinates takes its place. A positive finite radius is kept
// exactly, so every well-formed file draws as it always has.
#include <cfloat>
#include <cmath>

#include "gyrel.h"

float view_radius(const tvk_model &model)
{
	if (std::isfinite(model.radius) && model.radius > 0.0f)
		return model.radius;
	// Squares in double: no float coordinate can overflow them. Coordinates
	// that are not finite cannot be drawn anyway and do not count.
	double widest = 0.0;
	for (uint32_t i = 0; i < model.num_coords; i++) {
		const tvk_coord &c = model.coords[i];
		double d = (double)c.x * c.x + (double)c.y * c.y + (double)c.z * c.z;
		if (std::isfinite(d) && d > widest)
			widest = d;
	}
	double r = std::sqrt(widest);
	if (r > FLT_MAX)
		return FLT_MAX;
	// A model with every coordinate at the origin, or none: any radius shows
	// it, and 1 puts the origin on the near plane as a radius of 1 would.
	if ((float)r <= 0.0f)
		return 1.0f;
	return (float)r;
}
