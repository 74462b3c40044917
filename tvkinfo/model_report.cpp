/*
 * Surveys a loaded tvk model into a model_report and prints it as "key: value" lines. survey_model
 * fills the report in three passes: the coordinates (box, non-finite count, farthest distance),
 * the vertices (which coordinates they name, non-finite normals or texture coordinates), then the
 * bead tree, whose bead types and texture numbers count_values turns into ascending value counts.
 * report_warnings compares the header with those figures, and print_report prints the figures
 * followed by the warnings, so it needs a report made by survey_model. print_bead_tree walks the
 * tree again on its own and prints one line per bead.
 */
#include "model_report.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tvk_radius.h"
#include "tvk_walk.h"

namespace {

// Sorts the values and counts each run: 4 bytes per polygon or bead for
// the copy and 16 per distinct value, where the file spent at least 16 on
// each bead, so a million distinct texture numbers cost about what their
// file does.
template <typename T>
std::vector<value_count> count_values(std::vector<T> values)
{
	// Sorting brings equal values together, so each distinct value becomes one run and the output
	// comes out ascending: {2, -1, 2, 0} sorts to {-1, 0, 2, 2} and gives (-1,1), (0,1), (2,2).
	std::sort(values.begin(), values.end());
	std::vector<value_count> out;
	// i jumps to the end of each run, so the loop is linear after the sort; an empty input gives
	// an empty list.
	for (size_t i = 0; i < values.size();) {
		size_t j = i;
		while (j < values.size() && values[j] == values[i])
			j++;
		out.push_back({(int64_t)values[i], (uint64_t)(j - i)});
		i = j;
	}
	return out;
}

bool finite3(float a, float b, float c)
{
	return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}

void survey_coords(const tvk_model &m, model_report &r)
{
	for (uint32_t i = 0; i < m.num_coords; i++) {
		const tvk_coord &c = m.coords[i];
		// A non-finite coordinate is counted but kept out of the box, so a NaN never enters the
		// min and max comparisons.
		if (!finite3(c.x, c.y, c.z)) {
			r.non_finite_coords++;
			continue;
		}
		const float p[3] = {c.x, c.y, c.z};
		for (int k = 0; k < 3; k++) {
			// The first finite coordinate seeds both min and max through !r.has_box; has_box is
			// set only after all three axes, so every axis is seeded by the same point.
			if (!r.has_box || p[k] < r.box_min[k])
				r.box_min[k] = p[k];
			if (!r.has_box || p[k] > r.box_max[k])
				r.box_max[k] = p[k];
		}
		r.has_box = true;
	}
	r.farthest = tvk_bounding_radius(m.coords, m.num_coords);
}

void survey_vertices(const tvk_model &m, model_report &r)
{
	// The loader refuses a coordinate number out of range.
	std::vector<bool> named(m.num_coords);
	for (uint32_t i = 0; i < m.num_vertices; i++) {
		const tvk_vertex &v = m.vertices[i];
		named[v.coord] = true;
		if (!finite3(v.normal[0], v.normal[1], v.normal[2]) ||
		    !std::isfinite(v.texcoord[0]) || !std::isfinite(v.texcoord[1]))
			r.non_finite_vertices++;
	}
	// Coordinates named by no vertex; with no coordinates the vector is empty and the count is 0.
	r.unused_coords = (uint32_t)std::count(named.begin(), named.end(), false);
}

void survey_beads(const tvk_model &m, model_report &r)
{
	std::vector<uint32_t> types;
	std::vector<int32_t> textures;
	// The loader refuses a vertex number out of range.
	std::vector<bool> named(m.num_vertices);
	tvk_walk_depth(m.root, [&](const tvk_bead *b, size_t depth) {
		r.beads++;
		// Depth comes from the walk, 0 for the root, so a model of a single bead reports depth 0.
		r.depth = std::max(r.depth, depth);
		types.push_back(b->type);
		// Only b->polygon decides what counts as a polygon below, so a bead of another type that
		// carries a polygon is counted too.
		if (b->type == TVK_BEAD_POLYGON && !b->polygon)
			r.polygon_beads_without_polygon++;
		if (!b->polygon)
			return;
		const tvk_polygon &p = *b->polygon;
		// The first polygon sets smallest outright, because smallest starts at 0 and std::min
		// would keep it there.
		r.smallest = r.polygons == 0 ? p.count : std::min(r.smallest, p.count);
		r.largest = std::max(r.largest, p.count);
		r.polygons++;
		r.corners += p.count;
		if (p.count < 3)
			r.under_three_corners++;
		textures.push_back(p.texture);
		for (uint32_t k = 0; k < p.count; k++)
			named[p.indices[k]] = true;
	});
	r.unused_vertices = (uint32_t)std::count(named.begin(), named.end(), false);
	r.bead_types = count_values(std::move(types));
	r.textures = count_values(std::move(textures));
	for (const value_count &t : r.textures) {
		// textures is ascending, so these are its first entries; each adds the number of polygons
		// using that number.
		if (t.value < TVK_NO_TEXTURE)
			r.below_untextured += t.count;
	}
	// The last entry is the largest texture number: {-1, 0, 3} gives 4. When only negative numbers
	// occur, textures_needed stays 0.
	if (!r.textures.empty() && r.textures.back().value >= 0)
		r.textures_needed = r.textures.back().value + 1;
}

bool same_floats(const float *a, const float *b, int n)
{
	// Written as !(a == b) so that a NaN on either side counts as a difference, while 0 and -0
	// count as equal.
	for (int k = 0; k < n; k++)
		if (!(a[k] == b[k]))
			return false;
	return true;
}

std::string text3(const float *p)
{
	return float_text(p[0]) + " " + float_text(p[1]) + " " + float_text(p[2]);
}

std::string number(uint64_t n)
{
	return std::to_string(n);
}

// Prints up to REPORT_LIST_LIMIT lines "PREFIX VALUE: COUNT", then one
// line for the values left out.
void print_counts(FILE *out, const char *prefix, const char *rest,
                  const std::vector<value_count> &list)
{
	// Entries past the limit are summed, not printed: 70 distinct values print 64 lines, then one
	// "REST: 6 more, N in all" line where N adds up those six counts.
	uint64_t left_values = 0, left_count = 0;
	for (size_t i = 0; i < list.size(); i++) {
		if (i < REPORT_LIST_LIMIT) {
			std::fprintf(out, "%s %" PRId64 ": %" PRIu64 "\n", prefix, list[i].value,
			             list[i].count);
		} else {
			left_values++;
			left_count += list[i].count;
		}
	}
	if (left_values > 0)
		std::fprintf(out, "%s: %" PRIu64 " more, %" PRIu64 " in all\n", rest, left_values,
		             left_count);
}

} // namespace

