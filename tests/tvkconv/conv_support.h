// What the tvkconv tests share: running the program, and a model's
// polygons as the values gyrel draws, read back by the loader or by assimp.
#ifndef CONV_SUPPORT_H
#define CONV_SUPPORT_H

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "run_program.h"

// x y z, nx ny nz, s t of one corner.
using corner = std::array<float, 8>;

struct polygon {
	int texture;
	std::vector<corner> corners;
	bool operator==(const polygon &o) const
	{
		return texture == o.texture && corners == o.corners;
	}
};

// Shown as "texture T: (x y z | nx ny nz | s t) ..." in failures.
void PrintTo(const polygon &p, std::ostream *os);

run_result run_tvkconv(const std::vector<std::string> &args, const std::string &dir = "");

// Runs tvkconv in dir, its output out of the way, for its exit status and
// its peak memory (the larger of the program's and its reader child's).
child_end run_tvkconv_measured(const std::string &dir, const std::vector<std::string> &args);

// The polygons of a tvk file in drawing order; fails the test when the
// loader refuses it.
std::vector<polygon> tvk_polygons(const std::string &path);

// Each polygon of at least 3 corners as the fan of triangles from its first
// corner, in order.
std::vector<polygon> fans(const std::vector<polygon> &polygons);

// The file's lines, without line ends.
std::vector<std::string> lines_of(const std::string &text);

#endif
