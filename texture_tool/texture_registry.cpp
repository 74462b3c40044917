#include "texture_registry.h"

#include <cstdlib>
#include <cstring>

#include "binary_file.h"
#include "flt_record.h"

// The list keeps 31 characters of a name (byte 31 is always zero), so
// names are compared on those alone: a texture met in a file and the same
// texture read back from a list written earlier are then one entry.
static const size_t STORED_NAME_LENGTH = TEXTURE_NAME_SIZE - 1;

static const int32_t LIST_END_MARK = -1;

void clear_registry(texture_registry &registry)
{
	while (texture_entry *e = registry.first) {
		registry.first = e->next;
		std::free(e);
	}
	registry.last = nullptr;
	registry.next_id = 0;
}

static void append_entry(texture_registry &registry, texture_entry *e)
{
	if (registry.first)
		registry.last->next = e;
	else
		registry.first = e;
	registry.last = e;
}

static bool is_registered(const texture_registry &registry, const char *name)
{
	for (const texture_entry *e = registry.first; e; e = e->next)
		if (std::strncmp(e->name, name, STORED_NAME_LENGTH) == 0)
			return true;
	return false;
}

// The identifier after id; a list that already holds the largest one
// keeps it rather than wrapping around to negative identifiers.
static int32_t following_id(int32_t id)
{
	return id < INT32_MAX ? id + 1 : INT32_MAX;
}

// -1 is the list's end mark, so no texture may carry it.
static int32_t take_next_id(texture_registry &registry)
{
	if (registry.next_id == LIST_END_MARK)
		registry.next_id = 0;
	int32_t id = registry.next_id;
	registry.next_id = following_id(id);
	return id;
}

int register_texture(texture_registry &registry, const flt_record *record)
{
	if (record->opcode != OPCODE_TEXTURE_REFERENCE_RECORD)
		return 0;
	char name[TEXTURE_NAME_SIZE];
	copy_record_base_name(record, name, sizeof name, STORED_NAME_LENGTH);
	if (is_registered(registry, name))
		return 1;
	texture_entry *e = (texture_entry *)std::calloc(1, sizeof *e);
	if (!e)
		return -1;
	std::memcpy(e->name, name, sizeof name);
	e->id = take_next_id(registry);
	append_entry(registry, e);
	return 1;
}

// One entry of a list; false when the file ends before it is whole.
static bool read_list_entry(binary_file &file, int32_t &id, char *name)
{
	if (file.eof() != 0)
		return false;
	id = file.read4();
	if (id == LIST_END_MARK)
		return false;
	return file.read(name, TEXTURE_NAME_SIZE) == TEXTURE_NAME_SIZE;
}

int load_texture_list(texture_registry &registry, binary_file &file, const char *path)
{
	if (!file.open_in(path))
		return 0;
	int result = 0;
	registry.next_id = file.eof() == 0 ? file.read4() : 0;
	int32_t id;
	char name[TEXTURE_NAME_SIZE];
	while (read_list_entry(file, id, name)) {
		texture_entry *e = (texture_entry *)std::calloc(1, sizeof *e);
		if (!e) {
			result = -1;
			break;
		}
		if (id >= registry.next_id)
			registry.next_id = following_id(id);
		std::memcpy(e->name, name, sizeof name);
		e->id = id;
		append_entry(registry, e);
	}
	file.close(0);
	return result;
}

static bool write_word(binary_file &file, int32_t word)
{
	return file.write(&word, 4) == 4;
}

int write_texture_list(texture_registry &registry, binary_file &file)
{
	bool ok = file.seek_out(0, 0) == 0 && write_word(file, registry.next_id);
	while (texture_entry *e = registry.first) {
		registry.first = e->next;
		e->name[TEXTURE_NAME_SIZE - 1] = '\0';
		ok = ok && write_word(file, e->id) &&
		     file.write(e->name, TEXTURE_NAME_SIZE) == TEXTURE_NAME_SIZE;
		std::free(e);
	}
	registry.last = nullptr;
	ok = ok && write_word(file, LIST_END_MARK);
	if (file.close(1) != 0)
		ok = false;
	return ok ? 0 : -1;
}
