// A scratch folder per test, with small helpers for the files in it.
#ifndef SARNIC_UNIT_FILES_H
#define SARNIC_UNIT_FILES_H

#include <string>
#include <vector>

struct scratch_dir {
	std::string path;
	scratch_dir();
	~scratch_dir();
	scratch_dir(const scratch_dir &) = delete;
	scratch_dir &operator=(const scratch_dir &) = delete;

	std::string file(const std::string &name) const { return path + "/" + name; }
	std::string write(const std::string &name, const std::string &bytes) const;
	std::string write(const std::string &name, const std::vector<unsigned char> &bytes) const;
	std::vector<std::string> names() const;
};

// The whole content of a file; empty when it cannot be read.
std::vector<unsigned char> read_bytes(const std::string &path);

// Switches the working folder for the life of the object.
struct working_dir {
	std::string previous;
	explicit working_dir(const std::string &path);
	~working_dir();
};

#endif
