#include "reader_paths.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "texture_paths.h"

std::string real_path(const std::string &path)
{
	char buf[PATH_MAX];
	return realpath(path.c_str(), buf) ? buf : "";
}

namespace {

// The path with "." and ".." taken as names say, without asking the disk:
// for the part of a path that does not exist.
std::string lexical_path(const std::string &base, const std::string &rest)
{
	std::vector<std::string> parts;
	std::istringstream names(base + "/" + rest);
	for (std::string part; std::getline(names, part, '/');) {
		if (part.empty() || part == ".")
			continue;
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
			continue;
		}
		parts.push_back(part);
	}
	std::string out;
	for (const std::string &p : parts)
		out += "/" + p;
	return out.empty() ? "/" : out;
}

// Where opening path would lead: its real path when it exists, else the
// real path of its deepest existing folder with the rest of the names.
std::string resolve(const std::string &path)
{
	std::string real = real_path(path);
	if (!real.empty())
		return real;
	std::string folder = path, rest;
	while (!folder.empty()) {
		size_t slash = folder.rfind('/');
		std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
		rest = rest.empty() ? name : name + "/" + rest;
		folder = slash == std::string::npos ? "" : slash == 0 ? "/" : folder.substr(0, slash);
		real = real_path(folder.empty() ? "." : folder);
		if (!real.empty())
			return lexical_path(real, rest);
		if (folder == "/")
			break;
	}
	return "";
}

bool beneath(const std::string &real, const std::string &folder)
{
	if (folder == "/")
		return true;
	return real.compare(0, folder.size(), folder) == 0 &&
	       (real.size() == folder.size() || real[folder.size()] == '/');
}

} // namespace

std::string real_folder(const std::string &folder, std::string &real)
{
	struct stat st;
	if (stat(folder.c_str(), &st) != 0)
		return std::strerror(errno);
	if (!S_ISDIR(st.st_mode))
		return std::strerror(ENOTDIR);
	real = real_path(folder);
	return real.empty() ? std::strerror(errno) : "";
}

std::string make_reader_paths(const std::string &in, const std::vector<std::string> &extra,
                              reader_paths &paths)
{
	paths.in = in;
	std::string folder = folder_of(in);
	paths.shown = folder.empty() ? "." : folder;
	std::string real;
	std::string e = real_folder(paths.shown, real);
	if (!e.empty())
		return paths.shown + ": " + e;
	paths.folders.assign(1, real);
	paths.folders.insert(paths.folders.end(), extra.begin(), extra.end());
	paths.user_folders = !extra.empty();
	return "";
}

bool reader_may_open(const reader_paths &paths, const std::string &path)
{
	// The model itself was named by the user, wherever its link leads.
	if (path == paths.in)
		return true;
	std::string real = resolve(path);
	if (real.empty())
		return false;
	for (const std::string &folder : paths.folders)
		if (beneath(real, folder))
			return true;
	return false;
}

std::string reader_refusal(const reader_paths &paths, const std::string &path)
{
	return "the model names " + path + ", outside " + paths.shown +
	       (paths.user_folders ? " and the folders given by -I" : "");
}
