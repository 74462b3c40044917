/*
 * Builds a mesh and writes it as a little-endian tvk file. starts has one more entry than
 * textures, and polygon p's corners lie in indices from starts[p] to starts[p+1]. tvk_mesh_write
 * checks every reference and the bead tree, then plan_layout fixes each section's offset. Header,
 * coordinate and vertex tables, and beads are then written in that order through a word buffer.
 * The offsets written come from the plan, so each writer must emit exactly the bytes the plan
 * counted. A mesh without beads is written as a chain of its polygons.
 */
#include "tvk_mesh.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

void tvk_mesh_add_polygon(tvk_mesh &mesh, int32_t texture, const uint32_t *corners,
                          uint32_t count)
{
	// The pushed value is this polygon's end and the next one's start, so starts needs its leading
	// entry before the first call.
	mesh.textures.push_back(texture);
	mesh.indices.insert(mesh.indices.end(), corners, corners + count);
	mesh.starts.push_back((uint32_t)mesh.indices.size());
}

float tvk_mesh_bounding_radius(const tvk_mesh &mesh)
{
	// Squared distances in double: the radius reaches the coordinate farthest from the origin, not
	// from the box's centre; no coordinates give 0.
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
	// Examples: r = 1 gives 3, r = 5 gives 10; below r = 2 the r + 2 term wins.
	return std::fmax(2 * r, r + 2);
}

