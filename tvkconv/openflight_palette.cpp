#include "openflight_palette.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

#include <memory>

namespace {

enum : uint16_t {
	OPCODE_HEADER = 1,
	OPCODE_PUSH = 10,
	OPCODE_CONTINUATION = 23,
	OPCODE_COLOR_PALETTE = 32,
};

// Every record starts with its opcode and its length, the 4 bytes of this
// start included, as big-endian 16-bit words.
constexpr uint64_t record_start_size = 4;

// The palette record: 128 reserved bytes, then 1024 colours of four bytes
// (alpha, blue, green, red). White, at full alpha, is what a face without a
// colour of its own is drawn in.
constexpr size_t palette_reserved = 128;
constexpr size_t palette_colors = 1024;
constexpr size_t palette_record_size = record_start_size + palette_reserved + 4 * palette_colors;

struct file_closer {
	void operator()(FILE *f) const { fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

struct record_start {
	uint16_t opcode = 0;
	uint16_t length = 0;
};

bool read_record_start(FILE *f, uint64_t at, record_start &r)
{
	unsigned char b[record_start_size];
	if (fseeko(f, (off_t)at, SEEK_SET) != 0 || fread(b, 1, sizeof b, f) != sizeof b)
		return false;
	r.opcode = (uint16_t)(b[0] << 8 | b[1]);
	r.length = (uint16_t)(b[2] << 8 | b[3]);
	return true;
}

// Where the default palette goes in the file of size bytes: after the
// header record and the continuations that lengthen it. 0 when the file
// holds a colour palette record before its first push, or does not start
// with a whole header record. Each step moves on by at least a record
// start, so the walk ends within the file.
uint64_t palette_place(FILE *f, uint64_t size)
{
	record_start r;
	if (!read_record_start(f, 0, r) || r.opcode != OPCODE_HEADER || r.length < record_start_size ||
	    r.length > size)
		return 0;
	uint64_t place = r.length;
	bool after_header = true;
	for (uint64_t at = r.length; at + record_start_size <= size; at += r.length) {
		if (!read_record_start(f, at, r))
			break;
		if (r.opcode == OPCODE_COLOR_PALETTE)
			return 0;
		if (r.opcode == OPCODE_PUSH || r.length < record_start_size)
			break;
		after_header = after_header && r.opcode == OPCODE_CONTINUATION && at + r.length <= size;
		if (after_header)
			place = at + r.length;
	}
	return place;
}

void put_default_palette(unsigned char *at)
{
	memset(at, 0, record_start_size + palette_reserved);
	at[0] = OPCODE_COLOR_PALETTE >> 8;
	at[1] = OPCODE_COLOR_PALETTE & 0xff;
	at[2] = (unsigned char)(palette_record_size >> 8);
	at[3] = (unsigned char)(palette_record_size & 0xff);
	memset(at + record_start_size + palette_reserved, 0xff, 4 * palette_colors);
}

std::string size_in_mb(uint64_t bytes)
{
	return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB";
}

} // namespace

openflight_bytes with_default_palette(const std::string &path, uint64_t max_bytes)
{
	openflight_bytes out;
	file_ptr f(fopen(path.c_str(), "rbe"));
	if (!f)
		return out;
	off_t end = fseeko(f.get(), 0, SEEK_END) == 0 ? ftello(f.get()) : -1;
	if (end < 0)
		return out;
	uint64_t size = (uint64_t)end;
	uint64_t place = palette_place(f.get(), size);
	if (place == 0)
		return out;
	out.palette_added = true;
	if (size > max_bytes) {
		out.error = "larger than " + size_in_mb(max_bytes) + " without a colour palette";
		return out;
	}
	// The part after the palette is read up to the size seen above: a file
	// that grows meanwhile is read as it was, one cut short as it is.
	out.bytes.resize(size + palette_record_size);
	unsigned char *b = (unsigned char *)&out.bytes[0];
	put_default_palette(b + place);
	errno = 0;
	bool ok = fseeko(f.get(), 0, SEEK_SET) == 0 && fread(b, 1, place, f.get()) == place;
	size_t tail = ok ? fread(b + place + palette_record_size, 1, size - place, f.get()) : 0;
	if (!ok || ferror(f.get())) {
		out.error = errno != 0 ? strerror(errno) : "cut short while it was read";
		out.bytes.clear();
		return out;
	}
	out.bytes.resize(place + palette_record_size + tail);
	return out;
}
