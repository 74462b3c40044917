// The listing of a texture list, made for reading and for cut and awk:
//
//	next	5
//	0	wall.rgb
//	3	floor.rgb
//
// A first line with the word "next", a tab and the identifier the next new
// texture gets (the file's first word), then one line per entry, in file
// order: its identifier in decimal, a tab and its name. A name may hold any
// byte, so it is written through printable_name: a tab, a line feed or a
// backslash in it is escaped, and one entry is always one line of exactly
// two tab-separated fields.
#ifndef LIST_LISTING_H
#define LIST_LISTING_H

#include <cstdio>

#include "texture_list.h"

// True when the bytes held the first word at all.
bool has_first_word(const texture_list &list);

// Writes the listing of what was parsed: nothing for a list without its
// first word, and only the whole entries of a list that ended early. False
// when the stream failed.
bool print_listing(FILE *out, const texture_list &list);

#endif
