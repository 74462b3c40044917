/*
 * Path helpers shared by the texture code, and find_texture, which tries a fixed order of
 * candidates and returns the first regular file. walk_any_case does the case-blind part one name
 * at a time through find_any_case. It reports an ambiguous name through several, which
 * find_texture clears again when a later try succeeds.
 */
#include "texture_paths.h"

#include <sys/stat.h>

#include <vector>

#include "any_case.h"

bool listable_path(const std::string &path)
{
	// Only a line feed is refused; any other byte may stand in the list.
	return path.find('\n') == std::string::npos;
}

std::string folder_of(const std::string &path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return "";
	// Examples: "/a" gives "/", "a/b/c" gives "a/b".
	return slash == 0 ? "/" : path.substr(0, slash);
}

bool is_regular_file(const std::string &path)
{
	struct stat st;
	// stat follows links, so a link to a regular file passes.
	return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string several_matches(const std::vector<std::string> &paths)
{
	std::string all;
	for (const std::string &p : paths)
		all += (all.empty() ? "" : ", ") + p;
	return "matches several files in any case (" + all + ")";
}

namespace {

// Follows a relative path from dir one name at a time, each exact or the
// one entry of its folder that matches in any case. Returns "" when a name
// is missing, or matches several entries, whose paths go to several.
std::string walk_any_case(const std::string &dir, const std::string &rel,
                          std::vector<std::string> *several)
{
	std::string at = dir;
	size_t start = 0;
	// The <= lets the name after the last slash be taken: for "a/b", "a" leaves start at 2, "b"
	// leaves it at 4, and the loop ends.
	while (start <= rel.size()) {
		size_t slash = rel.find('/', start);
		if (slash == std::string::npos)
			slash = rel.size();
		std::string part = rel.substr(start, slash - start);
		start = slash + 1;
		// Doubled or trailing slashes give empty names, which are skipped.
		if (part.empty())
			continue;
		any_case_match m = find_any_case(join_path(at, part));
		// several is replaced by the ambiguous name's candidates, and the walk then fails below.
		if (m.result == ANY_CASE_SEVERAL && several != nullptr) {
			several->clear();
			for (const std::string &name : m.names)
				several->push_back(join_path(at, name));
		}
		if (m.result != ANY_CASE_EXACT && m.result != ANY_CASE_ONE)
			return "";
		at = m.path;
	}
	// A walk that ends on a folder gives "".
	return is_regular_file(at) ? at : "";
}

} // namespace

std::string find_texture(const std::string &model_dir, const std::string &name,
                         std::vector<std::string> *several)
{
	if (several != nullptr)
		several->clear();
	std::string path = name;
	for (char &c : path)
		if (c == '\\')
			c = '/';
	// Leading "./" is stripped repeatedly, so ".\\./t.bmp" becomes "t.bmp".
	while (path.compare(0, 2, "./") == 0)
		path.erase(0, 2);
	if (path.empty())
		return "";
	bool absolute = path[0] == '/';
	std::string as_given = absolute ? path : join_path(model_dir, path);
	if (is_regular_file(as_given))
		return as_given;
	// With no slash, rfind's npos plus one is 0 and the whole path is the base; a trailing slash
	// leaves it empty.
	std::string base = path.substr(path.rfind('/') + 1);
	if (base.empty())
		return "";
	std::string beside = join_path(model_dir, base);
	if (is_regular_file(beside))
		return beside;
	// Only a relative path is walked from model_dir in any case; an absolute one goes straight to
	// its base name.
	if (!absolute) {
		std::string found = walk_any_case(model_dir, path, several);
		if (!found.empty())
			return found;
	}
	std::string found = walk_any_case(model_dir, base, several);
	// A base-name hit clears several left by the first walk; on failure several keeps the last
	// ambiguity seen.
	if (!found.empty() && several != nullptr)
		several->clear();
	return found;
}
