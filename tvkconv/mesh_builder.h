// A tvk mesh built up polygon by polygon, whatever library read the model:
// each distinct position is kept once, and each distinct vertex (position,
// normal, texture coordinates) once.
#ifndef MESH_BUILDER_H
#define MESH_BUILDER_H

#include <cstdint>
#include <vector>

#include "dedup_table.h"
#include "tvk_write.h"

struct mesh_builder {
	tvk_mesh *mesh = nullptr;
	dedup_table coord_set;
	std::vector<uint32_t> coord_vertices;   // per coordinate: its newest vertex
	std::vector<uint32_t> next_vertex;      // per vertex: the one before at its position
};

// The index of the position, added when new.
uint32_t add_coord(mesh_builder &b, float x, float y, float z);

// The index of the vertex, added when new; v.coord comes from add_coord.
uint32_t add_vertex(mesh_builder &b, const tvk_vertex &v);

// Appends a polygon bead for the corners and links it in at *link; leaves
// link at the new bead's second link, where the next one goes.
void add_polygon_bead(mesh_builder &b, int32_t texture, const std::vector<uint32_t> &corners,
                      uint32_t *&link);

// Scales v to length 1; a zero or endless vector stays as it is.
void unit(float v[3]);

#endif
