/*
 * Lays out a tvk file in a growable byte vector: each record is appended at the end, after
 * optional zero padding, by tvk_append, which returns its offset. Every field goes through
 * tvk_put_u32, which stores little-endian and grows the vector when the offset lies past the end.
 * The header words at the front are patched separately, so tables, beads and polygons can be added
 * in any order before or after them. tvk_write_model combines these: coordinate and vertex tables,
 * then the beads in pre-order, then the header words pointing at them.
 */
#include "tvk_writer.h"

#include <cstdio>
#include <cstring>
#include <utility>

uint32_t tvk_append(tvk_writer &w, size_t size, size_t gap)
{
	// resize zero-fills both the gap and the record: at size 140 with gap 4 and size 20, the
	// offset is 144 and the new size 164.
	size_t offset = w.bytes.size() + gap;
	w.bytes.resize(offset + size);
	// Offsets are 32-bit words in the file, so the result is narrowed to uint32_t.
	return (uint32_t)offset;
}

void tvk_put_u32(tvk_writer &w, uint32_t offset, uint32_t value)
{
	// A store past the end leaves zero bytes between the old end and the word.
	if (w.bytes.size() < (size_t)offset + 4)
		w.bytes.resize((size_t)offset + 4);
	unsigned char *p = &w.bytes[offset];
	// Least significant byte first, whatever the host order: 0x01020304 becomes 04 03 02 01.
	p[0] = (unsigned char)value;
	p[1] = (unsigned char)(value >> 8);
	p[2] = (unsigned char)(value >> 16);
	p[3] = (unsigned char)(value >> 24);
}

void tvk_put_i32(tvk_writer &w, uint32_t offset, int32_t value)
{
	// The two's complement bit pattern is stored, so -1 becomes ff ff ff ff.
	tvk_put_u32(w, offset, (uint32_t)value);
}

void tvk_put_f32(tvk_writer &w, uint32_t offset, float value)
{
	uint32_t bits;
	// memcpy copies the float's bits without breaking aliasing rules.
	std::memcpy(&bits, &value, sizeof bits);
	tvk_put_u32(w, offset, bits);
}

void tvk_set_model_header(tvk_writer &w, uint32_t num_vertices, uint32_t num_coords,
                          uint32_t bead_root, uint32_t vertex_list,
                          uint32_t vertex_coord, float radius)
{
	tvk_put_u32(w, 16, num_vertices);
	tvk_put_u32(w, 20, num_coords);
	tvk_put_u32(w, 60, bead_root);
	tvk_put_u32(w, 64, vertex_list);
	tvk_put_u32(w, 68, vertex_coord);
	tvk_put_f32(w, 104, radius);
}

void tvk_set_header(tvk_writer &w, const tvk_header &h)
{
	// Every field is one 4-byte word, so the struct is 35 host-order words.
	uint32_t words[TVK_HEADER_SIZE / 4];
	// The struct is copied word for word in host order; tvk_put_u32 then writes each word
	// little-endian at 4 * i.
	std::memcpy(words, &h, sizeof words);
	for (uint32_t i = 0; i < TVK_HEADER_SIZE / 4; i++)
		tvk_put_u32(w, 4 * i, words[i]);
}

uint32_t tvk_add_coords(tvk_writer &w, const std::vector<tvk_coord> &coords, size_t gap)
{
	// The whole table is reserved first so its offset is known; the unwritten last 8 bytes of each
	// record stay zero.
	uint32_t table = tvk_append(w, coords.size() * TVK_COORD_RECORD_SIZE, gap);
	uint32_t at = table;
	for (const tvk_coord &c : coords) {
		tvk_put_f32(w, at, c.x);
		tvk_put_f32(w, at + 4, c.y);
		tvk_put_f32(w, at + 8, c.z);
		at += TVK_COORD_RECORD_SIZE;
	}
	return table;
}

uint32_t tvk_add_vertices(tvk_writer &w, const std::vector<tvk_vertex> &vertices, size_t gap)
{
	uint32_t table = tvk_append(w, vertices.size() * TVK_VERTEX_RECORD_SIZE, gap);
	uint32_t at = table;
	for (const tvk_vertex &v : vertices) {
		// Bytes 0-3 and 24-27 of each vertex record are left zero.
		tvk_put_f32(w, at + 4, v.normal[0]);
		tvk_put_f32(w, at + 8, v.normal[1]);
		tvk_put_f32(w, at + 12, v.normal[2]);
		tvk_put_f32(w, at + 16, v.texcoord[0]);
		tvk_put_f32(w, at + 20, v.texcoord[1]);
		tvk_put_u32(w, at + 28, v.coord);
		at += TVK_VERTEX_RECORD_SIZE;
	}
	return table;
}

