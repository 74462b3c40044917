// Writes a few well-formed tvk files into the directory given, as the
// starting corpus of the loader's fuzz run.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tvk_writer.h"

int main(int argc, char **argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: %s corpus-dir\n", argv[0]);
		return 2;
	}
	std::string dir = argv[1];
	mkdir(dir.c_str(), 0777);

	tvk_writer tri;
	uint32_t coords = tvk_add_coords(tri, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
	uint32_t vertices = tvk_add_vertices(
		tri, {{0, {0, 0, 1}, {0, 0}}, {1, {0, 0, 1}, {1, 0}}, {2, {0, 0, 1}, {0, 1}}});
	uint32_t poly = tvk_add_polygon(tri, 0, {0, 70, 136});
	uint32_t leaf = tvk_add_bead(tri, 7, 4);
	uint32_t empty = tvk_add_bead(tri, 4, 0, 0, leaf);
	uint32_t root = tvk_add_bead(tri, 4, poly, empty, 0);
	tvk_set_model_header(tri, 3, 3, root, vertices, coords, 1.5f);

	// Tables behind the beads, and a second polygon without corners.
	tvk_writer odd;
	uint32_t none = tvk_add_polygon(odd, TVK_NO_TEXTURE, {}, 3);
	uint32_t b2 = tvk_add_bead(odd, 4, none);
	uint32_t r2 = tvk_add_bead(odd, 1, 0, 0, b2, 2);
	uint32_t v2 = tvk_add_vertices(odd, {{0, {}, {}}});
	uint32_t c2 = tvk_add_coords(odd, {{1, 2, 3}}, 1);
	tvk_set_model_header(odd, 1, 1, r2, v2, c2, 2);

	tvk_writer chain;
	tvk_set_model_header(chain, 0, 0, tvk_add_chain(chain, 20, 1, 4), 0, 0, 1);

	// One polygon record named by every bead of a chain: within the loader's
	// budget with 4 beads and 4 corners, past it with 120 beads and 480
	// corners in under 4 KiB, the fuzz runs' longest input, where copying the
	// record per bead would take 56 times the file's size.
	auto shared = [](uint32_t beads, uint32_t corners) {
		tvk_writer w;
		uint32_t c = tvk_add_coords(w, {{0, 0, 0}});
		uint32_t v = tvk_add_vertices(w, {{0, {0, 0, 1}, {0, 0}}});
		uint32_t p = tvk_add_polygon(w, 0, std::vector<uint32_t>(corners, 0));
		uint32_t first = tvk_add_chain(w, beads, 2, 4);
		for (uint32_t i = 0; i < beads; i++)
			tvk_set_bead_data(w, first + TVK_BEAD_RECORD_SIZE * i, p);
		tvk_set_model_header(w, 1, 1, first, v, c, 1);
		return w;
	};

	bool ok = tvk_write_file(tri, dir + "/seed_triangle.tvk") &&
	          tvk_write_file(odd, dir + "/seed_odd_layout.tvk") &&
	          tvk_write_file(chain, dir + "/seed_chain.tvk") &&
	          tvk_write_file(shared(4, 4), dir + "/seed_shared_within.tvk") &&
	          tvk_write_file(shared(120, 480), dir + "/seed_shared_past.tvk");
	if (!ok) {
		std::perror(dir.c_str());
		return 1;
	}
	return 0;
}
