// Finds the image file that a model names for a texture. Models carry the
// paths of the machine they were made on: backslash separators, absolute
// paths of another disk, folder names in another case.
#ifndef TEXTURE_PATHS_H
#define TEXTURE_PATHS_H

#include <string>
#include <vector>

#include "any_case.h"   // join_path, with which these paths are made

// model_dir is the model file's folder as given ("" for the current one).
// Tries, with separators made '/': the path as given (relative ones from
// model_dir), the base name in model_dir, then the same two matching each
// name in any case (file_lookup/any_case.h: an exact name first, else the
// one entry of its folder that matches). Returns a path that works from the
// current folder, or "" when no regular file is found; then, when a name
// matched several entries and so none was taken, their paths, sorted, are
// in *several (when given).
std::string find_texture(const std::string &model_dir, const std::string &name,
                         std::vector<std::string> *several = nullptr);

// False for a path that cannot stand as one line of tvkconv's list of
// texture files: one holding a line feed. Such a texture is not used.
bool listable_path(const std::string &path);

// Whether path is a regular file, links followed.
bool is_regular_file(const std::string &path);

// How a texture note says that a name matched several files in any case,
// and so none was taken: "matches several files in any case (A, B)".
std::string several_matches(const std::vector<std::string> &paths);

// The folder part of a path, "" for a bare name.
std::string folder_of(const std::string &path);

#endif
