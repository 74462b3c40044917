// A hash index over the registry's entries, so that looking a texture up
// costs the same with 100,000 textures as with ten. The registry's list
// stays the one record of order and identifiers; the index only answers
// "is this name there". Names are keyed as the registry compares them: on
// their first TEXTURE_KEY_LENGTH characters, up to a zero byte.
#ifndef TEXTURE_INDEX_H
#define TEXTURE_INDEX_H

#include "hash_table.h"

struct texture_entry;

// The entries' addresses in a hash table. Owns the table, not the entries.
struct texture_index {
	hash_table table;
};

// The entry whose name equals name as compared, or nullptr.
texture_entry *index_find(const texture_index &index, const char *name);

// Makes room for one more entry; false when no memory is left, with the
// index as it was.
bool index_reserve(texture_index &index);

// Adds e, whose name the index does not hold yet. Needs the room that
// index_reserve made.
void index_add(texture_index &index, texture_entry *e);

// Frees the table; the entries are the registry's to free.
void index_clear(texture_index &index);

#endif
