// The viewer's pieces, called in this order by the start-up in main.cpp:
// load_textures, compile_model_list, spin_loop.
#ifndef GYREL_H
#define GYREL_H

#include <string>
#include <vector>

#include <GL/gl.h>

#include "tvk_read.h"

// Texture i is made from the i-th texture file on the command line.
struct texture_set {
	std::vector<GLuint> names;   // empty when no texture file is given
};

// The first texture file that could not be made into a texture.
struct texture_failure {
	const char *file = nullptr;   // null when every file was uploaded
	std::string what;
};

// The radius that sets the far plane and the viewing distance: the file's
// own where it is positive and finite, otherwise the radius of the smallest
// sphere about the origin holding every finite coordinate (1 where that is
// 0).
float view_radius(const tvk_model &model);

// The first of the count files that opens but is not a regular file. The
// image reader would wait for ever on a FIFO with no writer, so this runs
// before the window opens. A file that does not open at all is left to
// load_textures, which gives the image library's reason.
texture_failure refuse_irregular_textures(char *const *paths, int count);

// Uploads the count files in order into textures.names. Stops at the first
// file that fails a check; the names generated so far stay in textures so
// the caller can delete them.
texture_failure load_textures(char *const *paths, int count, texture_set &textures);

// The name a polygon with this texture number binds: 0 (the default
// texture, which never gets an image) unless the number selects a file.
GLuint texture_name_for(int32_t texture, const texture_set &textures);

struct compiled_model {
	GLuint display_list;
};

// Compiles the model into one display list and frees the model.
compiled_model compile_model_list(tvk_model *model, const texture_set &textures);

// Spins the model until Esc or window close, then deletes the list and
// the textures and shuts SDL down.
void spin_loop(GLuint model_display_list, float radius, texture_set &textures);

#endif
