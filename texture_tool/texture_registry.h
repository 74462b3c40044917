// The texture registry and the texture list file it is saved as.
//
// The list is little-endian: next_id, then per texture its id and a
// 32-byte zero-ended name, then the end mark -1.
#ifndef TEXTURE_REGISTRY_H
#define TEXTURE_REGISTRY_H

#include <cstddef>
#include <cstdint>

class binary_file;
struct flt_record;

enum { TEXTURE_NAME_SIZE = 32 };

struct texture_entry {
	char name[TEXTURE_NAME_SIZE];
	int32_t id;
	texture_entry *next;
};

struct texture_registry {
	texture_entry *first = nullptr;
	texture_entry *last = nullptr;
	int32_t next_id = 0;
};

// Frees every entry and sets next_id to 0.
void clear_registry(texture_registry &registry);

// The index of the character after the last '/' of a name of n
// characters, 0 when there is none.
size_t base_name_offset(const char *name, size_t n);
size_t base_name_offset(const char *name);

// Copies the base name of the file that a texture palette or external
// reference record names (the string 4 bytes in) into field, at most keep
// characters, and zero-fills the rest of the field (size keep + 1 or more).
// The name is bounded by the record's buffer: a record longer than its
// structure may hold no zero at all.
void copy_record_base_name(const flt_record *record, char *field, size_t field_size,
                           size_t keep);

// Offers one converted record. 0: not a texture palette record; 1: its
// texture is registered (new or known); -1: no memory left.
int register_texture(texture_registry &registry, const flt_record *record);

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
