// Writes the viewer's fixture models into a folder:
//   gyrel_fixtures DIR NAME...
// Each NAME becomes DIR/NAME.tvk. The shapes are chosen so that a recorded
// display list shows which polygon, corner and texture each call belongs to.
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "tvk_writer.h"

namespace {

// Four polygons in a tree whose pre-order differs from file order and from
// breadth-first order: root R (P1) has first child A (P2) and second child
// C (P4); A has second child B (P3). Polygon i has corners at x = i, y = 0..2
// and texture numbers -1, 0, 1 and 7 (7 is past any texture list used).
void tree(tvk_writer &w)
{
	std::vector<tvk_coord> coords;
	std::vector<tvk_vertex> vertices;
	for (uint32_t i = 0; i < 12; i++) {
		coords.push_back({float(i / 3 + 1), float(i % 3), 0.0f});
		vertices.push_back({i, {0, 0, 1}, {float(i % 3), float(i / 3 + 1)}});
	}
	uint32_t c = tvk_add_coords(w, coords);
	uint32_t v = tvk_add_vertices(w, vertices);
	auto poly = [&](int32_t texture, uint32_t first) {
		return tvk_add_polygon(w, texture, {first * 68, (first + 1) * 68, (first + 2) * 68});
	};
	// Written leaves first so that file order is not drawing order.
	uint32_t b = tvk_add_bead(w, 4, poly(1, 6));
	uint32_t cbead = tvk_add_bead(w, 4, poly(7, 9));
	uint32_t a = tvk_add_bead(w, 4, poly(0, 3), 0, b);
	uint32_t r = tvk_add_bead(w, 4, poly(-1, 0), a, cbead);
	tvk_set_model_header(w, 12, 12, r, v, c, 50.0f);
}

// Beads that draw nothing but still lead to polygons: a type-3 root whose
// data offset points at a real polygon record (never to be drawn), a type-4
// bead without data, a polygon with no corners, corners 5, 2, 7 out of file
// order, and vertices 8 and 9 that share coordinates 0 and 1 but carry
// their own normals and texture coordinates.
void odd(tvk_writer &w)
{
	std::vector<tvk_coord> coords;
	std::vector<tvk_vertex> vertices;
	for (uint32_t i = 0; i < 8; i++)
		coords.push_back({float(i), float(i) / 2, 0.0f});
	for (uint32_t i = 0; i < 10; i++)
		vertices.push_back({i % 8, {float(i), 0, 1}, {float(i), float(i) / 4}});
	uint32_t c = tvk_add_coords(w, coords);
	uint32_t v = tvk_add_vertices(w, vertices);
	uint32_t decoy = tvk_add_polygon(w, 0, {0, 68, 136});
	uint32_t s = tvk_add_bead(w, 4, tvk_add_polygon(w, 0, {8 * 68, 9 * 68, 3 * 68}));
	uint32_t y = tvk_add_bead(w, 4, tvk_add_polygon(w, 0, {5 * 68, 2 * 68, 7 * 68}));
	uint32_t z = tvk_add_bead(w, 4, tvk_add_polygon(w, -1, {}));
	uint32_t n = tvk_add_bead(w, 4, 0, z, y);
	uint32_t root = tvk_add_bead(w, 3, decoy, n, s);
	tvk_set_model_header(w, 10, 8, root, v, c, 2.0f);
}

// A cube of half-size 1 around the origin, faces wound counter-clockwise
// seen from outside, every face texture 0. Radius 3 keeps the whole cube
// between the near plane and the far plane at any angle and fills about
// half the window's height.
void cube(tvk_writer &w, float radius = 3.0f)
{
	std::vector<tvk_coord> coords;
	for (int i = 0; i < 8; i++)
		coords.push_back({i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
	// Corners of each face, counter-clockwise from outside, and its normal.
	const uint32_t faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3},
	                              {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
	const float normals[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
	                             {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
	const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	std::vector<tvk_vertex> vertices;
	for (int f = 0; f < 6; f++)
		for (int k = 0; k < 4; k++)
			vertices.push_back({faces[f][k],
			                    {normals[f][0], normals[f][1], normals[f][2]},
			                    {st[k][0], st[k][1]}});
	uint32_t c = tvk_add_coords(w, coords);
	uint32_t v = tvk_add_vertices(w, vertices);
	uint32_t next = 0;
	for (int f = 5; f >= 0; f--) {
		uint32_t first = uint32_t(f) * 4;
		uint32_t p = tvk_add_polygon(w, 0, {first * 68, (first + 1) * 68, (first + 2) * 68,
		                                    (first + 3) * 68});
		next = tvk_add_bead(w, 4, p, 0, next);
	}
	tvk_set_model_header(w, 24, 8, next, v, c, radius);
}

// One square of half-size 1 in the plane z = 0, facing +z and so the eye
// in the first frames; its corners lie sqrt 2 from the origin.
void square(tvk_writer &w, float radius)
{
	uint32_t c = tvk_add_coords(w, {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}, {1, {0, 0, 1}, {1, 0}},
	                                  {2, {0, 0, 1}, {1, 1}}, {3, {0, 0, 1}, {0, 1}}});
	uint32_t p = tvk_add_polygon(w, -1, {0, 68, 136, 204});
	tvk_set_model_header(w, 4, 4, tvk_add_bead(w, 4, p), v, c, radius);
}

// 8,192 beads in a chain through their second links, all naming one
// polygon record of 65,536 corners: 384 KiB that once made gyrel take
// 4.6 GB and minutes before any answer.
void shared_polygon(tvk_writer &w)
{
	uint32_t c = tvk_add_coords(w, {{0, 0, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}});
	uint32_t p = tvk_add_polygon(w, -1, std::vector<uint32_t>(65536, 0));
	const uint32_t n = 8192;
	uint32_t first = tvk_add_chain(w, n, 2, 4);
	for (uint32_t i = 0; i < n; i++)
		tvk_set_bead_data(w, first + TVK_BEAD_RECORD_SIZE * i, p);
	tvk_set_model_header(w, 1, 1, first, v, c, 1.0f);
}

// A million beads linked through one child link; only the last one, at
// the bottom of the chain, carries a polygon.
void chain(tvk_writer &w, int link)
{
	uint32_t c = tvk_add_coords(w, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
	uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}, {1, {0, 0, 1}, {1, 0}},
	                                  {2, {0, 0, 1}, {0, 1}}});
	uint32_t p = tvk_add_polygon(w, -1, {0, 68, 136});
	const uint32_t n = 1000000;
	uint32_t first = tvk_add_chain(w, n, link, 4);
	// The chain's beads are 16 bytes each, one after another.
	tvk_set_bead_data(w, first + (n - 1) * TVK_BEAD_RECORD_SIZE, p);
	tvk_set_model_header(w, 3, 3, first, v, c, 2.0f);
}

const std::map<std::string, std::function<void(tvk_writer &)>> fixtures = {
	{"tree", tree},
	{"odd", odd},
	{"cube", [](tvk_writer &w) { cube(w); }},
	// A square with radii that give no projection of their own.
	{"square_r0", [](tvk_writer &w) { square(w, 0.0f); }},
	{"square_rneg", [](tvk_writer &w) { square(w, -5.0f); }},
	{"square_rinf", [](tvk_writer &w) { square(w, INFINITY); }},
	{"square_rnan", [](tvk_writer &w) { square(w, NAN); }},
	{"shared_polygon", shared_polygon},
	{"chain1", [](tvk_writer &w) { chain(w, 1); }},
	{"chain2", [](tvk_writer &w) { chain(w, 2); }},
};

} // namespace

int main(int argc, char **argv)
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: %s DIR NAME...\n", argv[0]);
		return 2;
	}
	for (int i = 2; i < argc; i++) {
		auto it = fixtures.find(argv[i]);
		if (it == fixtures.end()) {
			std::fprintf(stderr, "%s: no fixture named %s\n", argv[0], argv[i]);
			return 2;
		}
		tvk_writer w;
		it->second(w);
		std::string path = std::string(argv[1]) + "/" + argv[i] + ".tvk";
		if (!tvk_write_file(w, path)) {
			std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
			return 1;
		}
	}
	return 0;
}
