#include "texture_index.h"

#include <cstring>

#include "texture_registry.h"

static uint64_t word_of(const texture_entry *e)
{
	return (uint64_t)(uintptr_t)e;
}

static texture_entry *entry_of(uint64_t word)
{
	return (texture_entry *)(uintptr_t)word;
}

// Over the bytes that strncmp compares: up to the first zero byte or the
// key length, whichever comes first.
static uint64_t key_hash(const char *name)
{
	return hash_bytes(name, texture_key_length(name));
}

texture_entry *index_find(const texture_index &index, const char *name)
{
	auto same = [name](uint64_t word) {
		return same_texture_key(entry_of(word)->name, name);
	};
	return entry_of(hash_find(index.table, key_hash(name), same));
}

bool index_reserve(texture_index &index)
{
	return hash_reserve(index.table, [](uint64_t word) { return key_hash(entry_of(word)->name); });
}

void index_add(texture_index &index, texture_entry *e)
{
	hash_insert(index.table, key_hash(e->name), word_of(e));
}

void index_clear(texture_index &index)
{
	hash_clear(index.table);
}
