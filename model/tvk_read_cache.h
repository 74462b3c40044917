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
tvk_stream *open_stream(int fd, uint64_t size);
void close_stream(tvk_stream *s);

uint64_t stream_size(const tvk_stream *s);
// Whether length bytes from offset lie inside the file.
bool fits(const tvk_stream *s, uint64_t offset, uint64_t length);
// Sticky: once a read has failed, every later read fails too.
bool failed(const tvk_stream *s);

void seek(tvk_stream *s, uint64_t offset);
// n is at most a few dozen bytes: the position may pass the window's end.
void skip(tvk_stream *s, uint32_t n);
// The next n bytes (n at most 40) inside the window, the position moved
// past them; nullptr once a read has failed.
const unsigned char *take(tvk_stream *s, size_t n);
// The next words of an array of at most max words, as many as the window
// holds in one piece and at least one: sets *got and moves past them;
// nullptr once a read has failed.
const unsigned char *take_words(tvk_stream *s, uint32_t max, uint32_t *got);

#endif
