// Texture references of an exported model that stand on their own: a path
// relative to the model's own folder, so that the model and its images can
// be moved or opened from anywhere together, never an absolute path of this
// machine; and, in a GLB file, the images themselves.
#ifndef EXPORT_TEXTURES_H
#define EXPORT_TEXTURES_H

#include <cstdint>
#include <string>
#include <vector>

#include "tvk_read.h"

struct aiScene;

struct texture_refs {
	// Per texture number, what the material names: a path relative to the
	// output's folder, "*K" for embedded image K, or "" for none.
	std::vector<std::string> names;
	// The image files to embed, in their order.
	std::vector<std::string> embedded;
};

// The texture numbers that polygons use, in order.
std::vector<int32_t> used_textures(const tvk_model &model);

// Whether the format carries its images inside the model file.
bool format_embeds_textures(const std::string &format);

// The path of file as named from folder ("" for the current one): relative,
// through the real paths of both folders. "" when either folder cannot be
// resolved.
std::string path_from_folder(const std::string &folder, const std::string &file);

// The references for the texture numbers the model uses: files[n] is the
// image file of number n as given (from the current folder). A number
// whose file is missing or is no regular file gets "" and a note.
void make_texture_refs(const tvk_model &model, const std::vector<std::string> &files,
                       const std::string &out, bool embed, texture_refs &refs,
                       std::vector<std::string> &notes);

// Puts the images of refs.embedded into the scene. Returns "" or
// "FILE: reason".
std::string embed_textures(const texture_refs &refs, aiScene &scene);

// The bytes an export into the format reads: the model in, and the image
// files it may embed: those given, and every file of folder (the list's
// folder), if any.
uint64_t export_input_bytes(const std::string &in, const std::string &format,
                            const std::vector<std::string> &files, const std::string &folder);

#endif
