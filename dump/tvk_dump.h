// Decoding and printing of a tvk file's 140-byte header, kept apart from
// main so that the tests and the fuzzer reach it without a file.
#ifndef TVK_DUMP_H
#define TVK_DUMP_H

#include <cstdio>

#include "tvk_format.h"

// Decodes the 35 little-endian words at bytes[0..TVK_HEADER_SIZE).
tvk_header tvk_decode_header(const unsigned char *bytes);

// Prints the listing of the header's fields; returns printf's result
// (negative when the stream fails).
int tvk_print_header(FILE *out, const tvk_header &h);

#endif
