// A small read cache over a seekable file: a few windows that seeks land
// in, word reads bounded by the file's size, and a sticky failure flag.
// The loader reads the tvk format through it; nothing else does.
#ifndef TVK_READ_CACHE_H
#define TVK_READ_CACHE_H

#include <cstdint>
#include <cstdio>

struct tvk_stream;

// Takes over the buffering of f (left open; the caller closes it). Returns
// nullptr when f cannot be sized or memory is short.
tvk_stream *open_stream(FILE *f);
void close_stream(tvk_stream *s);

uint64_t stream_size(const tvk_stream *s);
// Whether length bytes from offset lie inside the file.
bool fits(const tvk_stream *s, uint64_t offset, uint64_t length);
// Sticky: once a read has failed, every later read yields 0.
bool failed(const tvk_stream *s);

void seek(tvk_stream *s, uint64_t offset);
// n is at most a few dozen bytes: the position may pass the window's end.
void skip(tvk_stream *s, uint32_t n);
uint32_t get_u32(tvk_stream *s);
float get_f32(tvk_stream *s);

#endif
