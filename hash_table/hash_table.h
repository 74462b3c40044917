// An open-addressing hash table of nonzero 64-bit words, for the sets that
// keep each distinct key once. A word is whatever the user makes it (an
// item's number, an address); the keys stay where the user keeps them, and
// the user's equal and hash_of functions reach them through the word.
//
// Linear probing over a power-of-two table that is kept at most half full,
// so that probes stay short. The slots come from calloc and a failure is
// reported by result, never thrown, so that a program can print its own
// message when memory runs out.
#ifndef HASH_TABLE_H
#define HASH_TABLE_H

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

struct hash_table {
	uint64_t *slots = nullptr;	// 0 marks an empty slot
	size_t capacity = 0;		// 0 or a power of two
	size_t count = 0;

	hash_table() = default;
	hash_table(const hash_table &) = delete;
	hash_table &operator=(const hash_table &) = delete;
	~hash_table() { std::free(slots); }
};

enum { HASH_FIRST_CAPACITY = 64 };

// Frees the slots; the table is then empty and can be filled again.
inline void hash_clear(hash_table &t)
{
	std::free(t.slots);
	t.slots = nullptr;
	t.capacity = 0;
	t.count = 0;
}

inline uint64_t hash_mix(uint64_t h, uint64_t w)
{
	h = (h ^ w) * 0xff51afd7ed558ccdull;
	return h ^ h >> 32;
}

// The hash of n bytes. Linear probing needs every bit mixed into the low
// ones that pick a slot: keys that differ in few bits (grid coordinates,
// numbered names) would otherwise pile up into long runs of full slots.
inline uint64_t hash_bytes(const void *data, size_t n)
{
	const unsigned char *p = (const unsigned char *)data;
	uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
	for (; n >= 8; p += 8, n -= 8) {
		uint64_t w;
		std::memcpy(&w, p, 8);
		h = hash_mix(h, w);
	}
	if (n >= 4) {
		uint32_t w;
		std::memcpy(&w, p, 4);
		h = hash_mix(h, w);
		p += 4;
		n -= 4;
	}
	if (n > 0) {
		uint64_t w = 0;
		for (; n > 0; n--)
			w = w << 8 | *p++;
		h = hash_mix(h, w);
	}
	h ^= h >> 33;
	h *= 0xc4ceb9fe1a85ec53ull;
	h ^= h >> 33;
	return h;
}

// The index of the slot whose word equal(word) accepts among those of the
// given hash, or else of the empty slot where such a word goes. Needs a
// table with slots (capacity above 0).
template <typename Equal>
size_t hash_probe(const hash_table &t, uint64_t hash, Equal equal)
{
	size_t mask = t.capacity - 1;
	for (size_t i = (size_t)hash & mask;; i = (i + 1) & mask)
		if (t.slots[i] == 0 || equal(t.slots[i]))
			return i;
}

// The word that equal accepts, or 0.
template <typename Equal>
uint64_t hash_find(const hash_table &t, uint64_t hash, Equal equal)
{
	return t.capacity ? t.slots[hash_probe(t, hash, equal)] : 0;
}

// Stores word in the empty slot that hash_probe found after hash_reserve
// made room.
inline void hash_put(hash_table &t, size_t slot, uint64_t word)
{
	t.slots[slot] = word;
	t.count++;
}

// Stores word, which the table does not hold, in the first empty slot for
// its hash. Needs the room that hash_reserve made.
inline void hash_insert(hash_table &t, uint64_t hash, uint64_t word)
{
	hash_put(t, hash_probe(t, hash, [](uint64_t) { return false; }), word);
}

// Makes room for one more word: a table that would be more than half full
// is doubled, each word placed again by hash_of(word). False when no memory
// is left, with the table as it was. A slot that hash_probe found before
// is stale after this.
template <typename HashOf>
bool hash_reserve(hash_table &t, HashOf hash_of)
{
	if (2 * (t.count + 1) <= t.capacity)
		return true;
	size_t capacity = t.capacity ? 2 * t.capacity : (size_t)HASH_FIRST_CAPACITY;
	if (capacity > SIZE_MAX / 2 / sizeof *t.slots)
		return false;
	hash_table bigger;
	bigger.slots = (uint64_t *)std::calloc(capacity, sizeof *bigger.slots);
	if (!bigger.slots)
		return false;
	bigger.capacity = capacity;
	for (size_t i = 0; i < t.capacity; i++)
		if (uint64_t word = t.slots[i])
			hash_insert(bigger, hash_of(word), word);
	std::swap(t.slots, bigger.slots);	// the old slots go with bigger
	t.capacity = capacity;
	return true;
}

#endif
