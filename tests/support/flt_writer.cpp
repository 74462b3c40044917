/*
 * Builds flt file images in memory for tests. Each record is appended at the end of the buffer
 * with a 4-byte head of opcode and length, and its body starts as zeros. Fields are then written
 * big-endian at absolute offsets, and the buffer grows as needed. The record helpers return their
 * record's offset so that callers can patch fields afterwards. flt_master_file nests LOD and
 * external-reference pairs between push and pop records, and flt_write_file saves the bytes.
 */
#include "flt_writer.h"

#include <cstdio>
#include <cstring>

// Only enlarges, never shrinks; bytes added by resize are zero, which string fields rely on for
// termination.
static void grow(flt_writer &w, size_t end)
{
	if (w.bytes.size() < end)
		w.bytes.resize(end);
}

// The length field is written as given, independently of body, so tests can build records whose
// stated length disagrees with their real size.
size_t flt_add_record(flt_writer &w, uint16_t opcode, uint16_t length, size_t body)
{
	size_t offset = w.bytes.size();
	grow(w, offset + 4 + body);
	flt_put16(w, offset, opcode);
	flt_put16(w, offset + 2, length);
	return offset;
}

size_t flt_add_record(flt_writer &w, uint16_t opcode, uint16_t length)
{
	// The body is whatever length leaves after the 4-byte head: length 12 gives 8 body bytes, and
	// a length of 4 or less gives none.
	return flt_add_record(w, opcode, length, length > 4 ? length - 4u : 0u);
}

size_t flt_append(flt_writer &w, const std::vector<unsigned char> &bytes)
{
	size_t offset = w.bytes.size();
	w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.end());
	return offset;
}

void flt_put8(flt_writer &w, size_t offset, uint8_t value)
{
	grow(w, offset + 1);
	w.bytes[offset] = value;
}

void flt_put16(flt_writer &w, size_t offset, uint16_t value)
{
	grow(w, offset + 2);
	// Big-endian: 0x1234 is stored as 0x12 then 0x34.
	w.bytes[offset] = (unsigned char)(value >> 8);
	w.bytes[offset + 1] = (unsigned char)value;
}

void flt_put32(flt_writer &w, size_t offset, uint32_t value)
{
	// The high half goes first, so 32-bit and 64-bit values come out big-endian as well.
	flt_put16(w, offset, (uint16_t)(value >> 16));
	flt_put16(w, offset + 2, (uint16_t)value);
}

void flt_put64(flt_writer &w, size_t offset, uint64_t value)
{
	flt_put32(w, offset, (uint32_t)(value >> 32));
	flt_put32(w, offset + 4, (uint32_t)value);
}

void flt_put_float(flt_writer &w, size_t offset, float value)
{
	uint32_t bits;
	// memcpy takes the float's bit pattern without breaking aliasing rules.
	std::memcpy(&bits, &value, sizeof bits);
	flt_put32(w, offset, bits);
}

void flt_put_double(flt_writer &w, size_t offset, double value)
{
	uint64_t bits;
	std::memcpy(&bits, &value, sizeof bits);
	flt_put64(w, offset, bits);
}

void flt_put_string(flt_writer &w, size_t offset, const std::string &text)
{
	// No terminator is written; it comes from bytes already zeroed by record growth.
	grow(w, offset + text.size());
	std::memcpy(w.bytes.data() + offset, text.data(), text.size());
}

size_t flt_add_header(flt_writer &w)
{
	size_t r = flt_add_record(w, 1, FLT_HEADER_SIZE);
	flt_put_string(w, r + 4, "db");
	flt_put32(w, r + 12, 1500);
	return r;
}

// Names longer than their field would run into the next field; the cut
// keeps the terminating zero that readers rely on.
static void put_name(flt_writer &w, size_t offset, const std::string &name)
{
	// The name field starts at r+4, and the texture pattern sits at r+204; 199 characters leave
	// byte 199 of the field zero.
	flt_put_string(w, offset, name.substr(0, 199));
}

size_t flt_add_texture(flt_writer &w, const std::string &file_name, int32_t pattern)
{
	size_t r = flt_add_record(w, 64, FLT_TEXTURE_PALETTE_SIZE);
	put_name(w, r + 4, file_name);
	flt_put32(w, r + 204, (uint32_t)pattern);
	return r;
}

size_t flt_add_lod(flt_writer &w, double switch_in, double switch_out)
{
	size_t r = flt_add_record(w, 73, FLT_LOD_SIZE);
	flt_put_string(w, r + 4, "L1");
	flt_put_double(w, r + 16, switch_in);
	flt_put_double(w, r + 24, switch_out);
	return r;
}

size_t flt_add_external_ref(flt_writer &w, const std::string &file_name)
{
	size_t r = flt_add_record(w, 63, FLT_EXTERNAL_REFERENCE_SIZE);
	put_name(w, r + 4, file_name);
	return r;
}

size_t flt_add_vertex(flt_writer &w, double x, double y, double z)
{
	size_t r = flt_add_record(w, 68, FLT_VERTEX_SIZE);
	flt_put_double(w, r + 8, x);
	flt_put_double(w, r + 16, y);
	flt_put_double(w, r + 24, z);
	return r;
}

size_t flt_add_face(flt_writer &w, int16_t texture)
{
	size_t r = flt_add_record(w, 5, FLT_FACE_SIZE);
	flt_put_string(w, r + 4, "p1");
	flt_put16(w, r + 28, (uint16_t)texture);
	return r;
}

size_t flt_add_vertex_list(flt_writer &w, const std::vector<uint32_t> &offsets)
{
	// The length covers the head plus 4 bytes per offset: 3 offsets give 16.
	size_t r = flt_add_record(w, 72, (uint16_t)(4 + 4 * offsets.size()));
	for (size_t i = 0; i < offsets.size(); i++)
		flt_put32(w, r + 4 + 4 * i, offsets[i]);
	return r;
}

size_t flt_add_push(flt_writer &w)
{
	return flt_add_record(w, 10, 4);
}

size_t flt_add_pop(flt_writer &w)
{
	return flt_add_record(w, 11, 4);
}

flt_writer flt_master_file(const std::vector<std::string> &references, double spacing)
{
	flt_writer w;
	flt_add_header(w);
	flt_add_push(w);
	for (size_t i = 0; i < references.size(); i++) {
		// Bands adjoin: with spacing 100, reference 0 covers 100 down to 0 and reference 1 covers
		// 200 down to 100.
		flt_add_lod(w, spacing * (double)(i + 1), spacing * (double)i);
		flt_add_push(w);
		flt_add_external_ref(w, references[i]);
		flt_add_pop(w);
	}
	flt_add_pop(w);
	return w;
}

void flt_truncate(flt_writer &w, size_t size)
{
	// Only shortens; a size at or past the end leaves the buffer as it is.
	if (size < w.bytes.size())
		w.bytes.resize(size);
}

bool flt_write_file(const flt_writer &w, const std::string &path)
{
	FILE *f = std::fopen(path.c_str(), "wb");
	if (!f)
		return false;
	size_t n = std::fwrite(w.bytes.data(), 1, w.bytes.size(), f);
	bool ok = n == w.bytes.size();
	// A failing fclose counts as failure, since buffered bytes are flushed at close.
	if (std::fclose(f) != 0)
		ok = false;
	return ok;
}
