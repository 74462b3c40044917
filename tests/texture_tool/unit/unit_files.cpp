#include "unit_files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

scratch_dir::scratch_dir()
{
	char pattern[] = "/tmp/sarnic_unit_XXXXXX";
	if (!mkdtemp(pattern))
		throw std::runtime_error("mkdtemp failed");
	path = pattern;
}

scratch_dir::~scratch_dir()
{
	std::error_code ignored;
	std::filesystem::remove_all(path, ignored);
}

std::string scratch_dir::write(const std::string &name, const std::string &bytes) const
{
	std::string p = file(name);
	std::ofstream out(p, std::ios::binary);
	out.write(bytes.data(), (std::streamsize)bytes.size());
	if (!out)
		throw std::runtime_error("cannot write " + p);
	return p;
}

std::string scratch_dir::write(const std::string &name, const std::vector<unsigned char> &bytes) const
{
	return write(name, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> scratch_dir::names() const
{
	std::vector<std::string> result;
	for (const auto &entry : std::filesystem::directory_iterator(path))
		result.push_back(entry.path().filename().string());
	return result;
}

std::vector<unsigned char> read_bytes(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
	                                  std::istreambuf_iterator<char>());
}

working_dir::working_dir(const std::string &path)
{
	char buffer[4096];
	if (!getcwd(buffer, sizeof buffer) || chdir(path.c_str()) != 0)
		throw std::runtime_error("cannot change to " + path);
	previous = buffer;
}

working_dir::~working_dir()
{
	if (chdir(previous.c_str()) != 0)
		std::perror("chdir");
}
