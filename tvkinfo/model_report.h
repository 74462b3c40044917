// What tvkinfo says about a loaded model: its counts, the textures it uses,
// its extent, and where the header disagrees with the content. Surveyed in
// one pass over the tables and one over the bead tree; everything kept is
// bounded by the model's own size, whatever the file holds.
#ifndef MODEL_REPORT_H
#define MODEL_REPORT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tvk_read.h"

// How often one value occurs (a texture number, a bead type).
struct value_count {
	int64_t value;
	uint64_t count;
};

struct model_report {
	tvk_header header;
	uint64_t file_size = 0;

	uint32_t coords = 0, vertices = 0;
	uint64_t beads = 0;
	size_t depth = 0;                     // of the deepest bead, the root's is 0
	std::vector<value_count> bead_types;  // ascending by type
	uint64_t polygons = 0;
	uint64_t polygon_beads_without_polygon = 0;
	uint64_t corners = 0;
	uint32_t smallest = 0, largest = 0;   // corners of a polygon; 0 without polygons
	uint64_t under_three_corners = 0;     // polygons that draw nothing
	std::vector<value_count> textures;    // ascending by texture number, -1 included
	uint64_t below_untextured = 0;        // polygons of a texture number under -1
	int64_t textures_needed = 0;          // largest texture number used, plus 1

	bool has_box = false;                 // whether any coordinate is finite
	float box_min[3] = {0, 0, 0}, box_max[3] = {0, 0, 0};
	float farthest = 0;                   // of a finite coordinate from the origin
	uint32_t non_finite_coords = 0;
	uint32_t non_finite_vertices = 0;     // in a normal or a texture coordinate
	uint32_t unused_coords = 0;           // named by no vertex
	uint32_t unused_vertices = 0;         // named by no polygon's corner
};

model_report survey_model(const tvk_model &model);

// The report's warnings, one sentence each: header fields that disagree
// with the content, and content that will not draw as meant.
std::vector<std::string> report_warnings(const model_report &r);

// Lists of values beyond this many entries are cut, with a line that
// counts the rest, so that a hostile file cannot fill the screen with them.
constexpr size_t REPORT_LIST_LIMIT = 64;

// "key: value" lines, starting with "file: NAME" (NAME already printable).
void print_report(FILE *out, const std::string &name, const model_report &r);

// Indentation stops growing at this depth; the depth is printed as a
// number on every line, so a chain of a million beads stays readable and
// its listing grows in step with the beads.
constexpr size_t TREE_INDENT_LIMIT = 24;

// One line per bead in pre-order: depth, indentation, offset, type and the
// polygon. Stops early when out fails.
void print_bead_tree(FILE *out, const tvk_model &model);

// The shortest decimal text that reads back as the same float.
std::string float_text(float f);

#endif
