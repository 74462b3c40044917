/*
 * Collects polygons in a flat mesh and writes it as a tvk file in one forward pass. Each polygon
 * is its texture in textures, its corner vertex ids appended to indices, and the end of those ids
 * in starts, so polygon p spans starts[p] to starts[p+1]. tvk_mesh_write first has plan_layout
 * check the mesh and place the coordinate table, vertex table and bead area after the header. It
 * then writes the header, both tables and one bead per polygon in that order, all as little-endian
 * 32-bit words.
 */
#include "tvk_mesh.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>

void tvk_mesh_add_polygon(tvk_mesh &mesh, int32_t texture, const uint32_t *corners,
                          uint32_t count)
{
	mesh.textures.push_back(texture);
	mesh.indices.insert(mesh.indices.end(), corners, corners + count);
	mesh.starts.push_back((uint32_t)mesh.indices.size());
}

float tvk_mesh_bounding_radius(const tvk_mesh &mesh)
{
	double r2 = 0;
	for (const tvk_coord &c : mesh.coords) {
		double d = (double)c.x * c.x + (double)c.y * c.y + (double)c.z * c.z;
		if (d > r2)
			r2 = d;
	}
	return (float)std::sqrt(r2);
}

float tvk_mesh_view_radius(const tvk_mesh &mesh)
{
	float r = tvk_mesh_bounding_radius(mesh);
	// At least twice the bounding radius, and at least 2 beyond it for small models: r = 1 gives
	// 3, while r = 5 gives 10.
	return std::fmax(2 * r, r + 2);
}

namespace {

constexpr uint32_t BEAD_SIZE = 16;
constexpr uint32_t POLYGON_HEAD_SIZE = 48;

struct layout {
	uint32_t coords, vertices, beads, total;
};

// Every offset is a 32-bit word, and a vertex reference is its index times
// 68 in a 32-bit word; anything larger cannot be written.
bool plan_layout(const tvk_mesh &mesh, layout &l, std::string &error)
{
	uint64_t polygons = tvk_mesh_polygon_count(mesh);
	if (polygons == 0) {
		error = "the mesh has no polygons";
		return false;
	}
	if (mesh.vertices.size() > (uint64_t)UINT32_MAX / TVK_REF_UNIT + 1) {
		error = "too many vertices for 32-bit vertex references";
		return false;
	}
	for (uint32_t i : mesh.indices) {
		if (i >= mesh.vertices.size()) {
			error = "a polygon refers to a missing vertex";
			return false;
		}
	}
	for (const tvk_vertex &v : mesh.vertices) {
		if (v.coord >= mesh.coords.size()) {
			error = "a vertex refers to a missing coordinate";
			return false;
		}
	}
	// Offsets are summed in 64 bits, so a huge mesh is caught by the check below instead of
	// wrapping around.
	uint64_t at = TVK_HEADER_SIZE;
	l.coords = (uint32_t)at;
	at += (uint64_t)mesh.coords.size() * TVK_COORD_RECORD_SIZE;
	uint64_t vertices = at;
	at += (uint64_t)mesh.vertices.size() * TVK_VERTEX_RECORD_SIZE;
	uint64_t beads = at;
	// Each polygon takes a bead, a polygon head and 4 bytes per corner; for example, two triangles
	// take 2 × 64 + 6 × 4 = 152 bytes.
	at += polygons * (BEAD_SIZE + POLYGON_HEAD_SIZE) + (uint64_t)mesh.indices.size() * 4;
	if (at > UINT32_MAX) {
		error = "the model does not fit in a file with 32-bit offsets";
		return false;
	}
	l.vertices = (uint32_t)vertices;
	l.beads = (uint32_t)beads;
	l.total = (uint32_t)at;
	return true;
}

struct word_out {
	FILE *f;
};

void put_u32(word_out &w, uint32_t v)
{
	// Low byte first, so the file is little-endian on any host.
	unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8),
	                      (unsigned char)(v >> 16), (unsigned char)(v >> 24)};
	std::fwrite(b, 1, 4, w.f);
}

void put_f32(word_out &w, float f)
{
	uint32_t v;
	std::memcpy(&v, &f, sizeof v);
	put_u32(w, v);
}

void put_zeros(word_out &w, uint32_t n)
{
	// Writes whole 4-byte words, so n is in effect rounded up to a multiple of 4.
	for (uint32_t i = 0; i < n; i += 4)
		put_u32(w, 0);
}

