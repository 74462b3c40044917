// The shared hash table, used the way its users use it: a set of keys kept
// in a vector, each word an index into it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hash_table.h"

namespace {

struct point {
	float x, y, z;
};

// The keys in a vector and their indices plus one in the table.
struct point_set {
	std::vector<point> points;
	hash_table table;

	static size_t index_of(uint64_t word) { return (size_t)word - 1; }
	uint64_t hash_of(size_t i) const { return hash_bytes(&points[i], sizeof(point)); }

	// The index of p, added when new.
	size_t add(const point &p)
	{
		EXPECT_TRUE(hash_reserve(table, [&](uint64_t w) { return hash_of(index_of(w)); }));
		size_t slot = hash_probe(table, hash_bytes(&p, sizeof p), [&](uint64_t w) {
			return std::memcmp(&points[index_of(w)], &p, sizeof p) == 0;
		});
		if (uint64_t word = table.slots[slot])
			return index_of(word);
		points.push_back(p);
		hash_put(table, slot, points.size());
		return points.size() - 1;
	}

	// Slots passed over before p's own, or before the empty one if p is absent.
	size_t probes(const point &p) const
	{
		size_t n = 0;
		hash_probe(table, hash_bytes(&p, sizeof p), [&](uint64_t w) {
			if (std::memcmp(&points[index_of(w)], &p, sizeof p) == 0)
				return true;
			n++;
			return false;
		});
		return n;
	}
};

// A grid's coordinates differ in a few bits only; through many doublings
// each is kept once, found again, and found after a short probe.
TEST(hash_table, grid_coordinates_are_kept_once_and_found_quickly)
{
	const int side = 300;
	point_set set;
	for (int pass = 0; pass < 2; pass++)
		for (int i = 0; i < side; i++)
			for (int j = 0; j < side; j++)
				EXPECT_EQ(set.add({(float)i, (float)j, 0.0f}), (size_t)(i * side + j));
	ASSERT_EQ(set.points.size(), (size_t)side * side);
	EXPECT_EQ(set.table.count, set.points.size());
	EXPECT_LE(2 * set.table.count, set.table.capacity);
	size_t total = 0;
	for (const point &p : set.points)
		total += set.probes(p);
	EXPECT_LT((double)total / (double)set.points.size(), 1.0);
	EXPECT_EQ(hash_find(set.table, hash_bytes(&set.points[0], sizeof(point)),
	                    [](uint64_t) { return false; }),
	          0u);
}

TEST(hash_table, empty_and_cleared_tables_find_nothing)
{
	point_set set;
	const point p = {1, 2, 3};
	auto any = [](uint64_t) { return true; };
	EXPECT_EQ(hash_find(set.table, hash_bytes(&p, sizeof p), any), 0u);
	set.add(p);
	EXPECT_NE(hash_find(set.table, hash_bytes(&p, sizeof p), any), 0u);
	hash_clear(set.table);
	EXPECT_EQ(hash_find(set.table, hash_bytes(&p, sizeof p), any), 0u);
	set.points.clear();
	EXPECT_EQ(set.add(p), 0u);
}

// Keys that differ only in length or in a byte of their tail hash apart.
TEST(hash_table, every_byte_and_the_length_count)
{
	const char text[] = "abcdefghijklmnopq";
	for (size_t n = 0; n < sizeof text - 1; n++) {
		SCOPED_TRACE(n);
		EXPECT_NE(hash_bytes(text, n), hash_bytes(text, n + 1));
		for (size_t k = 0; k < n; k++) {
			char other[sizeof text];
			std::memcpy(other, text, sizeof text);
			other[k] ^= 1;
			EXPECT_NE(hash_bytes(text, n), hash_bytes(other, n)) << k;
		}
	}
	char zeros[4] = {};
	EXPECT_NE(hash_bytes(zeros, 3), hash_bytes(zeros, 4));
}

} // namespace