std::string float_text(float f)
{
	char buf[32];
	// Tries 6 to 9 significant digits and stops at the first text that reads back as the same
	// float; 9 always suffices for a float. 0.1f stops at "0.1"; a non-finite value stops at once,
	// since NaN never compares equal.
	for (int digits = 6; digits <= 9; digits++) {
		std::snprintf(buf, sizeof buf, "%.*g", digits, (double)f);
		if (!std::isfinite(f) || std::strtof(buf, nullptr) == f)
			break;
	}
	return buf;
}

model_report survey_model(const tvk_model &model)
{
	model_report r;
	r.header = model.header;
	r.file_size = model.file_size;
	r.coords = model.num_coords;
	r.vertices = model.num_vertices;
	survey_coords(model, r);
	survey_vertices(model, r);
	survey_beads(model, r);
	return r;
}

std::vector<std::string> report_warnings(const model_report &r)
{
	std::vector<std::string> w;
	const tvk_header &h = r.header;
	// TotalSize is signed; the cast through uint32_t compares a negative value as its 32-bit
	// unsigned pattern instead of sign-extending it.
	if ((uint64_t)(uint32_t)h.TotalSize != r.file_size)
		w.push_back("TotalSize is " + std::to_string(h.TotalSize) + ", the file has " +
		            number(r.file_size) + " bytes");
	if (h.TotalTextures != r.textures_needed)
		w.push_back("TotalTextures is " + std::to_string(h.TotalTextures) +
		            ", the polygons need " + std::to_string(r.textures_needed));
	if (r.below_untextured > 0)
		w.push_back("polygons with a texture number under -1, drawn untextured: " +
		            number(r.below_untextured));
	// Without a finite coordinate there is no box to compare with.
	if (r.has_box && (!same_floats(h.ObjectMin, r.box_min, 3) ||
	                  !same_floats(h.ObjectMax, r.box_max, 3)))
		w.push_back("ObjectMin and ObjectMax are not the coordinates' bounding box");
	// The negated test also catches NaN, so the else branch only sees a positive finite radius.
	if (!std::isfinite(h.ObjectRadius) || h.ObjectRadius <= 0)
		w.push_back("ObjectRadius is not a positive number; gyrel takes the farthest "
		            "coordinate's distance instead");
	else if (h.ObjectRadius < r.farthest)
		w.push_back("ObjectRadius " + float_text(h.ObjectRadius) +
		            " is less than the farthest coordinate's distance " +
		            float_text(r.farthest));
	if (r.non_finite_coords > 0)
		w.push_back("coordinates that are not finite: " + number(r.non_finite_coords));
	if (r.non_finite_vertices > 0)
		w.push_back("vertices whose normal or texture coordinates are not finite: " +
		            number(r.non_finite_vertices));
	if (r.under_three_corners > 0)
		w.push_back("polygons of fewer than 3 corners, which draw nothing: " +
		            number(r.under_three_corners));
	if (r.polygons == 0)
		w.push_back("the model has no polygon");
	return w;
}

