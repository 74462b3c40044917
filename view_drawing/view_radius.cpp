// The radius the view is built on. The file's radius sets the far plane at
// four radii and the eye one radius from the origin; 0, a negative radius,
// infinity or NaN would give a far plane of 0, behind the eye or NaN, and a
// blank window. For those the smallest sphere about the origin that holds
// the model's coordinates takes its place. A positive finite radius is kept
// exactly, so every well-formed file draws as it always has.
#include <cmath>

#include "view_drawing.h"
#include "tvk_radius.h"

float view_radius(const tvk_model &model)
{
	if (std::isfinite(model.radius) && model.radius > 0.0f)
		return model.radius;
	float r = tvk_bounding_radius(model.coords, model.num_coords);
	// A model with every coordinate at the origin, or none: any radius shows
	// it, and 1 puts the origin on the near plane as a radius of 1 would.
	return r > 0.0f ? r : 1.0f;
}
