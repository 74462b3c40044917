// What lstdump -c finds wrong with a texture list: anything that makes the
// list mean something else to the programs that read it than to the one
// that wrote it.
#ifndef LIST_CHECK_H
#define LIST_CHECK_H

#include <cstddef>
#include <functional>
#include <string>

#include "texture_list.h"

// Receives each problem as the text that says it, without the names of the
// program and of the list.
using problem_sink = std::function<void(const std::string &)>;

// How the problems name an identifier ("identifier 7") and a name (in
// double quotes, escaped by printable_name).
std::string identifier_words(int32_t id);
std::string quoted_name(const std::string &name);

// Why the list could not be read to its end mark, or "" when it was.
std::string unended_problem(const texture_list &list);

// Says every problem of the list parsed from the size bytes at bytes: the
// first word, then each entry's in file order, then the end. Duplicate
// identifiers and names are found through hash tables, so a list of a
// million entries is checked in linear time. The number of problems said
// goes to problems. False when no memory was left for the tables; the
// problems said until then stand.
bool check_texture_list(const unsigned char *bytes, size_t size, const texture_list &list,
                        const problem_sink &say, size_t &problems);

#endif
