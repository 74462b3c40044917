/*
 * Turns texture paths into the names a texture list keeps, compares those names, and reads a list
 * file into entries. parse_texture_list walks the bytes word by word: the next identifier first,
 * then entries of an identifier and a name field, until the end mark or the end of the bytes.
 * read_texture_list_bytes loads a regular file through read_all, and read_texture_list chains that
 * load with the parse.
 */
#include "texture_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "little_endian.h"

size_t texture_base_name_offset(const char *name, size_t n)
{
	size_t after = 0;
	// Example: "a/b/c.png" with n 9 gives 4, just after the second '/'; a name with no '/' gives
	// 0.
	for (size_t i = 0; i < n; i++)
		if (name[i] == '/')
			after = i + 1;
	return after;
}

void texture_key(const char *path, size_t n, char (&key)[TEXTURE_NAME_SIZE])
{
	// Cutting at the first zero byte first keeps a '/' that lies after it from moving the base
	// name.
	n = strnlen(path, n);
	size_t base = texture_base_name_offset(path, n);
	size_t keep = n - base;
	if (keep > (size_t)TEXTURE_KEY_LENGTH)
		keep = TEXTURE_KEY_LENGTH;
	std::memcpy(key, path + base, keep);
	// keep is at most 31, so this always zeroes at least byte 31 of the field.
	std::memset(key + keep, 0, TEXTURE_NAME_SIZE - keep);
}

std::string texture_key(const std::string &path)
{
	char key[TEXTURE_NAME_SIZE];
	texture_key(path.data(), path.size(), key);
	return std::string(key, strnlen(key, TEXTURE_NAME_SIZE));
}

size_t texture_key_length(const char *field)
{
	return strnlen(field, TEXTURE_KEY_LENGTH);
}

bool same_texture_key(const char *a, const char *b)
{
	return std::strncmp(a, b, TEXTURE_KEY_LENGTH) == 0;
}

std::string texture_list_entry::key() const
{
	return std::string(field, texture_key_length(field));
}

std::string texture_list_entry::name() const
{
	return std::string(field, strnlen(field, TEXTURE_NAME_SIZE));
}

static int32_t word_at(const unsigned char *bytes)
{
	return (int32_t)le32_load(bytes);
}

void parse_texture_list(const unsigned char *bytes, size_t size, texture_list &list)
{
	list = texture_list();
	// Fewer than 4 bytes cannot hold even the next identifier, so nothing is read from them.
	if (size < TEXTURE_LIST_WORD_SIZE) {
		list.end = size == 0 ? TEXTURE_LIST_EMPTY : TEXTURE_LIST_SHORT;
		list.end_offset = size;
		return;
	}
	list.next_id = word_at(bytes);
	size_t at = TEXTURE_LIST_WORD_SIZE;
	// Bounded by the bytes present, so a forged list cannot make this allocate more than (size -
	// 4) / 36 entries.
	list.entries.reserve((size - at) / TEXTURE_LIST_ENTRY_SIZE);
	for (;;) {
		if (size - at < TEXTURE_LIST_WORD_SIZE)
			break;
		int32_t id = word_at(bytes + at);
		// The end mark is tested before a whole entry is required, so 8 bytes of next identifier
		// and mark alone give TEXTURE_LIST_WHOLE with no entries.
		if (id == TEXTURE_LIST_END_MARK) {
			at += TEXTURE_LIST_WORD_SIZE;
			list.end = at == size ? TEXTURE_LIST_WHOLE : TEXTURE_LIST_TRAILING;
			list.end_offset = at;
			return;
		}
		if (size - at < TEXTURE_LIST_ENTRY_SIZE)
			break;
		texture_list_entry e;
		e.id = id;
		e.offset = at;
		std::memcpy(e.field, bytes + at + TEXTURE_LIST_WORD_SIZE, TEXTURE_NAME_SIZE);
		list.entries.push_back(e);
		at += TEXTURE_LIST_ENTRY_SIZE;
	}
	list.end = TEXTURE_LIST_SHORT;
	list.end_offset = size;
}

// The whole of a regular file, read through fd.
static bool read_all(int fd, std::vector<unsigned char> &bytes)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return false;
	if (S_ISDIR(st.st_mode)) {
		errno = EISDIR;
		return false;
	}
	if (!S_ISREG(st.st_mode)) {
		errno = EINVAL;
		return false;
	}
	// The size is only a hint: the file may change while it is read.
	bytes.reserve((size_t)st.st_size);
	unsigned char buffer[65536];
	for (;;) {
		ssize_t n = read(fd, buffer, sizeof buffer);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return false;
		if (n == 0)
			return true;
		bytes.insert(bytes.end(), buffer, buffer + n);
	}
}

bool read_texture_list_bytes(const char *path, std::vector<unsigned char> &bytes)
{
	bytes.clear();
	// O_NONBLOCK keeps the open from waiting on a FIFO with no writer; read_all then refuses such
	// a file as not regular.
	int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return false;
	bool ok = read_all(fd, bytes);
	// close may change errno, so the read's errno is restored for the caller.
	int saved = errno;
	close(fd);
	errno = saved;
	return ok;
}

bool read_texture_list(const char *path, texture_list &list)
{
	std::vector<unsigned char> bytes;
	if (!read_texture_list_bytes(path, bytes))
		return false;
	parse_texture_list(bytes.data(), bytes.size(), list);
	return true;
}