namespace {

// BEAD_SIZE covers the four words write_beads puts first; POLYGON_HEAD_SIZE the 32 zero bytes,
// texture word, 8 zero bytes and corner count after them.
constexpr uint32_t BEAD_SIZE = 16;
constexpr uint32_t POLYGON_HEAD_SIZE = 48;

// A chain of the mesh's polygons, for a mesh without a tree of its own.
std::vector<tvk_mesh_bead> polygon_chain(const tvk_mesh &mesh)
{
	size_t n = tvk_mesh_polygon_count(mesh);
	std::vector<tvk_mesh_bead> beads(n);
	for (size_t p = 0; p < n; p++)
		beads[p] = {TVK_BEAD_POLYGON, (uint32_t)p, 0, p + 1 < n ? (uint32_t)(p + 1) : 0};
	return beads;
}

struct layout {
	uint32_t coords, vertices, total;
	std::vector<uint32_t> beads;   // file offset of each bead
};

uint64_t bead_bytes(const tvk_mesh &mesh, const tvk_mesh_bead &b)
{
	// A triangle's bead takes 16 + 48 + 3 × 4 = 76 bytes; a bead with no polygon takes 16.
	if (b.polygon == TVK_MESH_NO_POLYGON)
		return BEAD_SIZE;
	return BEAD_SIZE + POLYGON_HEAD_SIZE +
	       4 * (uint64_t)(mesh.starts[b.polygon + 1] - mesh.starts[b.polygon]);
}

// Links point forward and each bead has at most one parent, so the loader
// meets a tree and never a cycle or a shared subtree.
bool check_tree(const tvk_mesh &mesh, const std::vector<tvk_mesh_bead> &beads,
                std::string &error)
{
	std::vector<char> linked(beads.size());
	for (size_t i = 0; i < beads.size(); i++) {
		const tvk_mesh_bead &b = beads[i];
		if (b.polygon != TVK_MESH_NO_POLYGON &&
		    (b.type != TVK_BEAD_POLYGON || b.polygon >= tvk_mesh_polygon_count(mesh))) {
			error = "a bead carries a missing polygon";
			return false;
		}
		for (uint32_t c : {b.child1, b.child2}) {
			if (c == 0)
				continue;
			// Links must point forward, which also keeps the root unreachable by link, and linked
			// stops a bead from gaining a second parent.
			if (c <= i || c >= beads.size() || linked[c]) {
				error = "the beads do not form a tree in pre-order";
				return false;
			}
			linked[c] = 1;
		}
	}
	return true;
}

// Every offset is a 32-bit word, and a vertex reference is its index times
// 68 in a 32-bit word; anything larger cannot be written.
bool plan_layout(const tvk_mesh &mesh, const std::vector<tvk_mesh_bead> &beads, layout &l,
                 std::string &error)
{
	if (beads.empty()) {
		error = "the mesh has no polygons";
		return false;
	}
	// The largest index times TVK_REF_UNIT must fit in 32 bits, so at most UINT32_MAX /
	// TVK_REF_UNIT + 1 vertices.
	if (mesh.vertices.size() > (uint64_t)UINT32_MAX / TVK_REF_UNIT + 1) {
		error = "too many vertices for 32-bit vertex references";
		return false;
	}
	// Checking every reference now lets the writers index without checks.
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
	if (!check_tree(mesh, beads, error))
		return false;
	// The header, coordinates, vertices and beads follow one another with no gaps.
	uint64_t at = TVK_HEADER_SIZE;
	l.coords = (uint32_t)at;
	at += (uint64_t)mesh.coords.size() * TVK_COORD_RECORD_SIZE;
	uint64_t vertices = at;
	at += (uint64_t)mesh.vertices.size() * TVK_VERTEX_RECORD_SIZE;
	l.beads.resize(beads.size());
	// The loop stops once past UINT32_MAX; offsets cut to 32 bits are never used, since the error
	// follows.
	for (size_t i = 0; i < beads.size() && at <= UINT32_MAX; i++) {
		l.beads[i] = (uint32_t)at;
		at += bead_bytes(mesh, beads[i]);
	}
	if (at > UINT32_MAX) {
		error = "the model does not fit in a file with 32-bit offsets";
		return false;
	}
	l.vertices = (uint32_t)vertices;
	l.total = (uint32_t)at;
	return true;
}

// Words collect in a buffer of their own: one stdio call per word would
// cost more than the rest of a large conversion.
struct word_out {
	FILE *f = nullptr;
	unsigned char buf[1 << 16];
	size_t used = 0;
	bool failed = false;
};

void flush_words(word_out &w)
{
	// failed stays set once a short write happens; the buffer is emptied either way.
	if (w.used && std::fwrite(w.buf, 1, w.used, w.f) != w.used)
		w.failed = true;
	w.used = 0;
}

void put_u32(word_out &w, uint32_t v)
{
	if (w.used + 4 > sizeof w.buf)
		flush_words(w);
	unsigned char *b = w.buf + w.used;
	// Little-endian whatever the host's byte order.
	b[0] = (unsigned char)v;
	b[1] = (unsigned char)(v >> 8);
	b[2] = (unsigned char)(v >> 16);
	b[3] = (unsigned char)(v >> 24);
	w.used += 4;
}

void put_f32(word_out &w, float f)
{
	uint32_t v;
	std::memcpy(&v, &f, sizeof v);
	put_u32(w, v);
}

void put_zeros(word_out &w, uint32_t n)
{
	// Bytes are written in whole words, so n is rounded up to a multiple of 4; each call here
	// passes one.
	for (uint32_t i = 0; i < n; i += 4)
		put_u32(w, 0);
}

void bounds(const tvk_mesh &mesh, float lo[3], float hi[3])
{
	for (int k = 0; k < 3; k++)
		lo[k] = hi[k] = 0;
	for (size_t i = 0; i < mesh.coords.size(); i++) {
		const float p[3] = {mesh.coords[i].x, mesh.coords[i].y, mesh.coords[i].z};
		for (int k = 0; k < 3; k++) {
			// Seeding from the first coordinate keeps the origin out of the box; with no
			// coordinates the box stays all zeros.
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

// Besides what the loader reads: the file's size, the header's size, the
// number of textures and the bounding box. Fields with nothing to say are 0.
void write_header(word_out &w, const tvk_mesh &mesh, const layout &l, float radius)
{
	float lo[3], hi[3];
	bounds(mesh, lo, hi);
	put_u32(w, l.total);
	put_u32(w, TVK_HEADER_SIZE);
	put_u32(w, 0);
	put_u32(w, 0);
	put_u32(w, (uint32_t)mesh.vertices.size());
	put_u32(w, (uint32_t)mesh.coords.size());
	put_u32(w, (uint32_t)texture_count(mesh));
	// These zeros pad from byte 28 to the root bead's offset at 60; the next put_zeros pads from
	// 72 to the box at 80, and the last from 108 to TVK_HEADER_SIZE.
	put_zeros(w, 60 - 28);
	put_u32(w, l.beads[0]);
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
	// Each record here must match TVK_COORD_RECORD_SIZE and TVK_VERTEX_RECORD_SIZE as plan_layout
	// used them, or every bead offset is wrong.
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

void write_beads(word_out &w, const tvk_mesh &mesh, const std::vector<tvk_mesh_bead> &beads,
                 const layout &l)
{
	for (size_t i = 0; i < beads.size(); i++) {
		const tvk_mesh_bead &b = beads[i];
		bool has_polygon = b.polygon != TVK_MESH_NO_POLYGON;
		put_u32(w, b.type);
		// A polygon follows its bead's 16 bytes directly, and children are written as file offsets
		// from the plan.
		put_u32(w, has_polygon ? l.beads[i] + BEAD_SIZE : 0);
		put_u32(w, b.child1 ? l.beads[b.child1] : 0);
		put_u32(w, b.child2 ? l.beads[b.child2] : 0);
		if (!has_polygon)
			continue;
		uint32_t first = mesh.starts[b.polygon], end = mesh.starts[b.polygon + 1];
		put_zeros(w, 32);
		put_u32(w, (uint32_t)mesh.textures[b.polygon]);
		put_zeros(w, 8);
		put_u32(w, end - first);
		for (uint32_t k = first; k < end; k++)
			put_u32(w, mesh.indices[k] * TVK_REF_UNIT);
	}
}

} // namespace

std::string tvk_mesh_write(const tvk_mesh &mesh, float radius, FILE *out)
{
	assert(mesh.starts.size() == mesh.textures.size() + 1);
	// chain is declared here so the beads reference below outlives the condition.
	std::vector<tvk_mesh_bead> chain;
	if (mesh.beads.empty())
		chain = polygon_chain(mesh);
	const std::vector<tvk_mesh_bead> &beads = mesh.beads.empty() ? chain : mesh.beads;
	layout l;
	std::string error;
	if (!plan_layout(mesh, beads, l, error))
		return error;
	std::unique_ptr<word_out> w(new word_out);
	w->f = out;
	write_header(*w, mesh, l, radius);
	write_tables(*w, mesh);
	write_beads(*w, mesh, beads, l);
	flush_words(*w);
	// Any failed fwrite, a failed fflush or the stream's error flag gives an error; out is flushed
	// here but stays open.
	if (w->failed || std::fflush(out) != 0 || std::ferror(out))
		return std::string("write failed: ") + std::strerror(errno);
	return "";
}
