// File access through descriptors: one input side and one output side.
//
// Every operation reports failure through its result and prints nothing.
// The input side reads through a buffer of its own so that reading a file
// record by record costs no system call per record; the position that the
// operations report and rely on is the position of the next byte handed
// out, never the descriptor's.
#ifndef BINARY_FILE_H
#define BINARY_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "little_endian.h"

// Tests build the reader with a buffer of a few bytes, so that reads
// across its refills happen in every test.
#ifndef SARNIC_READ_BUFFER_SIZE
#define SARNIC_READ_BUFFER_SIZE (64 * 1024)
#endif

class binary_file {
public:
	int in = -1;	// descriptor of the input side, -1 when closed
	int out = -1;	// descriptor of the output side, -1 when closed

	binary_file() = default;
	~binary_file();
	binary_file(const binary_file &) = delete;
	binary_file &operator=(const binary_file &) = delete;

	// Each opens one side; false when it cannot, or is open already.
	bool open_in(const char *name);
	bool open_out(const char *name);
	// Takes fd, open for writing, as the output side, which then closes
	// it; false, leaving fd to the caller, when the side was already open.
	bool attach_out(int fd);
	// False when the side was not open, or closing it failed.
	bool close_in();
	bool close_out();
	int32_t seek_out(int32_t offset, int origin);
	int eof()
	{
		return pos < end ? 0 : refill_at_end();
	}
	int32_t write(const void *data, size_t n);
	int32_t read(void *buffer, size_t n)
	{
		// n - 1 wraps for n == 0, which the slow path answers.
		if (n - 1 < end - pos) {
			std::memcpy(buffer, buf + pos, n);
			pos += n;
			return (int32_t)n;
		}
		return read_through(buffer, n);
	}

	// The next bytes as a little-endian value, the first byte lowest,
	// whatever the host's order; bytes past the end of the file count as
	// zero.
	uint16_t read2()
	{
		unsigned char b[2] = {0, 0};
		if (end - pos >= 2)
			std::memcpy(b, buf + pos, 2), pos += 2;
		else
			read(b, 2);
		return (uint16_t)(b[0] | b[1] << 8);
	}
	int32_t read4()
	{
		unsigned char b[4] = {0, 0, 0, 0};
		if (end - pos >= 4)
			std::memcpy(b, buf + pos, 4), pos += 4;
		else
			read(b, 4);
		return (int32_t)le32_load(b);
	}

private:
	enum { BUFFER_SIZE = SARNIC_READ_BUFFER_SIZE };
	unsigned char buf[BUFFER_SIZE];
	size_t pos = 0;	// next byte to hand out
	size_t end = 0;	// one past the last buffered byte

	int fill();
	int refill_at_end();
	int32_t read_through(void *buffer, size_t n);
};

// Opens name read-only, refusing anything that is not a regular file
// without ever blocking on it (a FIFO with no writer, for instance).
// Returns a descriptor, or -1.
int open_regular_file(const char *name);

#endif
