// Input files that a database names, found in any case: a database copied
// from a system whose file names ignore case names SPIDER.FLT where the
// folder holds spider.flt.
#ifndef ANY_CASE_INPUT_H
#define ANY_CASE_INPUT_H

#include <cstddef>
#include <string>
#include <vector>

class binary_file;

// Opens name, a zero-terminated name in a field of size bytes, on the
// input side of file. Where the exact name is missing, the one file of its
// folder whose name matches in any case is opened instead and its name
// replaces name in the field, so that messages name the file read. When
// several match, none is opened and their names are left in several.
bool open_in_any_case(binary_file &file, char *name, size_t size,
                      std::vector<std::string> &several);

#endif
