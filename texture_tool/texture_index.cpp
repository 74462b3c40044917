#include "texture_index.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "texture_registry.h"

static const size_t FIRST_CAPACITY = 64;

// FNV-1a over the bytes that strncmp compares: up to the first zero byte
// or the key length, whichever comes first.
static size_t first_slot(const texture_index &index, const char *name)
{
	uint64_t h = 14695981039346656037u;
	for (size_t i = 0; i < TEXTURE_KEY_LENGTH && name[i]; i++) {
		h ^= (unsigned char)name[i];
		h *= 1099511628211u;
	}
	return (size_t)h & (index.capacity - 1);
}

texture_entry *index_find(const texture_index &index, const char *name)
{
	if (index.count == 0)
		return nullptr;
	size_t mask = index.capacity - 1;
	for (size_t i = first_slot(index, name);; i = (i + 1) & mask) {
		texture_entry *e = index.slots[i];
		if (!e || std::strncmp(e->name, name, TEXTURE_KEY_LENGTH) == 0)
			return e;
	}
}

// Puts e in the first free slot of its probe sequence; the table is never
// full, so there is one.
static void place(texture_index &index, texture_entry *e)
{
	size_t mask = index.capacity - 1;
	size_t i = first_slot(index, e->name);
	while (index.slots[i])
		i = (i + 1) & mask;
	index.slots[i] = e;
}

static bool grow(texture_index &index)
{
	size_t capacity = index.capacity ? index.capacity * 2 : FIRST_CAPACITY;
	if (capacity > SIZE_MAX / sizeof *index.slots)
		return false;
	texture_entry **slots = (texture_entry **)std::calloc(capacity, sizeof *slots);
	if (!slots)
		return false;
	texture_index bigger;
	bigger.slots = slots;
	bigger.capacity = capacity;
	bigger.count = index.count;
	for (size_t i = 0; i < index.capacity; i++)
		if (index.slots[i])
			place(bigger, index.slots[i]);
	std::free(index.slots);
	index = bigger;
	return true;
}

bool index_reserve(texture_index &index)
{
	// At most half full, so that probes stay short.
	return index.count + 1 <= index.capacity / 2 || grow(index);
}

void index_add(texture_index &index, texture_entry *e)
{
	place(index, e);
	index.count++;
}

void index_clear(texture_index &index)
{
	std::free(index.slots);
	index = texture_index();
}
