// Out of tvk: a loaded tvk model as a scene of any format assimp exports.
#ifndef EXPORT_MODEL_H
#define EXPORT_MODEL_H

#include <string>
#include <vector>

#include "output_files.h"
#include "tvk_read.h"

// The assimp export format for a file extension (lower case), or "" when
// there is none.
std::string export_format(const std::string &extension);

// Whether the format keeps polygons of any corner count; the others get
// each polygon as a fan of triangles.
bool format_keeps_polygons(const std::string &format);

// Writes the model to out in the given format through files. Texture
// number n is the image file textures[n] (as named from the current
// folder), which the model names from out's folder, or holds (GLB); the
// rest are untextured. notes gets what was left out. Takes the model and
// frees it as soon as the scene to export is built. Returns "" on success,
// else "FILE: reason".
std::string export_model(tvk_model *model, const std::vector<std::string> &textures,
                         const std::string &format, const std::string &out,
                         output_files &files, std::vector<std::string> &notes);

#endif
