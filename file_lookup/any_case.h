// Files named in any case. Databases copied from systems whose file names
// ignore case name `SPIDER.FLT` where the folder holds `spider.flt`; where
// the exact name is missing, the one file of its folder whose name matches
// in any case is taken instead.
#ifndef ANY_CASE_H
#define ANY_CASE_H

#include <string>
#include <vector>

enum any_case_result {
	ANY_CASE_EXACT,		// the path exists as given (whatever it is)
	ANY_CASE_ONE,		// one entry of its folder matches in any case
	ANY_CASE_SEVERAL,	// several do: none is taken
	ANY_CASE_NONE,		// none does, or the folder cannot be read
};

struct any_case_match {
	any_case_result result = ANY_CASE_NONE;
	// The path to open: path itself, or its folder part and the match.
	std::string path;
	// The names that matched in any case, sorted byte by byte.
	std::vector<std::string> names;
};

// Looks for path. Only the base name (after the last '/') is matched in
// any case, and only ASCII letters fold; the folder part is taken as
// given. A path that exists, even as a dangling link, is taken exactly, so
// exact names behave as they always did.
any_case_match find_any_case(const std::string &path);

// dir joined with a relative name; the name alone when dir is "".
std::string join_path(const std::string &dir, const std::string &name);

// True when the two names are equal but for the case of ASCII letters.
bool same_in_any_case(const std::string &a, const std::string &b);

#endif
