/*
 * Writes a tvk_mesh as a tvk file in two passes. plan_layout first checks every index and the bead
 * tree, then gives each record its offset: header, coordinate table, vertex table, then each bead
 * followed at once by its polygon record. The writing pass emits them in that same order through a
 * 64 KiB buffer, so the offsets stored in the header and the bead links match where the records
 * land. A mesh without beads gets a chain of polygon beads. Errors come back as text, and an empty
 * string means success.
 */
#include "tvk_write.h"

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "tvk_radius.h"

// starts holds the end of each polygon in indices, after one leading entry, so polygon p spans
// starts[p] to starts[p+1]; from {0}, adding a triangle and then a quad gives {0, 3, 7}.
void tvk_mesh_add_polygon(tvk_mesh &mesh, int32_t texture, const uint32_t *corners,
                          uint32_t count)
{
	mesh.textures.push_back(texture);
	mesh.indices.insert(mesh.indices.end(), corners, corners + count);
	mesh.starts.push_back((uint32_t)mesh.indices.size());
}

float tvk_mesh_view_radius(const tvk_mesh &mesh)
{
	return tvk_framing_radius(tvk_bounding_radius(mesh.coords.data(), mesh.coords.size()));
}

namespace {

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
	if (b.polygon == TVK_MESH_NO_POLYGON)
		return TVK_BEAD_RECORD_SIZE;
	// The polygon record sits directly after its bead, so both are counted in the bead's size.
	return TVK_BEAD_RECORD_SIZE +
	       tvk_polygon_record_size(mesh.starts[b.polygon + 1] - mesh.starts[b.polygon]);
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
			// Because a child must come after its parent, bead 0 can never be a child and is
			// always the root; linked refuses a bead with a second parent.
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
	// The largest index that still fits a 32-bit reference is UINT32_MAX / TVK_REF_UNIT, so the
	// count may be one more than that.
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
	if (!check_tree(mesh, beads, error))
		return false;
	uint64_t at = TVK_HEADER_SIZE;
	l.coords = (uint32_t)at;
	at += (uint64_t)mesh.coords.size() * TVK_COORD_RECORD_SIZE;
	uint64_t vertices = at;
	at += (uint64_t)mesh.vertices.size() * TVK_VERTEX_RECORD_SIZE;
	l.beads.resize(beads.size());
	// The loop stops once an offset passes 32 bits, so the cast never truncates and the 64-bit sum
	// cannot overflow.
	for (size_t i = 0; i < beads.size() && at <= UINT32_MAX; i++) {
		l.beads[i] = (uint32_t)at;
		at += bead_bytes(mesh, beads[i]);
	}
	if (at > UINT32_MAX) {
		error = "the model does not fit in a file with 32-bit offsets";
		return false;
	}
	// Every earlier offset is below the final total, so it fits once the total has passed the
	// check.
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
	// A failure stays set, and used is still reset, so later puts keep going and the error is
	// reported once at the end.
	if (w.used && std::fwrite(w.buf, 1, w.used, w.f) != w.used)
		w.failed = true;
	w.used = 0;
}

// A record is put together in place, its unused bytes zero, then copied in.
void put_bytes(word_out &w, const unsigned char *bytes, size_t n)
{
	if (w.used + n > sizeof w.buf)
		flush_words(w);
	std::memcpy(w.buf + w.used, bytes, n);
	w.used += n;
}

void put_u32(word_out &w, uint32_t v)
{
	unsigned char b[4];
	tvk_store_u32(b, v);
	put_bytes(w, b, sizeof b);
}

// A mesh with no coordinates gets a box from 0 to 0; otherwise the first coordinate seeds both
// corners.
void bounds(const tvk_mesh &mesh, float lo[3], float hi[3])
{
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

// This is one more than the highest texture index; for textures {-1, 2, 0} it gives 3, and
// untextured polygons alone give 0.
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
	tvk_header h;
	std::memset(&h, 0, sizeof h);
	h.TotalSize = (int32_t)l.total;
	h.StructureSize = TVK_HEADER_SIZE;
	h.TotalVertices = (int32_t)mesh.vertices.size();
	h.TotalCoord = (int32_t)mesh.coords.size();
	h.TotalTextures = texture_count(mesh);
	h.BeadRoot = l.beads[0];
	h.VertexList = l.vertices;
	h.VertexCoord = l.coords;
	bounds(mesh, h.ObjectMin, h.ObjectMax);
	h.ObjectRadius = radius;
	unsigned char bytes[TVK_HEADER_SIZE];
	tvk_encode_header(h, bytes);
	put_bytes(w, bytes, sizeof bytes);
}

