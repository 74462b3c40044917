// Printing of a tvk file's 140-byte header, decoded by tvk_decode_header;
// kept apart from main so that the tests and the fuzzer reach it without a
// file.
#ifndef TVK_DUMP_H
#define TVK_DUMP_H

#include <cstdio>

#include "tvk_format.h"

// Prints the listing of the header's fields; returns printf's result
// (negative when the stream fails).
int tvk_print_header(FILE *out, const tvk_header &h);

#endif
