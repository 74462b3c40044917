// Loader tests: the exact model for well-formed files of any layout, and
// refusal (no crash, hang, leak or huge allocation) for malformed ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "scratch_dir.h"
#include "tvk_read.h"
#include "tvk_walk.h"
#include "tvk_writer.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// A loader that allocates for a count before checking it against the file
// size asks for gigabytes; make that abort the test instead of passing.
extern "C" const char *__asan_default_options()
{
	return "max_allocation_size_mb=256";
}
#endif
#endif

namespace {

using model_ptr = std::unique_ptr<tvk_model, decltype(&tvk_free)>;

model_ptr load(const std::vector<unsigned char> &bytes)
{
	scratch_dir dir;
	std::string path = dir.write("model.tvk", bytes);
	return model_ptr(tvk_read(path.c_str()), tvk_free);
}

model_ptr load(const tvk_writer &w)
{
	return load(w.bytes);
}

// One bead as seen in pre-order; the child flags make the listing describe
// the tree's shape exactly.
struct bead_info {
	uint32_t type;
	bool has_polygon;
	int32_t texture;
	std::vector<uint32_t> indices;
	bool child1, child2;
	uint32_t offset;
	bool operator==(const bead_info &o) const
	{
		return type == o.type && has_polygon == o.has_polygon && texture == o.texture &&
		       indices == o.indices && child1 == o.child1 && child2 == o.child2 &&
		       offset == o.offset;
	}
};

std::ostream &operator<<(std::ostream &os, const bead_info &b)
{
	os << "{type " << b.type;
	if (b.has_polygon) {
		os << " texture " << b.texture << " indices";
		for (uint32_t i : b.indices)
			os << ' ' << i;
	}
	return os << (b.child1 ? " c1" : "") << (b.child2 ? " c2" : "") << " at " << b.offset
	          << '}';
}

std::vector<bead_info> preorder(const tvk_bead *root)
{
	std::vector<bead_info> out;
	tvk_walk(root, [&](const tvk_bead *b) {
		bead_info info{b->type, b->polygon != nullptr, 0, {}, b->child1 != nullptr,
		               b->child2 != nullptr, b->offset};
		if (b->polygon) {
			info.texture = b->polygon->texture;
			info.indices.assign(b->polygon->indices,
			                    b->polygon->indices + b->polygon->count);
		}
		out.push_back(info);
	});
	return out;
}

const std::vector<tvk_coord> some_coords = {{1.5f, -2.0f, 3.25f}, {-0.0f, 1e-20f, 7e30f}};
const std::vector<tvk_vertex> some_vertices = {
	{1, {0.0f, 0.0f, 1.0f}, {0.25f, 0.75f}},
	{0, {1.0f, 0.0f, 0.0f}, {-1.0f, 2.0f}},
	{1, {0.0f, -1.0f, 0.0f}, {0.5f, 0.5f}},
	{0, {0.6f, 0.8f, 0.0f}, {1.0f, 0.0f}},
};

void expect_tables(const tvk_model &m)
{
	ASSERT_EQ(m.num_coords, some_coords.size());
	for (size_t i = 0; i < some_coords.size(); i++) {
		EXPECT_EQ(std::memcmp(&m.coords[i], &some_coords[i], sizeof(tvk_coord)), 0) << i;
	}
	ASSERT_EQ(m.num_vertices, some_vertices.size());
	for (size_t i = 0; i < some_vertices.size(); i++) {
		EXPECT_EQ(std::memcmp(&m.vertices[i], &some_vertices[i], sizeof(tvk_vertex)), 0)
			<< i;
	}
}

// Everything out of the usual order: beads before and after their parents,
// polygons before their beads, tables after the beads, gaps everywhere, and
// data offsets on non-polygon beads that point outside the file.
TEST(tvk_read, reads_any_layout_exactly)
{
	tvk_writer w;
	uint32_t empty = tvk_add_polygon(w, TVK_NO_TEXTURE, {}, 3);
	uint32_t d = tvk_add_bead(w, 4, empty, 0, 0, 1);
	uint32_t root = tvk_add_bead(w, 1, 0xfffffff0u, 0, 0, 5);
	uint32_t vertices = tvk_add_vertices(w, some_vertices, 2);
	uint32_t b = tvk_add_bead(w, 4, 0, 0, 0, 9);
	uint32_t poly = tvk_add_polygon(w, 2, {68, 70, 204, 0, 67, 135}, 1);
	uint32_t c = tvk_add_bead(w, 7, vertices, d, 0);
	uint32_t coords = tvk_add_coords(w, some_coords, 6);
	uint32_t a = tvk_add_bead(w, 4, poly, 0, b, 4);
	tvk_set_child1(w, root, a);
	tvk_set_child2(w, root, c);
	tvk_append(w, 11);	// trailing bytes nobody reads
	tvk_set_model_header(w, 4, 2, root, vertices, coords, 12.5f);

	model_ptr m = load(w);
	ASSERT_TRUE(m);
	EXPECT_EQ(m->radius, 12.5f);
	expect_tables(*m);
	std::vector<bead_info> want = {
		{1, false, 0, {}, true, true, root},
		{4, true, 2, {1, 1, 3, 0, 0, 1}, false, true, a},
		{4, false, 0, {}, false, false, b},
		{7, false, 0, {}, true, false, c},
		{4, true, -1, {}, false, false, d},
	};
	EXPECT_EQ(preorder(m->root), want);
}

TEST(tvk_read, single_leaf_and_empty_tables_whose_offsets_are_never_read)
{
	tvk_writer w;
	uint32_t root = tvk_add_bead(w, 4);
	tvk_set_model_header(w, 0, 0, root, 0xffffffffu, 0xffffffffu, -1.0f);
	model_ptr m = load(w);
	ASSERT_TRUE(m);
	EXPECT_EQ(m->num_coords, 0u);
	EXPECT_EQ(m->coords, nullptr);
	EXPECT_EQ(m->num_vertices, 0u);
	EXPECT_EQ(m->vertices, nullptr);
	EXPECT_EQ(preorder(m->root), std::vector<bead_info>({{4, false, 0, {}, false, false, root}}));
}

TEST(tvk_read, words_are_little_endian_whatever_the_host)
{
	tvk_writer w;
	uint32_t poly = tvk_append(w, tvk_polygon_record_size(1));
	const unsigned char texture[4] = {0x01, 0x02, 0x03, 0x04};
	const unsigned char count[4] = {0x01, 0x00, 0x00, 0x00};
	const unsigned char ref[4] = {0x44, 0x00, 0x00, 0x00};	// 68
	std::memcpy(&w.bytes[poly + TVK_POLYGON_OFF_TEXTURE], texture, 4);
	std::memcpy(&w.bytes[poly + TVK_POLYGON_OFF_COUNT], count, 4);
	std::memcpy(&w.bytes[poly + TVK_POLYGON_OFF_REFS], ref, 4);
	uint32_t vertices = tvk_add_vertices(w, {{0, {}, {}}, {0, {}, {}}});
	uint32_t coords = tvk_add_coords(w, {{}});
	uint32_t root = tvk_add_bead(w, 4, poly);
	tvk_set_model_header(w, 2, 1, root, vertices, coords, 0);
	const unsigned char one[4] = {0x00, 0x00, 0x80, 0x3f};
	std::memcpy(&w.bytes[TVK_OFF_OBJECT_RADIUS], one, 4);

	model_ptr m = load(w);
	ASSERT_TRUE(m);
	EXPECT_EQ(m->radius, 1.0f);
	ASSERT_NE(m->root->polygon, nullptr);
	EXPECT_EQ(m->root->polygon->texture, 0x04030201);
	ASSERT_EQ(m->root->polygon->count, 1u);
	EXPECT_EQ(m->root->polygon->indices[0], 1u);
}

// A random tree laid out in random order with random gaps: catches any
// mix-up of the two links, of the pre-order, or of offsets with positions.
TEST(tvk_read, random_trees_in_shuffled_layouts)
{
	std::mt19937 rng(7);
	for (int round = 0; round < 20; round++) {
		struct node {
			uint32_t type;
			int32_t texture;
			std::vector<uint32_t> refs;
			int child1 = -1, child2 = -1;
			uint32_t offset = 0;
		};
		const uint32_t num_vertices = 1 + rng() % 50;
		std::vector<node> nodes(1 + rng() % 300);
		for (size_t i = 0; i < nodes.size(); i++) {
			node &n = nodes[i];
			n.type = rng() % 3 ? TVK_BEAD_POLYGON : rng() % 10;
			n.texture = (int32_t)(rng() % 5) - 1;
			for (uint32_t k = rng() % 6; k > 0; k--)
				n.refs.push_back((rng() % num_vertices) * TVK_REF_UNIT +
				                 rng() % TVK_REF_UNIT);
			if (i > 0) {	// hang on a random free link of an earlier bead
				for (;;) {
					node &p = nodes[rng() % i];
					int &link = rng() % 2 ? p.child1 : p.child2;
					if (link < 0) {
						link = (int)i;
						break;
					}
				}
			}
		}
		tvk_writer w;
		std::vector<size_t> order(nodes.size());
		for (size_t i = 0; i < order.size(); i++)
			order[i] = i;
		std::shuffle(order.begin(), order.end(), rng);
		for (size_t i : order) {
			node &n = nodes[i];
			uint32_t data = 0;
			if (n.type == TVK_BEAD_POLYGON && rng() % 8)
				data = tvk_add_polygon(w, n.texture, n.refs, rng() % 9);
			else if (rng() % 2)
				data = 0xdeadbeef;	// not followed by any bead without a polygon
			n.offset = tvk_add_bead(w, n.type, data, 0, 0, rng() % 9);
			if (n.type == TVK_BEAD_POLYGON && data == 0xdeadbeef)
				tvk_set_bead_data(w, n.offset, 0);
		}
		std::vector<bead_info> want;
		std::vector<int> stack{0};
		while (!stack.empty()) {
			node &n = nodes[stack.back()];
			stack.pop_back();
			if (n.child1 >= 0)
				tvk_set_child1(w, n.offset, nodes[n.child1].offset);
			if (n.child2 >= 0)
				tvk_set_child2(w, n.offset, nodes[n.child2].offset);
			bead_info info{n.type, false, 0, {}, n.child1 >= 0, n.child2 >= 0, n.offset};
			uint32_t data = tvk_u32(&w.bytes[n.offset + TVK_BEAD_OFF_DATA]);
			if (n.type == TVK_BEAD_POLYGON && data != 0) {
				info.has_polygon = true;
				info.texture = n.texture;
				for (uint32_t r : n.refs)
					info.indices.push_back(r / TVK_REF_UNIT);
			}
			want.push_back(info);
			if (n.child2 >= 0)
				stack.push_back(n.child2);
			if (n.child1 >= 0)
				stack.push_back(n.child1);
		}
		uint32_t coords = tvk_add_coords(w, {{1, 2, 3}}, rng() % 9);
		uint32_t vertices = tvk_add_vertices(
			w, std::vector<tvk_vertex>(num_vertices, tvk_vertex{0, {}, {}}), rng() % 9);
		tvk_set_model_header(w, num_vertices, 1, nodes[0].offset, vertices, coords, 1);

		model_ptr m = load(w);
		ASSERT_TRUE(m) << "round " << round;
		EXPECT_EQ(preorder(m->root), want) << "round " << round;
	}
}

// Deep files load whichever link they go through, and free without
// recursion as well.
TEST(tvk_read, million_bead_chains_through_either_link)
{
	for (int link = 1; link <= 2; link++) {
		tvk_writer w;
		uint32_t first = tvk_add_chain(w, 1000000, link, 4);
		tvk_set_model_header(w, 0, 0, first, 0, 0, 1);
		model_ptr m = load(w);
		ASSERT_TRUE(m) << "link " << link;
		size_t n = 0;
		for (const tvk_bead *b = m->root; b; n++) {
			ASSERT_EQ(b->type, 4u);
			ASSERT_EQ(b->polygon, nullptr);
			ASSERT_EQ(link == 1 ? b->child2 : b->child1, nullptr);
			b = link == 1 ? b->child1 : b->child2;
		}
		EXPECT_EQ(n, 1000000u) << "link " << link;
	}
}

// ---- Malformed files ------------------------------------------------------

// A small valid model; the last bead ends the file, so every byte up to the
// end is needed.
struct base_file {
	tvk_writer w;
	uint32_t coords, vertices, poly, root, leaf;
	base_file()
	{
		coords = tvk_add_coords(w, some_coords);
		vertices = tvk_add_vertices(w, some_vertices);
		poly = tvk_add_polygon(w, 0, {0, 68, 136, 204});
		root = tvk_add_bead(w, 4, poly);
		leaf = tvk_add_bead(w, 3);
		tvk_set_child2(w, root, leaf);
		tvk_set_model_header(w, 4, 2, root, vertices, coords, 2);
	}
	uint32_t size() const { return (uint32_t)w.bytes.size(); }
};

TEST(tvk_read, base_file_of_the_refusal_cases_loads)
{
	base_file f;
	model_ptr m = load(f.w);
	ASSERT_TRUE(m);
	EXPECT_STREQ(tvk_read_failure(), "");
	expect_tables(*m);
}

TEST(tvk_read, refuses_file_cut_anywhere)
{
	base_file f;
	for (uint32_t len = 0; len < f.size(); len++) {
		std::vector<unsigned char> cut(f.w.bytes.begin(), f.w.bytes.begin() + len);
		EXPECT_FALSE(load(cut)) << "cut at " << len;
		EXPECT_NE(tvk_read_failure()[0], '\0') << "cut at " << len;
	}
}

// Each case spoils the base file and names the reason the loader must give,
// so a missing check is caught even where a later read would also fail.
TEST(tvk_read, refuses_malformed_files_with_their_reason)
{
	struct refusal {
		const char *what;
		std::function<std::string(base_file &)> spoil;	// returns the reason
	};
	const uint32_t far = 0xffffffffu;
	const std::string coord_table = "the coordinate table runs past the end of the file";
	const std::string vertex_table = "the vertex table runs past the end of the file";
	auto bead_past = [](uint32_t at) {
		return "bead at offset " + std::to_string(at) + " runs past the end of the file";
	};
	auto twice = [](uint32_t at) {
		return "bead at offset " + std::to_string(at) + " is reached twice or overlaps another";
	};
	auto polygon_past = [](uint32_t at) {
		return "polygon at offset " + std::to_string(at) + " runs past the end of the file";
	};
	auto corners = [](const base_file &f, uint32_t n) {
		return "polygon at offset " + std::to_string(f.poly) + " has " + std::to_string(n) +
		       " corners, more than the file holds";
	};
	auto vertex = [](const base_file &f, uint32_t n) {
		return "polygon at offset " + std::to_string(f.poly) + " names vertex " +
		       std::to_string(n) + " of 4";
	};
	const refusal cases[] = {
		{"coordinate table past the end",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, TVK_OFF_VERTEX_COORD, f.size());
			 return coord_table;
		 }},
		{"coordinate table at 2^32-1",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, TVK_OFF_VERTEX_COORD, far);
			 return coord_table;
		 }},
		{"vertex table running past the end",
		 [&](base_file &f) {
			 uint32_t at = f.size() - 4 * TVK_VERTEX_RECORD_SIZE + 1;
			 tvk_put_u32(f.w, TVK_OFF_VERTEX_LIST, at);
			 return vertex_table;
		 }},
		{"vertex table at 2^32-1",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, TVK_OFF_VERTEX_LIST, far);
			 return vertex_table;
		 }},
		{"root bead past the end",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, TVK_OFF_BEAD_ROOT, f.size());
			 return bead_past(f.size());
		 }},
		{"root bead across the end",
		 [&](base_file &f) {
			 uint32_t at = f.size() - (TVK_BEAD_RECORD_SIZE - 1);
			 tvk_put_u32(f.w, TVK_OFF_BEAD_ROOT, at);
			 return bead_past(at);
		 }},
		{"first child past the end",
		 [&](base_file &f) {
			 tvk_set_child1(f.w, f.root, f.size());
			 return bead_past(f.size());
		 }},
		{"second child at 2^32-1",
		 [&](base_file &f) { tvk_set_child2(f.w, f.root, far); return bead_past(far); }},
		{"polygon past the end",
		 [&](base_file &f) {
			 tvk_set_bead_data(f.w, f.root, f.size());
			 return polygon_past(f.size());
		 }},
		{"polygon at 2^32-1",
		 [&](base_file &f) {
			 tvk_set_bead_data(f.w, f.root, far);
			 return polygon_past(far);
		 }},
		{"4 billion vertices",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, TVK_OFF_TOTAL_VERTICES, far);
			 return vertex_table;
		 }},
		{"4 billion coordinates",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, TVK_OFF_TOTAL_COORD, far);
			 return coord_table;
		 }},
		{"4 billion references",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, f.poly + TVK_POLYGON_OFF_COUNT, far);
			 return corners(f, far);
		 }},
		{"2^30 references (4*count wraps in 32 bits)",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, f.poly + TVK_POLYGON_OFF_COUNT, 1u << 30);
			 return corners(f, 1u << 30);
		 }},
		{"bead is its own first child",
		 [&](base_file &f) { tvk_set_child1(f.w, f.root, f.root); return twice(f.root); }},
		{"leaf leads back to the root",
		 [&](base_file &f) { tvk_set_child1(f.w, f.leaf, f.root); return twice(f.root); }},
		{"leaf leads to itself",
		 [&](base_file &f) { tvk_set_child2(f.w, f.leaf, f.leaf); return twice(f.leaf); }},
		{"both links of one bead share a subtree",
		 [&](base_file &f) { tvk_set_child1(f.w, f.root, f.leaf); return twice(f.leaf); }},
		{"two parents share a subtree",
		 [&](base_file &f) {
			 uint32_t other = tvk_add_bead(f.w, 0, 0, f.leaf);
			 tvk_set_child1(f.w, f.root, other);
			 return twice(f.leaf);
		 }},
		{"reference to vertex num_vertices",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, f.poly + TVK_POLYGON_OFF_REFS + 12, 4 * TVK_REF_UNIT);
			 return vertex(f, 4);
		 }},
		{"largest reference",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, f.poly + TVK_POLYGON_OFF_REFS, far);
			 return vertex(f, far / TVK_REF_UNIT);
		 }},
		{"coordinate number num_coords",
		 [](base_file &f) {
			 uint32_t vertex3 = f.vertices + 3 * TVK_VERTEX_RECORD_SIZE;
			 tvk_put_u32(f.w, vertex3 + TVK_VERTEX_OFF_COORD, 2);
			 return std::string("vertex 3 names coordinate 2 of 2");
		 }},
		{"coordinate number 2^32-1",
		 [&](base_file &f) {
			 tvk_put_u32(f.w, f.vertices + TVK_VERTEX_OFF_COORD, far);
			 return std::string("vertex 0 names coordinate 4294967295 of 2");
		 }},
		{"BeadRoot 0",
		 [](base_file &f) {
			 tvk_put_u32(f.w, TVK_OFF_BEAD_ROOT, 0);
			 return std::string("BeadRoot is 0, the header's own offset");
		 }},
		{"two leaves overlapping in one 16-byte block",
		 [&](base_file &f) {
			 // Zeros at an aligned offset: a leaf there and another 4 bytes on.
			 uint32_t at = tvk_append(f.w, 32, 16 - f.size() % 16);
			 tvk_set_child1(f.w, f.leaf, at);
			 tvk_set_child2(f.w, f.leaf, at + 4);
			 return twice(at + 4);
		 }},
	};
	for (const refusal &c : cases) {
		base_file f;
		std::string reason = c.spoil(f);
		EXPECT_FALSE(load(f.w)) << c.what;
		EXPECT_EQ(tvk_read_failure(), reason) << c.what;
	}
}

