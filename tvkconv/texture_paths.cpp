#include "texture_paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

bool listable_path(const std::string &path)
{
	return path.find('\n') == std::string::npos;
}

std::string folder_of(const std::string &path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return "";
	return slash == 0 ? "/" : path.substr(0, slash);
}

std::string join_path(const std::string &dir, const std::string &name)
{
	if (dir.empty())
		return name;
	if (dir.back() == '/')
		return dir + name;
	return dir + "/" + name;
}

namespace {

bool is_file(const std::string &path)
{
	struct stat st;
	return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The entry of dir whose name equals name regardless of case, or "".
std::string match_case(const std::string &dir, const std::string &name)
{
	if (name == "." || name == "..")
		return name;
	DIR *d = opendir(dir.empty() ? "." : dir.c_str());
	if (d == nullptr)
		return "";
	std::string found;
	while (struct dirent *e = readdir(d)) {
		if (strcasecmp(e->d_name, name.c_str()) == 0) {
			found = e->d_name;
			if (found == name)
				break;
		}
	}
	closedir(d);
	return found;
}

// Follows a relative path from dir one name at a time, each in any case.
std::string walk_any_case(const std::string &dir, const std::string &rel)
{
	std::string at = dir;
	size_t start = 0;
	while (start <= rel.size()) {
		size_t slash = rel.find('/', start);
		if (slash == std::string::npos)
			slash = rel.size();
		std::string part = rel.substr(start, slash - start);
		start = slash + 1;
		if (part.empty())
			continue;
		std::string real = match_case(at, part);
		if (real.empty())
			return "";
		at = join_path(at, real);
	}
	return is_file(at) ? at : "";
}

} // namespace

std::string find_texture(const std::string &model_dir, const std::string &name)
{
	std::string path = name;
	for (char &c : path)
		if (c == '\\')
			c = '/';
	while (path.compare(0, 2, "./") == 0)
		path.erase(0, 2);
	if (path.empty())
		return "";
	bool absolute = path[0] == '/';
	std::string as_given = absolute ? path : join_path(model_dir, path);
	if (is_file(as_given))
		return as_given;
	std::string base = path.substr(path.rfind('/') + 1);
	if (base.empty())
		return "";
	std::string beside = join_path(model_dir, base);
	if (is_file(beside))
		return beside;
	if (!absolute) {
		std::string found = walk_any_case(model_dir, path);
		if (!found.empty())
			return found;
	}
	return walk_any_case(model_dir, base);
}
