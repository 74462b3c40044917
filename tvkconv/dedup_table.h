// An open-addressing set of indices into a vector owned elsewhere, for
// keeping each distinct coordinate and vertex once. Much leaner than a map
// of keys: a slot is one 64-bit word, and the keys stay in their vector.
#ifndef DEDUP_TABLE_H
#define DEDUP_TABLE_H

#include <cstdint>
#include <vector>

struct dedup_table {
	// An item's index in the low half, the high half of its hash above it,
	// so that most probes are settled without touching the item itself.
	std::vector<uint64_t> slots;   // UINT64_MAX marks an empty slot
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
		std::vector<uint64_t> old;
		old.swap(t.slots);
		t.slots.assign(size, UINT64_MAX);
		for (uint64_t e : old) {
			if (e == UINT64_MAX)
				continue;
			size_t s = rehash((uint32_t)e) & (size - 1);
			while (t.slots[s] != UINT64_MAX)
				s = (s + 1) & (size - 1);
			t.slots[s] = e;
		}
	}
	size_t mask = t.slots.size() - 1;
	uint64_t tag = hash >> 32 << 32;
	for (size_t s = hash & mask;; s = (s + 1) & mask) {
		uint64_t e = t.slots[s];
		if (e == UINT64_MAX) {
			t.slots[s] = tag | count;
			t.used++;
			return count;
		}
		if ((e >> 32 << 32) == tag && equal((uint32_t)e))
			return (uint32_t)e;
	}
}

// Mixes 32-bit words into a well spread 64-bit hash. Linear probing needs
// every bit mixed into the low ones: grid coordinates differ in few bits,
// and a weak mix lets them pile up into long runs of full slots.
inline uint64_t dedup_hash(const uint32_t *words, size_t n)
{
	uint64_t h = 0x9e3779b97f4a7c15ull;
	for (size_t k = 0; k < n; k++)
		h = (h ^ words[k]) * 0x100000001b3ull + (h >> 29);
	h ^= h >> 33;
	h *= 0xff51afd7ed558ccdull;
	h ^= h >> 33;
	h *= 0xc4ceb9fe1a85ec53ull;
	h ^= h >> 33;
	return h;
}

#endif
