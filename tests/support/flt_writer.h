// Builds OpenFlight files record by record for tests and benchmarks.
//
// Every value is written big-endian, as OpenFlight stores it. The length
// field of a record is whatever the caller asks for and is independent of
// the body actually appended, so fixtures can hold lengths below 4, lengths
// of 32768 and more, and bodies shorter or longer than their length says.
// Records are appended at the end and their offset returned, so any field
// can be patched afterwards with the put functions.
#ifndef FLT_WRITER_H
#define FLT_WRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct flt_writer {
	std::vector<unsigned char> bytes;
};

// Record sizes the helpers below use.
enum {
	FLT_HEADER_SIZE = 260,
	FLT_FACE_SIZE = 64,
	FLT_EXTERNAL_REFERENCE_SIZE = 212,
	FLT_TEXTURE_PALETTE_SIZE = 216,
	FLT_VERTEX_SIZE = 40,
	FLT_LOD_SIZE = 72,
};

// Appends a 4-byte header (opcode, length) and then body zero bytes; the
// body size defaults to length - 4 (none when length <= 4). Returns the
// offset of the record.
size_t flt_add_record(flt_writer &w, uint16_t opcode, uint16_t length);
size_t flt_add_record(flt_writer &w, uint16_t opcode, uint16_t length, size_t body);

// Raw bytes appended as they are (partial headers, garbage, tails).
size_t flt_append(flt_writer &w, const std::vector<unsigned char> &bytes);

// Big-endian stores at any offset; the file grows when needed.
void flt_put8(flt_writer &w, size_t offset, uint8_t value);
void flt_put16(flt_writer &w, size_t offset, uint16_t value);
void flt_put32(flt_writer &w, size_t offset, uint32_t value);
void flt_put64(flt_writer &w, size_t offset, uint64_t value);
void flt_put_float(flt_writer &w, size_t offset, float value);
void flt_put_double(flt_writer &w, size_t offset, double value);
// Copies the characters of text (no terminating zero is added; the bytes
// after it are whatever was there, normally zero).
void flt_put_string(flt_writer &w, size_t offset, const std::string &text);

// Header record (opcode 1, 260 bytes): ID "db", format revision 1500.
size_t flt_add_header(flt_writer &w);
// Texture palette record (opcode 64, 216 bytes): file name at 4 (cut to
// 199 characters so the record keeps its zero), pattern index at 204.
size_t flt_add_texture(flt_writer &w, const std::string &file_name, int32_t pattern = 0);
// Level-of-detail record (opcode 73, 72 bytes): switch-in and switch-out
// distances at 16 and 24.
size_t flt_add_lod(flt_writer &w, double switch_in = 0.0, double switch_out = 0.0);
// External reference record (opcode 63, 212 bytes): file name at 4 (cut to
// 199 characters).
size_t flt_add_external_ref(flt_writer &w, const std::string &file_name);
// Vertex with color (opcode 68, 40 bytes): x, y, z at 8, 16, 24.
size_t flt_add_vertex(flt_writer &w, double x, double y, double z);
// Face (opcode 5, 64 bytes): texture pattern index at 28.
size_t flt_add_face(flt_writer &w, int16_t texture = -1);
// Vertex list (opcode 72): one 32-bit offset per vertex after the header.
size_t flt_add_vertex_list(flt_writer &w, const std::vector<uint32_t> &offsets);
// Push (10) and pop (11) level records, 4 bytes each.
size_t flt_add_push(flt_writer &w);
size_t flt_add_pop(flt_writer &w);

// A master file: under the header, one level-of-detail record per
// reference, each switching in at spacing times one more than the one
// before, with the external reference pushed beneath it.
flt_writer flt_master_file(const std::vector<std::string> &references, double spacing);

// Cuts the file to size bytes (inside a body or a header, as needed).
void flt_truncate(flt_writer &w, size_t size);

// Writes the bytes to path; false on any failure.
bool flt_write_file(const flt_writer &w, const std::string &path);

#endif
