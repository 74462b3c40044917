// Sorts the pixels of a binary PPM screenshot into what the viewer tests
// look for, and prints the counts:
//   shot_stats FILE.ppm  ->  "lit N coloured N"
// lit: any channel above 24 (not the black background);
// coloured: lit, and the channels differ by more than 48, which lit white
// material alone never does.
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s FILE.ppm\n", argv[0]);
		return 2;
	}
	FILE *f = std::fopen(argv[1], "rb");
	if (!f) {
		std::perror(argv[1]);
		return 1;
	}
	int width = 0, height = 0, max = 0;
	if (std::fscanf(f, "P6 %d %d %d", &width, &height, &max) != 3 || max != 255 ||
	    width <= 0 || height <= 0 || width > 16384 || height > 16384 || std::fgetc(f) == EOF) {
		std::fprintf(stderr, "%s: not an 8-bit binary PPM file\n", argv[1]);
		std::fclose(f);
		return 1;
	}
	std::vector<unsigned char> rgb((size_t)width * (size_t)height * 3);
	size_t got = std::fread(rgb.data(), 1, rgb.size(), f);
	std::fclose(f);
	if (got != rgb.size()) {
		std::fprintf(stderr, "%s: short pixel data\n", argv[1]);
		return 1;
	}
	long lit = 0, coloured = 0;
	for (size_t i = 0; i < rgb.size(); i += 3) {
		int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
		int hi = r > g ? (r > b ? r : b) : (g > b ? g : b);
		int lo = r < g ? (r < b ? r : b) : (g < b ? g : b);
		if (hi > 24) {
			lit++;
			if (hi - lo > 48)
				coloured++;
		}
	}
	std::printf("lit %ld coloured %ld\n", lit, coloured);
	return 0;
}
