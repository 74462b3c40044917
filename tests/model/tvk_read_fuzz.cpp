// libFuzzer target: any bytes as a tvk file. The loader must refuse or load
// without crash, leak, hang or huge allocation, its memory must stay within
// a small multiple of the file's size, and a loaded model must hold no index
// outside its tables.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tvk_read.h"
#include "tvk_walk.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
#define COUNT_ALLOCATIONS 1
#endif
#endif

namespace {

#ifdef COUNT_ALLOCATIONS
// The loader's memory is bounded by the file's size whatever the file
// holds. Its allocations are counted while it runs, and their peak is held
// against 6 times the input's size, plus what it takes for any file (its
// read windows, measured once on a bare header) and 64 KiB. Counted as
// asked for, without the allocator's overhead, the worst file takes about
// 4 times: its beads twice the bytes they are read from, the pending-bead
// stack up to one and a half times while it grows, the polygons copied
// from shared records a little more. A record named by a few hundred beads
// copied by each would take far more; the memory limits catch that only
// for inputs of hundreds of kilobytes, this from a few kilobytes on.
struct allocation_count {
	bool on;
	size_t live, peak;
};
allocation_count counted;

void count_malloc(const volatile void *, size_t size)
{
	if (!counted.on)
		return;
	counted.live += size;
	if (counted.live > counted.peak)
		counted.peak = counted.live;
}

void count_free(const volatile void *p)
{
	if (!counted.on || !p)
		return;
	// Blocks from before the count began are not in live.
	size_t size = __sanitizer_get_allocated_size(const_cast<const void *>(p));
	counted.live -= size < counted.live ? size : counted.live;
}

void start_count()
{
	static bool installed = __sanitizer_install_malloc_and_free_hooks(count_malloc, count_free);
	(void)installed;
	counted = {true, 0, 0};
}

void check_count(size_t input_size, size_t fixed)
{
	counted.on = false;
	const uint64_t bound = 6 * (uint64_t)input_size + fixed + (64u << 10);
	if (counted.peak > bound) {
		std::fprintf(stderr, "the loader took %zu bytes for a file of %zu bytes\n",
		             counted.peak, input_size);
		std::abort();
	}
}

// What the loader takes for any file: a bare header, refused.
size_t fixed_cost(const std::string &path, int fd)
{
	const unsigned char header[TVK_HEADER_SIZE] = {};
	if (ftruncate(fd, 0) != 0 || pwrite(fd, header, sizeof header, 0) != (ssize_t)sizeof header)
		std::abort();
	start_count();
	tvk_model *m = tvk_read(path.c_str());
	counted.on = false;
	if (m)
		std::abort();
	return counted.peak;
}
#else
void start_count() {}
void check_count(size_t, size_t) {}
size_t fixed_cost(const std::string &, int) { return 0; }
#endif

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
	static const size_t fixed = fixed_cost(path, fd);
	if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != (ssize_t)size)
		std::abort();
	start_count();
	tvk_model *m = tvk_read(path.c_str());
	check_count(size, fixed);
	if (m) {
		check(m);
		tvk_free(m);
	}
	return 0;
}
