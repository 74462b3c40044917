// A set of indices into a vector owned elsewhere, for keeping each distinct
// coordinate once. Much leaner than a map of keys: a slot is one 64-bit
// word, and the keys stay in their vector.
#ifndef DEDUP_TABLE_H
#define DEDUP_TABLE_H

#include <cstdint>
#include <new>

#include "hash_table.h"

// A word holds an item's index plus one in its low half (0 marks an empty
// slot) and the high half of the item's hash above it, so that most probes
// are settled without touching the item itself.
struct dedup_table {
	hash_table table;
};

// Returns the index of the item equal to the candidate, or the new index
// `count` after inserting it (the caller then appends the candidate).
// hash is the candidate's; equal(i) says whether item i equals it; rehash(i)
// is the hash of item i, needed when the table grows. Throws std::bad_alloc
// when no memory is left, as the vector of items does.
template <typename Equal, typename Rehash>
uint32_t dedup_find(dedup_table &t, uint64_t hash, uint32_t count, Equal equal, Rehash rehash)
{
	auto index_of = [](uint64_t word) { return (uint32_t)word - 1; };
	if (!hash_reserve(t.table, [&](uint64_t word) { return rehash(index_of(word)); }))
		throw std::bad_alloc();
	uint64_t tag = hash >> 32 << 32;
	size_t slot = hash_probe(t.table, hash, [&](uint64_t word) {
		return (word >> 32 << 32) == tag && equal(index_of(word));
	});
	if (uint64_t word = t.table.slots[slot])
		return index_of(word);
	hash_put(t.table, slot, tag | ((uint64_t)count + 1));
	return count;
}

#endif
