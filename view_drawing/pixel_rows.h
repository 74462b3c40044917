// Pixel rows of a surface as OpenGL wants them for an upload.
#ifndef PIXEL_ROWS_H
#define PIXEL_ROWS_H

#include <vector>

#include <SDL.h>

// The surface's pixels with no padding between rows: the surface's own
// buffer when its pitch is exactly width * bytes_per_pixel, otherwise a
// packed copy made in buffer.
const void *packed_pixel_rows(const SDL_Surface *surface, int bytes_per_pixel,
                              std::vector<unsigned char> &buffer);

#endif