TEST(tvk_read, tiny_file_claiming_four_billion_vertices_is_refused)
{
	tvk_writer w;
	w.bytes.resize(200);
	tvk_set_model_header(w, 0xffffffffu, 0, 150, 144, 0, 1);
	EXPECT_FALSE(load(w));
	EXPECT_STREQ(tvk_read_failure(), "the vertex table runs past the end of the file");
}

TEST(tvk_read, refuses_paths_that_cannot_be_read)
{
	EXPECT_EQ(tvk_read((testing::TempDir() + "no/such/file.tvk").c_str()), nullptr);
	EXPECT_STREQ(tvk_read_failure(), "cannot open the file: No such file or directory");
	EXPECT_EQ(tvk_read(testing::TempDir().c_str()), nullptr);	// a directory
	EXPECT_STREQ(tvk_read_failure(), "not a regular file");
}

// A FIFO with no writer would block a reading open for ever; the loader
// refuses it at once, since it seeks. The test would hang without that.
TEST(tvk_read, refuses_fifo_with_no_writer_without_blocking)
{
	scratch_dir dir;
	std::string fifo = dir / "model.tvk";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	EXPECT_EQ(tvk_read(fifo.c_str()), nullptr);
	EXPECT_STREQ(tvk_read_failure(), "not a regular file");
}

