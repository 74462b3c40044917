// Fuzz inputs go through the same descriptors and paths as real files, so
// each is written to a file in a folder that lives for one input.
#ifndef SARNIC_FUZZ_INPUT_H
#define SARNIC_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// libFuzzer ends its runs without running exit handlers, so the folder is
// removed after every input rather than at the end.
struct fuzz_scratch {
	std::string dir;

	fuzz_scratch()
	{
		// Memory-backed when the system has it: rewriting a file on disk
		// for every input would make the runs crawl.
		char shm[] = "/dev/shm/sfzXXXXXX";
		char tmp[] = "/tmp/sfzXXXXXX";
		const char *made = mkdtemp(shm) ? shm : mkdtemp(tmp);
		if (!made)
			std::abort();
		dir = made;
	}
	~fuzz_scratch()
	{
		std::error_code ignored;
		std::filesystem::remove_all(dir, ignored);
	}
	fuzz_scratch(const fuzz_scratch &) = delete;
	fuzz_scratch &operator=(const fuzz_scratch &) = delete;

	std::string path(const char *name) const { return dir + "/" + name; }

	std::string write(const char *name, const uint8_t *data, size_t size) const
	{
		std::string p = path(name);
		FILE *f = std::fopen(p.c_str(), "wb");
		if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
			std::abort();
		return p;
	}
};

#endif
