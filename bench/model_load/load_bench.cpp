// One measurement per process, so that each load's peak resident size is
// its own: prints "seconds peak-kB [model-bytes]".
// usage: model_load_bench tvk FILE | assimp FILE | idle
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <assimp/cimport.h>
#include <assimp/scene.h>

#include "tvk_read.h"

namespace {

long peak_kb()
{
	rusage ru;
	getrusage(RUSAGE_SELF, &ru);
	return ru.ru_maxrss;
}

// What the model itself asked for: every allocation the loader makes for
// it, at its requested size, without the allocator's overhead.
size_t model_bytes(const tvk_model *m)
{
	size_t n = sizeof *m + m->num_coords * sizeof(tvk_coord) +
	           m->num_vertices * sizeof(tvk_vertex);
	std::vector<const tvk_bead *> stack = {m->root};
	while (!stack.empty()) {
		const tvk_bead *b = stack.back();
		stack.pop_back();
		n += sizeof *b;
		if (b->polygon)
			n += sizeof *b->polygon + b->polygon->count * sizeof(uint32_t);
		if (b->child1)
			stack.push_back(b->child1);
		if (b->child2)
			stack.push_back(b->child2);
	}
	return n;
}

double seconds_since(std::chrono::steady_clock::time_point t0)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main(int argc, char **argv)
{
	if (argc == 2 && std::strcmp(argv[1], "idle") == 0) {
		std::printf("0 %ld\n", peak_kb());
		return 0;
	}
	if (argc != 3) {
		std::fprintf(stderr, "usage: model_load_bench tvk FILE | assimp FILE | idle\n");
		return 1;
	}
	auto t0 = std::chrono::steady_clock::now();
	if (std::strcmp(argv[1], "tvk") == 0) {
		tvk_model *m = tvk_read(argv[2]);
		if (m == nullptr) {
			std::fprintf(stderr, "model_load_bench: %s: not loaded\n", argv[2]);
			return 1;
		}
		double s = seconds_since(t0);
		size_t bytes = model_bytes(m);	// the walk is not the loader's time
		auto t1 = std::chrono::steady_clock::now();
		tvk_free(m);
		s += seconds_since(t1);
		std::printf("%.6f %ld %zu\n", s, peak_kb(), bytes);
		return 0;
	}
	if (std::strcmp(argv[1], "assimp") == 0) {
		const aiScene *scene = aiImportFile(argv[2], 0);
		if (scene == nullptr) {
			std::fprintf(stderr, "model_load_bench: %s: %s\n", argv[2], aiGetErrorString());
			return 1;
		}
		aiReleaseImport(scene);
		std::printf("%.6f %ld\n", seconds_since(t0), peak_kb());
		return 0;
	}
	std::fprintf(stderr, "model_load_bench: unknown mode %s\n", argv[1]);
	return 1;
}