// Beads that all name one polygon record: sharers beads in a chain through
// their second links, each naming the same record of corners corners, and
// pad zero bytes at the end of the file.
tvk_writer shared_polygon_file(uint32_t sharers, uint32_t corners, size_t pad)
{
	tvk_writer w;
	uint32_t vertices = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}});
	uint32_t coords = tvk_add_coords(w, {{1, 2, 3}});
	uint32_t poly = tvk_add_polygon(w, 0, std::vector<uint32_t>(corners, 0));
	uint32_t root = tvk_add_chain(w, sharers, 2, TVK_BEAD_POLYGON);
	for (uint32_t i = 0; i < sharers; i++)
		tvk_set_bead_data(w, root + TVK_BEAD_RECORD_SIZE * i, poly);
	tvk_append(w, pad);
	tvk_set_model_header(w, 1, 1, root, vertices, coords, 1);
	return w;
}

size_t corner_total(const tvk_model &m)
{
	size_t n = 0;
	tvk_walk(m.root, [&n](const tvk_bead *b) { n += b->polygon ? b->polygon->count : 0; });
	return n;
}

// The polygons that the beads name may add up to the file's size and no
// more: a file without shared records always fits, and one whose beads all
// name the same huge record cannot make the loader take gigabytes.
TEST(tvk_read, polygons_of_all_beads_are_bounded_by_the_file_size)
{
	// 8,192 beads naming one record of 65,536 corners: a 384 KiB file that
	// would ask for 2 GiB of indices.
	tvk_writer hostile = shared_polygon_file(8192, 65536, 0);
	ASSERT_LT(hostile.bytes.size(), 400u * 1024);
	// The record lies after the header and the two one-entry tables.
	const std::string shared_refusal =
		"polygon at offset 200 takes the beads' polygons past the file's size "
		"(a record named by many beads?)";
	EXPECT_FALSE(load(hostile));
	EXPECT_EQ(tvk_read_failure(), shared_refusal);

	// Eight beads share a record of 1,000 corners (4,048 bytes): padded to
	// exactly eight records' bytes the file loads in full, one byte short it
	// is refused.
	const uint32_t sharers = 8, corners = 1000;
	const size_t record = tvk_polygon_record_size(corners);
	size_t unpadded = shared_polygon_file(sharers, corners, 0).bytes.size();
	for (size_t size : {(size_t)sharers * record, (size_t)sharers * record - 1}) {
		tvk_writer w = shared_polygon_file(sharers, corners, size - unpadded);
		ASSERT_EQ(w.bytes.size(), size);
		model_ptr m = load(w);
		if (size == (size_t)sharers * record) {
			ASSERT_TRUE(m) << tvk_read_failure();
			EXPECT_EQ(corner_total(*m), (size_t)sharers * corners);
		} else {
			EXPECT_FALSE(m);
			EXPECT_EQ(tvk_read_failure(), shared_refusal);
		}
	}
}

} // namespace
