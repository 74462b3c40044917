// A polygon mesh in the shape of a tvk model, and the writer that lays it
// out as a tvk file. Used by tvkconv and the benchmark's mesh generator.
#ifndef TVK_WRITE_H
#define TVK_WRITE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tvk_read.h"

constexpr uint32_t TVK_MESH_NO_POLYGON = UINT32_MAX;

// One bead of the tree. Links are indices into tvk_mesh::beads, 0 for none
// (bead 0 is the root and never anybody's child).
struct tvk_mesh_bead {
	uint32_t type;
	uint32_t polygon;   // index of the polygon it carries, or TVK_MESH_NO_POLYGON
	uint32_t child1;
	uint32_t child2;
};

struct tvk_mesh {
	std::vector<tvk_coord> coords;
	std::vector<tvk_vertex> vertices;
	// Polygon p has corners indices[starts[p] .. starts[p + 1]).
	std::vector<int32_t> textures;
	std::vector<uint32_t> starts = {0};
	std::vector<uint32_t> indices;
	// The bead tree in pre-order. Left empty, every polygon gets a bead of
	// its own, each the second child of the one before.
	std::vector<tvk_mesh_bead> beads;
};

// Appends one polygon; its corners are indices into mesh.vertices.
void tvk_mesh_add_polygon(tvk_mesh &mesh, int32_t texture, const uint32_t *corners,
                          uint32_t count);

inline size_t tvk_mesh_polygon_count(const tvk_mesh &mesh)
{
	return mesh.textures.size();
}

// The view radius that frames the whole mesh as the viewer turns it:
// tvk_framing_radius of the farthest finite coordinate's distance
// (tvk_bounding_radius).
float tvk_mesh_view_radius(const tvk_mesh &mesh);

// Writes the mesh as a tvk file: header, coordinate table, vertex table,
// then the beads in pre-order, each polygon bead followed by its polygon
// record, so a reader moves forward only. Returns an empty string on
// success, else what went wrong.
std::string tvk_mesh_write(const tvk_mesh &mesh, float radius, FILE *out);

#endif
