// A small read cache over a regular file: a few windows that seeks land
// in, reads bounded by the file's size, and a sticky failure flag. Records
// are decoded straight from the window they lie in, never copied out first.
// The loader reads the tvk format through it; nothing else does.
#ifndef TVK_READ_CACHE_H
#define TVK_READ_CACHE_H

#include <cstdint>
#include <cstddef>

struct tvk_stream;

// Reads from fd (left open; the caller closes it), whose size is given.
// Returns nullptr when memory is short.
tvk_stream *tvk_stream_open(int fd, uint64_t size);
void tvk_stream_close(tvk_stream *s);

uint64_t tvk_stream_size(const tvk_stream *s);
// Whether length bytes from offset lie inside the file.
bool tvk_stream_fits(const tvk_stream *s, uint64_t offset, uint64_t length);

void tvk_stream_seek(tvk_stream *s, uint64_t offset);
// n is at most a few dozen bytes: the position may pass the window's end.
void tvk_stream_skip(tvk_stream *s, uint32_t n);
// The next n bytes (n at most 40) inside the window, the position moved
// past them. nullptr when they cannot be read, and for every read after:
// the failure is sticky.
const unsigned char *tvk_stream_take(tvk_stream *s, size_t n);
// The next words of an array of at most max words, as many as the window
// holds in one piece and at least one: sets *got and moves past them;
// nullptr as tvk_stream_take.
const unsigned char *tvk_stream_take_words(tvk_stream *s, uint32_t max, uint32_t *got);

#endif
