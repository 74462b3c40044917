// Rows handed to an upload must not carry the surface's row padding.
#include <gtest/gtest.h>

#include <SDL.h>

#include "pixel_rows.h"

namespace {

SDL_Surface *surface_of(int width, int height, int bits)
{
	return SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, bits, 0xFF0000, 0xFF00, 0xFF, 0);
}

// Fills each pixel byte with a value that tells its row and column apart.
void fill(SDL_Surface *s)
{
	unsigned char *p = static_cast<unsigned char *>(s->pixels);
	for (int y = 0; y < s->h; y++)
		for (int x = 0; x < s->pitch; x++)
			p[y * s->pitch + x] = (unsigned char)(y * 64 + x);
}

TEST(packed_pixel_rows, padded_rows_are_packed_without_their_padding)
{
	// 5 pixels of 3 bytes make 15 bytes a row, padded by SDL to 16.
	SDL_Surface *s = surface_of(5, 3, 24);
	ASSERT_NE(s, nullptr);
	ASSERT_EQ(s->pitch, 16);
	fill(s);
	std::vector<unsigned char> buffer;
	const unsigned char *rows =
		static_cast<const unsigned char *>(packed_pixel_rows(s, 3, buffer));
	ASSERT_EQ(buffer.size(), 45u);
	for (int y = 0; y < 3; y++)
		for (int x = 0; x < 15; x++)
			EXPECT_EQ(rows[y * 15 + x], (unsigned char)(y * 64 + x)) << "row " << y << " byte " << x;
	SDL_FreeSurface(s);
}

TEST(packed_pixel_rows, unpadded_rows_are_handed_over_as_they_are)
{
	for (auto [width, bits] : {std::pair{4, 24}, std::pair{5, 32}, std::pair{1, 32}}) {
		SDL_Surface *s = surface_of(width, 2, bits);
		ASSERT_NE(s, nullptr);
		std::vector<unsigned char> buffer;
		EXPECT_EQ(packed_pixel_rows(s, bits / 8, buffer), s->pixels) << width << "x" << bits;
		EXPECT_TRUE(buffer.empty());
		SDL_FreeSurface(s);
	}
}

} // namespace
