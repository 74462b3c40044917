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

#endif
