// Compares two binary PPM pictures of one size pixel by pixel:
//   picture_diff A.ppm B.ppm  ->  "differing N largest D"
// N: pixels where any channel differs; D: the largest difference of one
// channel anywhere. Exits 2 on unreadable files or different sizes.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct ppm {
	int width = 0, height = 0;
	std::vector<unsigned char> rgb;
};

bool read_ppm(const char *path, ppm &p)
{
	FILE *f = std::fopen(path, "rb");
	if (!f)
		return false;
	int max = 0;
	bool ok = std::fscanf(f, "P6 %d %d %d", &p.width, &p.height, &max) == 3 && max == 255 &&
	          p.width > 0 && p.height > 0 && p.width <= 16384 && p.height <= 16384 &&
	          std::fgetc(f) != EOF;
	if (ok) {
		p.rgb.resize((size_t)p.width * (size_t)p.height * 3);
		ok = std::fread(p.rgb.data(), 1, p.rgb.size(), f) == p.rgb.size();
	}
	std::fclose(f);
	return ok;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: %s A.ppm B.ppm\n", argv[0]);
		return 2;
	}
	ppm a, b;
	for (int i = 1; i <= 2; i++)
		if (!read_ppm(argv[i], i == 1 ? a : b)) {
			std::fprintf(stderr, "%s: not an 8-bit binary PPM file\n", argv[i]);
			return 2;
		}
	if (a.width != b.width || a.height != b.height) {
		std::fprintf(stderr, "sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width,
		             b.height);
		return 2;
	}
	long differing = 0;
	int largest = 0;
	for (size_t i = 0; i < a.rgb.size(); i += 3) {
		int worst = 0;
		for (size_t c = 0; c < 3; c++)
			worst = std::max(worst, std::abs(a.rgb[i + c] - b.rgb[i + c]));
		if (worst > 0)
			differing++;
		largest = std::max(largest, worst);
	}
	std::printf("differing %ld largest %d\n", differing, largest);
	return 0;
}
