#include "any_case_input.h"

#include <cstring>

#include "any_case.h"
#include "binary_file.h"

bool open_in_any_case(binary_file &file, char *name, size_t size,
                      std::vector<std::string> &several)
{
	several.clear();
	if (file.open_in(name))
		return true;
	any_case_match match = find_any_case(name);
	if (match.result == ANY_CASE_SEVERAL)
		several = match.names;
	// The match differs from name only in case, so it fits the same field.
	if (match.result != ANY_CASE_ONE || match.path.size() >= size ||
	    !file.open_in(match.path.c_str()))
		return false;
	std::memcpy(name, match.path.c_str(), match.path.size() + 1);
	return true;
}
