// Into tvk: reads any model assimp imports and lays it out as a tvk mesh.
#ifndef IMPORT_MODEL_H
#define IMPORT_MODEL_H

#include <string>
#include <vector>

#include "output_files.h"
#include "reader_paths.h"
#include "tvk_write.h"

struct imported_model {
	tvk_mesh mesh;
	// The image file of each texture number, in order, as a path that works
	// from the current folder.
	std::vector<std::string> textures;
	// The name of each texture number as a texture list gives it
	// (texture_key): for a file the model names by path, of the file
	// found; for an OpenFlight texture palette record, of the file name
	// the record holds, as Sarnic registers it.
	std::vector<std::string> names;
	// What was left out or could not be found, one line each.
	std::vector<std::string> notes;
	// Set by the caller for a model numbered by a texture list: textures
	// then holds each texture's name as the model gives it, one number per
	// name as a list compares names, and no image file is looked for or
	// written.
	bool textures_by_name = false;
};

// Reads in, opening only files beneath in's folder or the real folders in
// folders. Textures embedded in the model are written as image files
// beside out through files. Returns "" on success, else the reason.
std::string import_model(const std::string &in, const std::vector<std::string> &folders,
                         const std::string &out, output_files &files, imported_model &result);

// The image file the model names as name, found from the model's folder
// (texture_paths.h) among the files its reader may open; "" with a note
// when there is none, or none that can stand in the list of textures.
std::string find_model_texture(const reader_paths &paths, const std::string &name,
                               std::vector<std::string> &notes);

std::string unlistable_texture_note(const std::string &path);

// Gives the texture file path, whose list name is name, the next number.
int32_t add_texture(imported_model &model, const std::string &path, const std::string &name);

#endif
