#include "pixel_rows.h"

#include <cstddef>
#include <cstring>

const void *packed_pixel_rows(const SDL_Surface *surface, int bytes_per_pixel,
                              std::vector<unsigned char> &buffer)
{
	// SDL pads rows to four bytes, so a 3-byte-per-pixel image whose width
	// is not a multiple of 4 has longer rows than an alignment-1 upload
	// reads; handing those over as they are shears the image.
	const size_t row = (size_t)surface->w * (size_t)bytes_per_pixel;
	if ((size_t)surface->pitch == row)
		return surface->pixels;
	buffer.resize(row * (size_t)surface->h);
	const unsigned char *src = static_cast<const unsigned char *>(surface->pixels);
	for (int y = 0; y < surface->h; y++)
		std::memcpy(&buffer[(size_t)y * row], src + (size_t)y * surface->pitch, row);
	return buffer.data();
}
