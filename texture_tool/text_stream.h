// A text file read through a buffered stream, in text mode.
//
// Linux has no text mode, so the stream keeps one of its own: a carriage
// return followed by a line feed reads as one line end, and the byte 1A
// ends the file wherever it stands. The formatted reads are built on that
// layer rather than on the C library's, so that they see the same
// characters and every string they store is bounded by its field.
#ifndef TEXT_STREAM_H
#define TEXT_STREAM_H

#include <cstddef>
#include <cstdio>

class text_stream {
public:
	FILE *in = nullptr;

	text_stream() = default;
	virtual ~text_stream();
	text_stream(const text_stream &) = delete;
	text_stream &operator=(const text_stream &) = delete;

	FILE *open_in(const char *name);
	int close();
	// Nonzero once a read has met the end of the file.
	int eof() const { return at_end; }
	// Up to and including the next line end, at most size - 1 characters,
	// zero-terminated; nullptr when the file ends before any character.
	char *get_line(char *buffer, int size);
	// One conversion, "%d", "%s" or "%c", optionally with a field width.
	// target_size is the size of the target in bytes and bounds what is
	// stored. Returns 1 when a value was stored, 0 when the input does not
	// match, -1 when the input ends before the conversion.
	int scan_value(const char *format, void *target, size_t target_size);

private:
	bool at_end = false;
	int pushed[2];		// characters given back by a failed match
	int n_pushed = 0;

	int get_char();
	void unget_char(int c);
	int skip_space();
	int scan_int(int *target);
	int scan_string(char *target, size_t room);
};

#endif
