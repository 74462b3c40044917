/*
 * Finds a file whose base name may differ in case from what is on disk. A path that lstat finds is
 * kept as it is; otherwise the folder is read with readdir and every entry equal to the base name
 * under ASCII case folding is collected.
 */
#include "any_case.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

// Only A to Z fold, so UTF-8 letters must match byte for byte.
static char fold(char c)
{
	return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

std::string join_path(const std::string &dir, const std::string &name)
{
	if (dir.empty())
		return name;
	// No separator is doubled: "a/" or "a" with "b" both give "a/b".
	if (dir.back() == '/')
		return dir + name;
	return dir + "/" + name;
}

bool same_in_any_case(const std::string &a, const std::string &b)
{
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); i++)
		if (fold(a[i]) != fold(b[i]))
			return false;
	return true;
}

// The names in folder equal to name but for case.
static std::vector<std::string> matches_in(const std::string &folder, const std::string &name)
{
	std::vector<std::string> names;
	DIR *dir = opendir(folder.c_str());
	if (!dir)
		return names;
	while (const dirent *e = readdir(dir)) {
		std::string entry = e->d_name;
		if (entry != "." && entry != ".." && same_in_any_case(entry, name))
			names.push_back(entry);
	}
	closedir(dir);
	// Sorted so the list does not depend on readdir's order.
	std::sort(names.begin(), names.end());
	return names;
}

any_case_match find_any_case(const std::string &path)
{
	any_case_match m;
	struct stat st;
	// Restored below, so a failed lookup leaves errno as the caller had it.
	int saved = errno;
	if (lstat(path.c_str(), &st) == 0) {
		m.result = ANY_CASE_EXACT;
		m.path = path;
		return m;
	}
	size_t slash = path.rfind('/');
	// The prefix keeps its slash, so prefix plus match rebuilds the path: "db/SPIDER.FLT" gives
	// "db/" and "SPIDER.FLT".
	std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	std::string name = path.substr(prefix.size());
	// A path ending in '/' has an empty name and matches nothing.
	if (!name.empty())
		m.names = matches_in(prefix.empty() ? "." : prefix, name);
	errno = saved;
	if (m.names.size() == 1) {
		m.result = ANY_CASE_ONE;
		m.path = prefix + m.names[0];
	} else if (m.names.size() > 1) {
		m.result = ANY_CASE_SEVERAL;
	}
	return m;
}
