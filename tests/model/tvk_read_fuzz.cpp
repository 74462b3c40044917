// libFuzzer target: any bytes as a tvk file. The loader must refuse or load
// without crash, leak, hang or huge allocation, and a loaded model must hold
// no index outside its tables.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tvk_read.h"
#include "tvk_walk.h"

namespace {

// The loader takes a path, so the input goes into one in-memory file that
// is rewritten for every run.
const std::string &input_path()
{
	static std::string path;
	if (path.empty()) {
		int fd = memfd_create("tvk_read_fuzz", 0);
		if (fd < 0) {
			std::perror("memfd_create");
			std::abort();
		}
		path = "/proc/self/fd/" + std::to_string(fd);
	}
	return path;
}

void check(const tvk_model *m)
{
	tvk_walk(m->root, [m](const tvk_bead *b) {
		for (uint32_t i = 0; b->polygon && i < b->polygon->count; i++) {
			if (b->polygon->indices[i] >= m->num_vertices)
				std::abort();
		}
	});
	for (uint32_t i = 0; i < m->num_vertices; i++) {
		if (m->vertices[i].coord >= m->num_coords)
			std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const std::string &path = input_path();
	int fd = std::atoi(path.c_str() + 14);
	if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size)
		std::abort();
	tvk_model *m = tvk_read(path.c_str());
	if (m) {
		check(m);
		tvk_free(m);
	}
	return 0;
}