uint32_t tvk_add_polygon(tvk_writer &w, int32_t texture, const std::vector<uint32_t> &refs,
                         size_t gap)
{
	// A 48-byte fixed part plus one word per reference: 3 references take 60 bytes, at +48, +52
	// and +56.
	uint32_t poly = tvk_append(w, 48 + 4 * refs.size(), gap);
	tvk_put_i32(w, poly + 32, texture);
	tvk_put_u32(w, poly + 44, (uint32_t)refs.size());
	for (size_t i = 0; i < refs.size(); i++)
		tvk_put_u32(w, poly + 48 + 4 * (uint32_t)i, refs[i]);
	return poly;
}

uint32_t tvk_add_bead(tvk_writer &w, uint32_t type, uint32_t data, uint32_t child1,
                      uint32_t child2, size_t gap)
{
	uint32_t bead = tvk_append(w, 16, gap);
	tvk_put_u32(w, bead, type);
	tvk_put_u32(w, bead + 4, data);
	tvk_put_u32(w, bead + 8, child1);
	tvk_put_u32(w, bead + 12, child2);
	return bead;
}

void tvk_set_bead_data(tvk_writer &w, uint32_t bead, uint32_t data)
{
	tvk_put_u32(w, bead + 4, data);
}

void tvk_set_child1(tvk_writer &w, uint32_t bead, uint32_t child)
{
	tvk_put_u32(w, bead + 8, child);
}

void tvk_set_child2(tvk_writer &w, uint32_t bead, uint32_t child)
{
	tvk_put_u32(w, bead + 12, child);
}

uint32_t tvk_add_chain(tvk_writer &w, uint32_t n, int link, uint32_t type)
{
	if (n == 0)
		return 0;
	// Beads are contiguous, 16 bytes each, so bead i links to first + 16 * (i + 1); the last keeps
	// zero links.
	uint32_t first = tvk_append(w, (size_t)n * 16);
	// Any link other than 1 uses child2.
	uint32_t slot = link == 1 ? 8 : 12;
	for (uint32_t i = 0; i < n; i++) {
		uint32_t bead = first + 16 * i;
		tvk_put_u32(w, bead, type);
		if (i + 1 < n)
			tvk_put_u32(w, bead + slot, bead + 16);
	}
	return first;
}

void tvk_write_model(tvk_writer &w, const tvk_model &m)
{
	uint32_t coords = tvk_add_coords(w, std::vector<tvk_coord>(m.coords, m.coords + m.num_coords));
	uint32_t vertices = tvk_add_vertices(
		w, std::vector<tvk_vertex>(m.vertices, m.vertices + m.num_vertices));
	// The first bead is the next thing appended, so its offset is the current end; with no root,
	// the header still points here, at the end of the file.
	uint32_t root = (uint32_t)w.bytes.size();

	// Pre-order without recursion: each entry is a bead and the word of its
	// parent that must point at it (0 for the root).
	std::vector<std::pair<const tvk_bead *, uint32_t>> stack;
	if (m.root)
		stack.push_back({m.root, 0});
	while (!stack.empty()) {
		// child2 is pushed before child1, so child1's subtree is written first.
		auto [b, link] = stack.back();
		stack.pop_back();
		uint32_t bead = tvk_add_bead(w, b->type);
		// Link 0 marks the root; otherwise the parent's child word, already written, is patched
		// now that this bead's offset is known.
		if (link)
			tvk_put_u32(w, link, bead);
		if (b->polygon) {
			std::vector<uint32_t> refs(b->polygon->indices,
			                           b->polygon->indices + b->polygon->count);
			// Indices become byte references, index * TVK_REF_UNIT.
			for (uint32_t &r : refs)
				r *= TVK_REF_UNIT;
			// The polygon is appended right after its bead, before any child, and its offset goes
			// into the bead's data word.
			tvk_set_bead_data(w, bead, tvk_add_polygon(w, b->polygon->texture, refs));
		}
		if (b->child2)
			stack.push_back({b->child2, bead + 12});
		if (b->child1)
			stack.push_back({b->child1, bead + 8});
	}
	tvk_set_model_header(w, m.num_vertices, m.num_coords, root, vertices, coords, m.radius);
}

bool tvk_write_file(const std::vector<unsigned char> &bytes, const std::string &path)
{
	FILE *f = std::fopen(path.c_str(), "wb");
	if (!f)
		return false;
	bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
	// fclose is checked as well, since buffered bytes may only be written at close.
	return std::fclose(f) == 0 && ok;
}

bool tvk_write_file(const tvk_writer &w, const std::string &path)
{
	return tvk_write_file(w.bytes, path);
}
