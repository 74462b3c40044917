// The texture list: the file that gives every texture of a database one
// identifier. Sarnic writes it; the other programs only read it.
//
// Little-endian 32-bit words whatever the host: the next identifier to
// give, then per texture its identifier and a 32-byte name field, then the
// end mark -1. A texture's name is the base name of its path (after the
// last '/'), cut to 31 characters; byte 31 of the field is always zero.
#ifndef TEXTURE_LIST_H
#define TEXTURE_LIST_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
	TEXTURE_LIST_WORD_SIZE = 4,
	TEXTURE_NAME_SIZE = 32,
	// Names are compared on the characters the list keeps, so a texture
	// met in a file and the same texture read back from a list are one.
	TEXTURE_KEY_LENGTH = TEXTURE_NAME_SIZE - 1,
	TEXTURE_LIST_ENTRY_SIZE = TEXTURE_LIST_WORD_SIZE + TEXTURE_NAME_SIZE,
};

static const int32_t TEXTURE_LIST_END_MARK = -1;

// Offset of the base name in the n bytes at name: just after the last '/'
// (only '/' separates; a backslash is part of the name).
size_t texture_base_name_offset(const char *name, size_t n);

// The list's name for the texture whose path is the n bytes at path (up to
// a zero byte, if one comes first): its base name's first 31 characters,
// zero-filled to the field.
void texture_key(const char *path, size_t n, char (&key)[TEXTURE_NAME_SIZE]);
std::string texture_key(const std::string &path);

// How long the part of a name field is that names are compared on: up to
// its first zero byte, at most TEXTURE_KEY_LENGTH bytes.
size_t texture_key_length(const char *field);
// True when the two name fields are one texture's, as names are compared.
bool same_texture_key(const char *a, const char *b);

struct texture_list_entry {
	int32_t id;
	// The field as the file holds it; byte 31 may be other than zero in a
	// list that no Sarnic wrote.
	char field[TEXTURE_NAME_SIZE];
	// Offset of the entry in the file.
	size_t offset;
	// The name: the field up to its first zero byte, at most 32 bytes.
	std::string name() const;
	// The part of the name that names are compared on.
	std::string key() const;
};

enum texture_list_end {
	TEXTURE_LIST_WHOLE,		// ends with the end mark and nothing after
	TEXTURE_LIST_TRAILING,		// bytes follow the end mark
	TEXTURE_LIST_EMPTY,		// no first word at all
	TEXTURE_LIST_SHORT,		// the bytes end before the end mark
};

struct texture_list {
	int32_t next_id = 0;
	std::vector<texture_list_entry> entries;
	texture_list_end end = TEXTURE_LIST_EMPTY;
	// Where parsing stopped: after the end mark, or the length of the
	// bytes when they ended early.
	size_t end_offset = 0;
};

// Parses size bytes. Whole entries before an early end are kept. Never
// reads outside the bytes and allocates at most size / 36 entries.
void parse_texture_list(const unsigned char *bytes, size_t size, texture_list &list);

// Reads the whole file at path, for a reader that looks at more than the
// parsed list (what follows the end mark). Fails as read_texture_list does.
bool read_texture_list_bytes(const char *path, std::vector<unsigned char> &bytes);

// Reads and parses the list at path. False, with errno set, when the file
// cannot be opened or read, or is not a regular file (errno EISDIR or
// EINVAL then).
bool read_texture_list(const char *path, texture_list &list);

#endif
