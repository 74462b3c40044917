// Into tvk from OpenFlight, which assimp does not read: OpenSceneGraph's
// reader builds the scene, with its external references loaded, and the
// scene is walked into a tvk mesh as a viewer would show it from near by.
#ifndef IMPORT_OPENFLIGHT_H
#define IMPORT_OPENFLIGHT_H

#include <string>

#include "import_model.h"
#include "reader_paths.h"

// Whether path names an OpenFlight file: extension .flt in any case.
bool is_openflight(const std::string &path);

// Reads the OpenFlight file paths.in, opening only files its reader may
// open. Returns "" on success, else the reason.
std::string import_openflight(const reader_paths &paths, const std::string &out,
                              imported_model &result);

#endif
