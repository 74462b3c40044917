/*
 * Measures a model's bounding radius and widens it into a view radius, both clamped to FLT_MAX.
 */
#include "tvk_radius.h"

#include <cfloat>
#include <cmath>

float tvk_bounding_radius(const tvk_coord *coords, size_t count)
{
	// Squares in double: no float coordinate can overflow them.
	double widest = 0.0;
	for (size_t i = 0; i < count; i++) {
		const tvk_coord &c = coords[i];
		double d = (double)c.x * c.x + (double)c.y * c.y + (double)c.z * c.z;
		if (std::isfinite(d) && d > widest)
			widest = d;
	}
	double r = std::sqrt(widest);
	return r > FLT_MAX ? FLT_MAX : (float)r;
}

float tvk_framing_radius(float bounding_radius)
{
	constexpr double margin = 1.05;
	double b = bounding_radius;
	// For b = 10, max(14.14, 11) times 1.05 gives 14.85; below b = 1/(sqrt 2 - 1), about 2.41, the
	// near-plane term b + 1 is the larger.
	double r = margin * std::fmax(std::sqrt(2.0) * b, b + 1);
	return r > FLT_MAX ? FLT_MAX : (float)r;
}