void bounds(const tvk_mesh &mesh, float lo[3], float hi[3])
{
	// With no coordinates, both corners of the box stay at the origin.
	for (int k = 0; k < 3; k++)
		lo[k] = hi[k] = 0;
	for (size_t i = 0; i < mesh.coords.size(); i++) {
		const float p[3] = {mesh.coords[i].x, mesh.coords[i].y, mesh.coords[i].z};
		for (int k = 0; k < 3; k++) {
			if (i == 0 || p[k] < lo[k])
				lo[k] = p[k];
			if (i == 0 || p[k] > hi[k])
				hi[k] = p[k];
		}
	}
}

int32_t texture_count(const tvk_mesh &mesh)
{
	int32_t n = 0;
	for (int32_t t : mesh.textures)
		if (t >= n)
			n = t + 1;
	return n;
}

// Fields nothing reads keep plain values: the file's size, the header's
// size and version 1; the rest are zero.
void write_header(word_out &w, const tvk_mesh &mesh, const layout &l, float radius)
{
	float lo[3], hi[3];
	bounds(mesh, lo, hi);
	// Seven words fill bytes 0 to 27, zeros run to byte 60, and the three table offsets fill bytes
	// 60 to 71. Zeros then run to byte 80, and the low corner, high corner and radius fill bytes
	// 80 to 107.
	put_u32(w, l.total);
	put_u32(w, TVK_HEADER_SIZE);
	put_u32(w, 1);
	put_u32(w, 0);
	put_u32(w, (uint32_t)mesh.vertices.size());
	put_u32(w, (uint32_t)mesh.coords.size());
	put_u32(w, (uint32_t)texture_count(mesh));
	put_zeros(w, 60 - 28);
	put_u32(w, l.beads);
	put_u32(w, l.vertices);
	put_u32(w, l.coords);
	put_zeros(w, 80 - 72);
	for (float v : lo)
		put_f32(w, v);
	for (float v : hi)
		put_f32(w, v);
	put_f32(w, radius);
	put_zeros(w, TVK_HEADER_SIZE - 108);
}

void write_tables(word_out &w, const tvk_mesh &mesh)
{
	// Each coordinate record is x, y and z plus 8 zero bytes, 20 bytes in all, and each vertex
	// record below comes to 40. plan_layout's offsets hold only while these match
	// TVK_COORD_RECORD_SIZE and TVK_VERTEX_RECORD_SIZE.
	for (const tvk_coord &c : mesh.coords) {
		put_f32(w, c.x);
		put_f32(w, c.y);
		put_f32(w, c.z);
		put_zeros(w, 8);
	}
	for (const tvk_vertex &v : mesh.vertices) {
		put_u32(w, 0);
		for (float n : v.normal)
			put_f32(w, n);
		put_f32(w, v.texcoord[0]);
		put_f32(w, v.texcoord[1]);
		put_u32(w, 0);
		put_u32(w, v.coord);
		put_zeros(w, 8);
	}
}

void write_beads(word_out &w, const tvk_mesh &mesh, uint32_t at)
{
	size_t polygons = tvk_mesh_polygon_count(mesh);
	for (size_t p = 0; p < polygons; p++) {
		uint32_t count = mesh.starts[p + 1] - mesh.starts[p];
		// The next bead follows this polygon's corner list: a triangle whose bead is at 1000 has
		// its polygon at 1016 and the next bead at 1076.
		uint32_t next = at + BEAD_SIZE + POLYGON_HEAD_SIZE + 4 * count;
		put_u32(w, TVK_BEAD_POLYGON);
		put_u32(w, at + BEAD_SIZE);
		put_u32(w, 0);
		// The last bead's link is 0, which ends the chain.
		put_u32(w, p + 1 < polygons ? next : 0);
		put_zeros(w, 32);
		put_u32(w, (uint32_t)mesh.textures[p]);
		put_zeros(w, 8);
		put_u32(w, count);
		for (uint32_t i = mesh.starts[p]; i < mesh.starts[p + 1]; i++)
			put_u32(w, mesh.indices[i] * TVK_REF_UNIT);
		at = next;
	}
}

} // namespace

std::string tvk_mesh_write(const tvk_mesh &mesh, float radius, FILE *out)
{
	assert(mesh.starts.size() == mesh.textures.size() + 1);
	layout l;
	std::string error;
	if (!plan_layout(mesh, l, error))
		return error;
	word_out w = {out};
	write_header(w, mesh, l, radius);
	write_tables(w, mesh);
	write_beads(w, mesh, l.beads);
	// Individual writes are not checked; the stream's error flag after the flush reports any write
	// that failed.
	if (std::fflush(out) != 0 || std::ferror(out))
		return std::string("write failed: ") + std::strerror(errno);
	return "";
}
