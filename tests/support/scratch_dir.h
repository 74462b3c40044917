// A scratch folder per test, with small helpers for the files in it.
#ifndef SCRATCH_DIR_H
#define SCRATCH_DIR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A fresh folder, removed with all it holds when the object goes away, so
// parallel tests never meet. Made under base when that works (a caller that
// writes a file per input prefers a memory-backed /dev/shm), otherwise
// under $TMPDIR or /tmp. Throws when no folder can be made.
struct scratch_dir {
	std::string path;
	explicit scratch_dir(const std::string &base = "");
	~scratch_dir();
	scratch_dir(const scratch_dir &) = delete;
	scratch_dir &operator=(const scratch_dir &) = delete;

	std::string file(const std::string &name) const { return path + "/" + name; }
	std::string operator/(const std::string &name) const { return file(name); }
	// Each writes the file in the folder and returns its path.
	std::string write(const std::string &name, const std::string &bytes) const;
	std::string write(const std::string &name, const std::vector<unsigned char> &bytes) const;
	std::string write(const std::string &name, const uint8_t *data, size_t size) const;
	// Names in the folder, sorted, without "." and "..".
	std::vector<std::string> names() const;
};

// Replaces the file's content; throws when it cannot be written.
void write_file(const std::string &path, const std::string &bytes);
// The whole file, or "<missing>" when it cannot be read, so that a missing
// file never compares equal to an empty one.
std::string read_file(const std::string &path);
// The whole file; empty when it cannot be read.
std::vector<unsigned char> read_bytes(const std::string &path);
// True for anything at path, a dangling symbolic link included.
bool file_exists(const std::string &path);
// Names in the folder, sorted, without "." and "..".
std::vector<std::string> list_dir(const std::string &path);

#endif
