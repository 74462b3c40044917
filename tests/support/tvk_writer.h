// Builds tvk files byte by byte for tests, tools and benchmarks.
//
// The builder is deliberately low level: fixtures need layouts that a
// sensible writer would never produce (tables in any order, gaps, references
// that are not multiples of 68, cycles, truncated records), so every helper
// just appends a record at the end and returns its offset, and anything can
// be patched afterwards with the put functions.
#ifndef TVK_WRITER_H
#define TVK_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tvk_read.h"

struct tvk_writer {
	// Starts as a zeroed 140-byte header; resize freely to truncate.
	std::vector<unsigned char> bytes = std::vector<unsigned char>(TVK_HEADER_SIZE);
};

// Appends gap zero bytes, then size zero bytes; returns the offset of the
// latter region.
uint32_t tvk_append(tvk_writer &w, size_t size, size_t gap = 0);

// Store a little-endian word at any offset, growing the file when needed.
void tvk_put_u32(tvk_writer &w, uint32_t offset, uint32_t value);
void tvk_put_i32(tvk_writer &w, uint32_t offset, int32_t value);
void tvk_put_f32(tvk_writer &w, uint32_t offset, float value);

// The six header words the loader reads (offsets 16, 20, 60, 64, 68, 104).
void tvk_set_model_header(tvk_writer &w, uint32_t num_vertices, uint32_t num_coords,
                          uint32_t bead_root, uint32_t vertex_list,
                          uint32_t vertex_coord, float radius);
// All 35 header words, as laid out in tvk_header.
void tvk_set_header(tvk_writer &w, const tvk_header &h);

// Tables: 20-byte coordinate and 40-byte vertex records; bytes the loader
// skips stay zero. Each returns the table's offset.
uint32_t tvk_add_coords(tvk_writer &w, const std::vector<tvk_coord> &coords, size_t gap = 0);
uint32_t tvk_add_vertices(tvk_writer &w, const std::vector<tvk_vertex> &vertices,
                          size_t gap = 0);

// A polygon record: texture at +32, count at +44, raw references from +48.
// References are stored as given (vertex n is n * TVK_REF_UNIT).
uint32_t tvk_add_polygon(tvk_writer &w, int32_t texture, const std::vector<uint32_t> &refs,
                         size_t gap = 0);

// A 16-byte bead: type, data offset, first and second child offsets.
uint32_t tvk_add_bead(tvk_writer &w, uint32_t type, uint32_t data = 0, uint32_t child1 = 0,
                      uint32_t child2 = 0, size_t gap = 0);
// Patch a bead's links after the fact (forward links, cycles, sharing).
void tvk_set_bead_data(tvk_writer &w, uint32_t bead, uint32_t data);
void tvk_set_child1(tvk_writer &w, uint32_t bead, uint32_t child);
void tvk_set_child2(tvk_writer &w, uint32_t bead, uint32_t child);

// n beads of the given type, each linked to the next through child1
// (link 1) or child2 (link 2), the last a leaf. Returns the first bead.
uint32_t tvk_add_chain(tvk_writer &w, uint32_t n, int link, uint32_t type = 0);

// Writes a whole in-memory model in a plain layout: tables, then the beads
// in pre-order, each polygon record right after its bead. Fills the six
// header words. Indices are written as index * TVK_REF_UNIT.
void tvk_write_model(tvk_writer &w, const tvk_model &model);

// Writes the bytes to path; false on any failure.
bool tvk_write_file(const tvk_writer &w, const std::string &path);
bool tvk_write_file(const std::vector<unsigned char> &bytes, const std::string &path);

#endif
