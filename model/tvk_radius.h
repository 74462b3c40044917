// The radius of the smallest sphere about the origin that holds a model's
// coordinates: the viewer falls back on it where a file's radius is
// unusable, and the writer derives its default radius from it.
#ifndef TVK_RADIUS_H
#define TVK_RADIUS_H

#include <cstddef>

#include "tvk_read.h"

// The farthest distance of a coordinate from the origin. Coordinates that
// are not finite cannot be drawn and are left out: an infinite radius would
// help nobody. 0 when no finite coordinate lies off the origin, FLT_MAX when
// the distance passes the float range.
float tvk_bounding_radius(const tvk_coord *coords, size_t count);

// The smallest view radius that keeps a model in view however it turns,
// given its bounding radius b, with a margin of 5 percent. The viewer puts
// the eye one view radius R from the origin, looking at it with a vertical
// field of 90 degrees (the 4:3 window's horizontal field is wider) and the
// near plane at 1, and turns the model about the origin. A sphere of
// radius b seen from R stays within the field while b <= R sin 45 degrees,
// that is R >= sqrt(2) b; its nearest point stays beyond the near plane
// while R >= b + 1. The far plane, at 4 R, is never the limit.
float tvk_framing_radius(float bounding_radius);

#endif
