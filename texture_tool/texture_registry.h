// The texture registry and the texture list file it is saved as (its
// layout: texture_list.h).
#ifndef TEXTURE_REGISTRY_H
#define TEXTURE_REGISTRY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "texture_index.h"
#include "texture_list.h"

class binary_file;
struct flt_record;


struct texture_entry {
	char name[TEXTURE_NAME_SIZE];
	int32_t id;
	texture_entry *next;
};

struct texture_registry {
	texture_entry *first = nullptr;
	texture_entry *last = nullptr;
	int32_t next_id = 0;
	// Every distinct name of the list, for register_texture's look-up.
	// A loaded list may hold a name twice; only its first entry is indexed.
	texture_index index;
	// The names that fill the list's field, which a longer name may be
	// cut to: for each registered in this run, the whole name it came
	// from. Few names are that long, so these stay small.
	std::unordered_map<std::string, std::string> whole_names;
	// Every such name met, so that what became of each is told once.
	std::unordered_set<std::string> told;
};

// What became of a texture name that fills the list's field.
enum name_fate {
	NAME_KEPT,		// nothing to tell: it fits, or was told before
	NAME_CUT,		// cut to the list's length, and registered so
	NAME_CUT_LISTED,	// cut to a name that the loaded list holds
	NAME_SHARED,		// its name as kept is another texture's (other)
};

struct name_cut {
	name_fate fate = NAME_KEPT;
	std::string whole;	// the base name as the record gives it
	std::string kept;	// what the list keeps of it
	std::string other;	// NAME_SHARED: the whole name registered first
};

// Frees every entry and the index, and sets next_id to 0.
void clear_registry(texture_registry &registry);

// Offers one record as read_record returned it, before convert_record (the
// name is read from the file's bytes). 0: not a texture palette record; 1:
// its texture is registered (new or known); -1: no memory left. When cut
// is given, it says what became of a name that the list cannot keep whole
// or that shares its kept form with another.
int register_texture(texture_registry &registry, const flt_record *record,
                     name_cut *cut = nullptr);

// Loads the list at path through the closed input side of file, which is
// closed again on return. A list that cannot be opened loads nothing; one
// that ends early keeps the whole entries read before its end. 0 when
// done, -1 when no memory is left.
int load_texture_list(texture_registry &registry, binary_file &file, const char *path);

// Writes the registry through the open output side of file, empties the
// registry and closes the output side. 0 when every write and the close
// succeeded, -1 otherwise.
int write_texture_list(texture_registry &registry, binary_file &file);

#endif