void print_report(FILE *out, const std::string &name, const model_report &r)
{
	const tvk_header &h = r.header;
	std::fprintf(out, "file: %s\n", name.c_str());
	std::fprintf(out, "size: %" PRIu64 "\n", r.file_size);
	std::fprintf(out, "TotalSize: %" PRId32 "\n", h.TotalSize);
	std::fprintf(out, "coordinates: %" PRIu32 "\n", r.coords);
	std::fprintf(out, "vertices: %" PRIu32 "\n", r.vertices);
	std::fprintf(out, "beads: %" PRIu64 "\n", r.beads);
	print_counts(out, "beads of type", "beads of other types", r.bead_types);
	std::fprintf(out, "depth: %zu\n", r.depth);
	std::fprintf(out, "polygons: %" PRIu64 "\n", r.polygons);
	std::fprintf(out, "polygon beads without polygon: %" PRIu64 "\n",
	             r.polygon_beads_without_polygon);
	std::fprintf(out, "corners: %" PRIu64 "\n", r.corners);
	std::fprintf(out, "smallest polygon: %" PRIu32 "\n", r.smallest);
	std::fprintf(out, "largest polygon: %" PRIu32 "\n", r.largest);
	// Every texture number the polygons use, and -1 also when none is
	// untextured, so that its line is always there to grep for.
	std::vector<value_count> textures = r.textures;
	// Works on a copy, so the report keeps its list as surveyed. lower_bound finds where
	// TVK_NO_TEXTURE belongs in the ascending list; a zero count is inserted there if it is
	// missing: {0:5, 2:1} becomes {-1:0, 0:5, 2:1}.
	auto at = std::lower_bound(textures.begin(), textures.end(), (int64_t)TVK_NO_TEXTURE,
	                           [](const value_count &t, int64_t v) { return t.value < v; });
	if (at == textures.end() || at->value != TVK_NO_TEXTURE)
		textures.insert(at, {TVK_NO_TEXTURE, 0});
	print_counts(out, "polygons of texture", "polygons of other textures", textures);
	std::fprintf(out, "textures needed: %" PRId64 "\n", r.textures_needed);
	std::fprintf(out, "TotalTextures: %" PRId32 "\n", h.TotalTextures);
	if (r.has_box) {
		std::fprintf(out, "bounding box min: %s\n", text3(r.box_min).c_str());
		std::fprintf(out, "bounding box max: %s\n", text3(r.box_max).c_str());
	} else {
		std::fprintf(out, "bounding box min: none\nbounding box max: none\n");
	}
	std::fprintf(out, "ObjectMin: %s\n", text3(h.ObjectMin).c_str());
	std::fprintf(out, "ObjectMax: %s\n", text3(h.ObjectMax).c_str());
	std::fprintf(out, "farthest coordinate: %s\n", float_text(r.farthest).c_str());
	std::fprintf(out, "ObjectRadius: %s\n", float_text(h.ObjectRadius).c_str());
	std::fprintf(out, "non-finite coordinates: %" PRIu32 "\n", r.non_finite_coords);
	std::fprintf(out, "non-finite vertices: %" PRIu32 "\n", r.non_finite_vertices);
	std::fprintf(out, "unused coordinates: %" PRIu32 "\n", r.unused_coords);
	std::fprintf(out, "unused vertices: %" PRIu32 "\n", r.unused_vertices);
	// Warnings come last, and their count line is printed even when it is 0.
	const std::vector<std::string> warnings = report_warnings(r);
	for (const std::string &w : warnings)
		std::fprintf(out, "warning: %s\n", w.c_str());
	std::fprintf(out, "warnings: %zu\n", warnings.size());
}

void print_bead_tree(FILE *out, const tvk_model &model)
{
	static const char spaces[2 * TREE_INDENT_LIMIT + 1] =
		"                                                ";
	static_assert(sizeof spaces == 2 * TREE_INDENT_LIMIT + 1, "one pair per level");
	tvk_walk_depth(model.root, [&](const tvk_bead *b, size_t depth) {
		// Once out has an error, each remaining bead is skipped, though the walk still visits them
		// all.
		if (std::ferror(out))
			return;
		// Indentation is capped: depth 30 prints 48 spaces, the same as depth 24, and %.*s takes
		// exactly that many from spaces.
		int indent = (int)(2 * std::min(depth, TREE_INDENT_LIMIT));
		std::fprintf(out, "%7zu %.*s%" PRIu32 " type %" PRIu32, depth, indent, spaces,
		             b->offset, b->type);
		if (b->polygon)
			std::fprintf(out, " texture %" PRId32 " corners %" PRIu32 "\n",
			             b->polygon->texture, b->polygon->count);
		else if (b->type == TVK_BEAD_POLYGON)
			std::fputs(" no polygon\n", out);
		else
			std::fputc('\n', out);
	});
}
