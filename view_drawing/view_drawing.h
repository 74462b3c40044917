// What the viewer draws, shared by the window (gyrel) and the offscreen
// picture (tvkshot): the view radius, the projection and fixed OpenGL
// state, texture files made into textures, the model compiled into one
// display list, and each frame of the spin. Nothing here opens a window or
// touches SDL's video; every OpenGL call goes to the current context.
#ifndef VIEW_DRAWING_H
#define VIEW_DRAWING_H

#include <string>
#include <vector>

#include <SDL.h>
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

// "Could not make a texture of FILE: WHAT", the file's name made printable.
std::string texture_failure_message(const texture_failure &failure);

// The radius that sets the far plane and the viewing distance: the file's
// own where it is positive and finite, otherwise the radius of the smallest
// sphere about the origin holding every finite coordinate (1 where that is
// 0).
float view_radius(const tvk_model &model);

// A projection over the current viewport whose far plane lies at four
// radii, and the modelview matrix reset.
void set_projection(float radius);

// Texturing, one light, lighting, back-face culling and the depth test.
void enable_fixed_state();

// The first of the count files that opens but is not a regular file. The
// image reader would wait for ever on a FIFO with no writer, so this runs
// before anything is set up. A file that does not open at all is left to
// load_textures, which gives the image library's reason.
texture_failure refuse_irregular_textures(char *const *paths, int count);

// Turns a decoded image into the pixel layout that is uploaded: a new
// surface, or null with SDL's error set. The window's display format for
// gyrel.
using surface_converter = SDL_Surface *(*)(SDL_Surface *);

// Decodes the count files in order with the image library, converts each
// one and uploads it into textures.names. Stops at the first file that
// fails a check; the names generated so far stay in textures so the caller
// can delete them.
texture_failure load_textures(char *const *paths, int count, texture_set &textures,
                              surface_converter convert);

// The name a polygon with this texture number binds: 0 (the default
// texture, which never gets an image) unless the number selects a file.
GLuint texture_name_for(int32_t texture, const texture_set &textures);

struct compiled_model {
	GLuint display_list;
};

// Compiles the model into one display list and frees the model.
compiled_model compile_model_list(tvk_model *model, const texture_set &textures);

// The spin turns one whole degree further each frame, modulo 360.
float next_spin_angle(float angle);

// The angle of frame number frame (the first frame is 1).
float spin_angle_of_frame(unsigned long frame);

// Clears and draws one frame of the spin: the model distance along z,
// turned by spin_angle about x and one degree further about y.
void draw_spin_frame(GLuint list, float distance, float spin_angle);

#endif
