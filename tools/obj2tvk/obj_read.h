// Reads a Wavefront OBJ mesh into a tvk_mesh.
#ifndef OBJ_READ_H
#define OBJ_READ_H

#include <cstdio>
#include <string>

#include "tvk_mesh.h"

// Longest line accepted, in bytes; longer lines are refused rather than
// split, since a split face line would silently lose corners.
constexpr size_t OBJ_MAX_LINE = 65536;

// Reads v, vn, vt, f and usemtl statements; the texture number of a face is
// the order in which its material was first named (0 before any usemtl).
// Returns an empty string on success, else "line N: what went wrong".
std::string obj_read(FILE *in, tvk_mesh &mesh);

#endif