void write_tables(word_out &w, const tvk_mesh &mesh)
{
	for (const tvk_coord &c : mesh.coords) {
		unsigned char r[TVK_COORD_RECORD_SIZE] = {};
		unsigned char *xyz = r + TVK_COORD_OFF_XYZ;
		tvk_store_f32(xyz, c.x);
		tvk_store_f32(xyz + 4, c.y);
		tvk_store_f32(xyz + 8, c.z);
		put_bytes(w, r, sizeof r);
	}
	for (const tvk_vertex &v : mesh.vertices) {
		unsigned char r[TVK_VERTEX_RECORD_SIZE] = {};
		for (int k = 0; k < 3; k++)
			tvk_store_f32(r + TVK_VERTEX_OFF_NORMAL + 4 * k, v.normal[k]);
		for (int k = 0; k < 2; k++)
			tvk_store_f32(r + TVK_VERTEX_OFF_TEXCOORD + 4 * k, v.texcoord[k]);
		tvk_store_u32(r + TVK_VERTEX_OFF_COORD, v.coord);
		put_bytes(w, r, sizeof r);
	}
}

void write_beads(word_out &w, const tvk_mesh &mesh, const std::vector<tvk_mesh_bead> &beads,
                 const layout &l)
{
	for (size_t i = 0; i < beads.size(); i++) {
		const tvk_mesh_bead &b = beads[i];
		bool has_polygon = b.polygon != TVK_MESH_NO_POLYGON;
		unsigned char r[TVK_BEAD_RECORD_SIZE];
		// This agrees with bead_bytes: the polygon record begins right after the bead's 16 bytes.
		uint32_t polygon = has_polygon ? l.beads[i] + TVK_BEAD_RECORD_SIZE : 0;
		tvk_store_u32(r + TVK_BEAD_OFF_TYPE, b.type);
		tvk_store_u32(r + TVK_BEAD_OFF_DATA, polygon);
		// A child index becomes that bead's file offset. 0 can mean no child because bead 0 is
		// never a child.
		tvk_store_u32(r + TVK_BEAD_OFF_CHILD1, b.child1 ? l.beads[b.child1] : 0);
		tvk_store_u32(r + TVK_BEAD_OFF_CHILD2, b.child2 ? l.beads[b.child2] : 0);
		put_bytes(w, r, sizeof r);
		if (!has_polygon)
			continue;
		uint32_t first = mesh.starts[b.polygon], end = mesh.starts[b.polygon + 1];
		unsigned char head[TVK_POLYGON_HEAD_SIZE] = {};
		tvk_store_u32(head + TVK_POLYGON_OFF_TEXTURE, (uint32_t)mesh.textures[b.polygon]);
		tvk_store_u32(head + TVK_POLYGON_OFF_COUNT, end - first);
		put_bytes(w, head, sizeof head);
		// Each reference is stored as the index times TVK_REF_UNIT, which the loader divides back;
		// the vertex limit in plan_layout keeps the product within 32 bits.
		for (uint32_t k = first; k < end; k++)
			put_u32(w, mesh.indices[k] * TVK_REF_UNIT);
	}
}

} // namespace

std::string tvk_mesh_write(const tvk_mesh &mesh, float radius, FILE *out)
{
	assert(mesh.starts.size() == mesh.textures.size() + 1);
	std::vector<tvk_mesh_bead> chain;
	if (mesh.beads.empty())
		chain = polygon_chain(mesh);
	const std::vector<tvk_mesh_bead> &beads = mesh.beads.empty() ? chain : mesh.beads;
	layout l;
	std::string error;
	if (!plan_layout(mesh, beads, l, error))
		return error;
	// The 64 KiB buffer is allocated on the heap, not on the stack.
	std::unique_ptr<word_out> w(new word_out);
	w->f = out;
	write_header(*w, mesh, l, radius);
	write_tables(*w, mesh);
	write_beads(*w, mesh, beads, l);
	flush_words(*w);
	// Output is counted as failed if any buffered fwrite failed, if the final fflush failed, or if
	// the stream's error flag is set.
	if (w->failed || std::fflush(out) != 0 || std::ferror(out))
		return std::string("write failed: ") + std::strerror(errno);
	return "";
}
