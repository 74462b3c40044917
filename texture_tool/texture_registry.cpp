#include "texture_registry.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "binary_file.h"
#include "flt_record.h"
#include "little_endian.h"

void clear_registry(texture_registry &registry)
{
	while (texture_entry *e = registry.first) {
		registry.first = e->next;
		std::free(e);
	}
	registry.last = nullptr;
	registry.next_id = 0;
	index_clear(registry.index);
	registry.whole_names.clear();
	registry.told.clear();
}

static void append_entry(texture_registry &registry, texture_entry *e)
{
	if (registry.first)
		registry.last->next = e;
	else
		registry.first = e;
	registry.last = e;
}

// A new entry with name and id, appended and indexed; nullptr when no
// memory is left, with the registry as it was. A name that is indexed
// already (a loaded list holding it twice) stays indexed by its first
// entry.
static texture_entry *add_entry(texture_registry &registry, const char *name, int32_t id)
{
	if (!index_reserve(registry.index))
		return nullptr;
	texture_entry *e = (texture_entry *)std::calloc(1, sizeof *e);
	if (!e)
		return nullptr;
	std::memcpy(e->name, name, TEXTURE_NAME_SIZE);
	e->id = id;
	append_entry(registry, e);
	if (!index_find(registry.index, e->name))
		index_add(registry.index, e);
	return e;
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
	if (registry.next_id == TEXTURE_LIST_END_MARK)
		registry.next_id = 0;
	int32_t id = registry.next_id;
	registry.next_id = following_id(id);
	return id;
}

// A new texture named name; false when no memory is left, with the
// registry as it was.
static bool add_texture(texture_registry &registry, const char *name)
{
	// The identifier is taken only once the entry exists.
	int32_t saved = registry.next_id;
	if (!add_entry(registry, name, take_next_id(registry))) {
		registry.next_id = saved;
		return false;
	}
	return true;
}

// For a name that fills the field: registers it as any other, and says
// whether it was cut and whether its kept form names another texture.
static bool register_full_name(texture_registry &registry, const flt_record *record,
                               const char *name, name_cut &cut)
{
	cut.whole = record_base_name(record);
	cut.kept.assign(name, TEXTURE_KEY_LENGTH);
	bool longer = cut.whole.size() > cut.kept.size();
	if (!index_find(registry.index, name)) {
		if (!add_texture(registry, name))
			return false;
		registry.whole_names.emplace(cut.kept, cut.whole);
		cut.fate = longer ? NAME_CUT : NAME_KEPT;
	} else {
		auto first = registry.whole_names.find(cut.kept);
		if (first == registry.whole_names.end())
			cut.fate = longer ? NAME_CUT_LISTED : NAME_KEPT;
		else if (first->second == cut.whole)
			cut.fate = NAME_KEPT;
		else {
			cut.fate = NAME_SHARED;
			cut.other = first->second;
		}
	}
	if (!registry.told.insert(cut.whole).second)
		cut.fate = NAME_KEPT;
	return true;
}

int register_texture(texture_registry &registry, const flt_record *record, name_cut *cut)
{
	if (record->opcode != OPCODE_TEXTURE_REFERENCE_RECORD)
		return 0;
	char name[TEXTURE_NAME_SIZE];
	copy_record_base_name(record, name, sizeof name, TEXTURE_KEY_LENGTH);
	if (name[TEXTURE_KEY_LENGTH - 1] != '\0') {
		name_cut unused;
		try {
			return register_full_name(registry, record, name, cut ? *cut : unused) ? 1 : -1;
		} catch (const std::bad_alloc &) {
			return -1;
		}
	}
	if (cut)
		*cut = name_cut();
	if (index_find(registry.index, name))
		return 1;
	return add_texture(registry, name) ? 1 : -1;
}

// One entry of a list; false when the file ends before it is whole.
static bool read_list_entry(binary_file &file, int32_t &id, char *name)
{
	if (file.eof() != 0)
		return false;
	id = file.read4();
	if (id == TEXTURE_LIST_END_MARK)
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
		if (!add_entry(registry, name, id)) {
			result = -1;
			break;
		}
		if (id >= registry.next_id)
			registry.next_id = following_id(id);
	}
	file.close_in();
	return result;
}

// Little-endian, whatever the host's order.
static bool write_word(binary_file &file, int32_t word)
{
	unsigned char b[4];
	le32_store(b, (uint32_t)word);
	return file.write(b, 4) == 4;
}

int write_texture_list(texture_registry &registry, binary_file &file)
{
	// The entries are freed as they are written.
	index_clear(registry.index);
	bool ok = file.seek_out(0, 0) == 0 && write_word(file, registry.next_id);
	while (texture_entry *e = registry.first) {
		registry.first = e->next;
		e->name[TEXTURE_NAME_SIZE - 1] = '\0';
		ok = ok && write_word(file, e->id) &&
		     file.write(e->name, TEXTURE_NAME_SIZE) == TEXTURE_NAME_SIZE;
		std::free(e);
	}
	registry.last = nullptr;
	ok = ok && write_word(file, TEXTURE_LIST_END_MARK);
	if (!file.close_out())
		ok = false;
	return ok ? 0 : -1;
}
