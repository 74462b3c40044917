// A picture written as an 8-bit RGB PNG file, put in place only once whole.
#ifndef PNG_OUTPUT_H
#define PNG_OUTPUT_H

#include <string>
#include <vector>

struct rgb_picture {
	int width = 0, height = 0;
	std::vector<unsigned char> rgb;   // rows top to bottom, 3 bytes a pixel
};

// Writes the picture into a new file beside path and renames it over path.
// Returns "" or the reason it failed; then nothing new is left at path or
// beside it.
std::string write_png_file(const std::string &path, const rgb_picture &picture);

#endif
