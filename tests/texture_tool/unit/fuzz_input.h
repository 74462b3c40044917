// Fuzz inputs go through the same descriptors and paths as real files, so
// each is written to a file in a folder of the fuzzing process's own.
#ifndef SARNIC_FUZZ_INPUT_H
#define SARNIC_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline const std::string &fuzz_dir()
{
	static const std::string dir = [] {
		char pattern[] = "/tmp/sfzXXXXXX";
		if (!mkdtemp(pattern))
			std::abort();
		std::string d = pattern;
		// Leave nothing behind once the run ends.
		std::atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(fuzz_dir(), ignored);
		});
		return d;
	}();
	return dir;
}

inline std::string write_fuzz_file(const char *name, const uint8_t *data, size_t size)
{
	std::string path = fuzz_dir() + "/" + name;
	FILE *f = std::fopen(path.c_str(), "wb");
	if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
		std::abort();
	return path;
}

#endif
