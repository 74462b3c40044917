#include "mesh_builder.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t UNSET = UINT32_MAX;

bool same_vertex(const tvk_vertex &a, const tvk_vertex &b)
{
	return std::memcmp(a.normal, b.normal, sizeof a.normal) == 0 &&
	       std::memcmp(a.texcoord, b.texcoord, sizeof a.texcoord) == 0;
}

} // namespace

uint32_t add_coord(mesh_builder &b, float x, float y, float z)
{
	std::vector<tvk_coord> &coords = b.mesh->coords;
	tvk_coord k = {x, y, z};
	auto same = [&](uint32_t i) { return std::memcmp(&coords[i], &k, sizeof k) == 0; };
	auto rehash = [&](uint32_t i) { return hash_bytes(&coords[i], sizeof k); };
	uint32_t n = (uint32_t)coords.size();
	uint32_t i = dedup_find(b.coord_set, hash_bytes(&k, sizeof k), n, same, rehash);
	if (i == n) {
		coords.push_back(k);
		b.coord_vertices.push_back(UNSET);
	}
	return i;
}

// A position's vertices are chained from it, newest first: looking one up
// touches only the vertices of that position, and a vertex at a new
// position costs no look-up at all, where a second hash table would cost a
// cache miss per vertex.
uint32_t add_vertex(mesh_builder &b, const tvk_vertex &v)
{
	std::vector<tvk_vertex> &vertices = b.mesh->vertices;
	for (uint32_t i = b.coord_vertices[v.coord]; i != UNSET; i = b.next_vertex[i])
		if (same_vertex(vertices[i], v))
			return i;
	uint32_t n = (uint32_t)vertices.size();
	vertices.push_back(v);
	b.next_vertex.push_back(b.coord_vertices[v.coord]);
	b.coord_vertices[v.coord] = n;
	return n;
}

void add_polygon_bead(mesh_builder &b, int32_t texture, const std::vector<uint32_t> &corners,
                      uint32_t *&link)
{
	tvk_mesh &out = *b.mesh;
	*link = (uint32_t)out.beads.size();
	out.beads.push_back({TVK_BEAD_POLYGON, (uint32_t)tvk_mesh_polygon_count(out), 0, 0});
	link = &out.beads.back().child2;
	tvk_mesh_add_polygon(out, texture, corners.data(), (uint32_t)corners.size());
}

void unit(float v[3])
{
	double l = std::sqrt((double)v[0] * v[0] + (double)v[1] * v[1] + (double)v[2] * v[2]);
	if (l > 0 && std::isfinite(l))
		for (int k = 0; k < 3; k++)
			v[k] = (float)(v[k] / l);
}
