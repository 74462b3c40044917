// A list's textures as gyrel numbers them: gyrel gives the texture files of
// its command line the numbers 0, 1, 2, ... in order and cannot skip one,
// so the files for a list are those of identifiers 0 to the largest, each
// present exactly once.
#ifndef LSTDUMP_TEXTURE_NUMBERS_H
#define LSTDUMP_TEXTURE_NUMBERS_H

#include <string>
#include <vector>

#include "list_check.h"
#include "texture_list.h"

// The entries of the non-negative identifiers in identifier order, one per
// identifier (the first in the file), into by_number. Says each negative
// identifier, each one held by several entries, and each run of
// identifiers without an entry as one range, so the problems said and the
// memory taken grow with the entries, never with the identifiers' values.
// True when nothing was said: then by_number holds the entry of each
// identifier from 0 to the largest, in that order.
bool number_textures(const texture_list &list, std::vector<const texture_list_entry *> &by_number,
                     const problem_sink &say);

// The texture file of e in folder: folder/name, or else the one file of
// folder whose name matches in any case. A name that holds '/' or a line
// feed has no file, since it would reach out of the folder or break the
// one-path-a-line output. False after saying why there is no file.
bool texture_path(const std::string &folder, const texture_list_entry &e, std::string &path,
                  const problem_sink &say);

#endif
