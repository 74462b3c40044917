// An open-addressing set of indices into a vector owned elsewhere, for
// keeping each distinct coordinate and vertex once. Much leaner than a map
// of keys: a slot is one 32-bit index, and the keys stay in their vector.
#ifndef DEDUP_TABLE_H
#define DEDUP_TABLE_H

#include <cstdint>
#include <vector>

struct dedup_table {
	std::vector<uint32_t> slots;   // UINT32_MAX marks an empty slot
	size_t used = 0;
};

// Returns the index of the item equal to the candidate, or the new index
// `count` after inserting it (the caller then appends the candidate).
// hash is the candidate's; equal(i) says whether item i equals it; rehash(i)
// is the hash of item i, needed when the table grows.
template <typename Equal, typename Rehash>
uint32_t dedup_find(dedup_table &t, uint64_t hash, uint32_t count, Equal equal, Rehash rehash)
{
	if (2 * (t.used + 1) > t.slots.size()) {
		size_t size = t.slots.empty() ? 1024 : 2 * t.slots.size();
		std::vector<uint32_t> old;
		old.swap(t.slots);
		t.slots.assign(size, UINT32_MAX);
		for (uint32_t i : old) {
			if (i == UINT32_MAX)
				continue;
			size_t s = rehash(i) & (size - 1);
			while (t.slots[s] != UINT32_MAX)
				s = (s + 1) & (size - 1);
			t.slots[s] = i;
		}
	}
	size_t mask = t.slots.size() - 1;
	for (size_t s = hash & mask;; s = (s + 1) & mask) {
		uint32_t i = t.slots[s];
		if (i == UINT32_MAX) {
			t.slots[s] = count;
			t.used++;
			return count;
		}
		if (equal(i))
			return i;
	}
}

// Mixes 32-bit words into a well spread 64-bit hash.
inline uint64_t dedup_hash(const uint32_t *words, size_t n)
{
	uint64_t h = 0x9e3779b97f4a7c15ull;
	for (size_t k = 0; k < n; k++) {
		h ^= words[k];
		h *= 0xff51afd7ed558ccdull;
		h ^= h >> 32;
	}
	return h;
}

#endif
