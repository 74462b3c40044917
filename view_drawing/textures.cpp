// Texture files to OpenGL textures, in command-line order.
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>
#include <GL/gl.h>

#include "pixel_rows.h"
#include "printable_name.h"
#include "view_drawing.h"

#ifndef GL_BGR
#define GL_BGR 0x80E0
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif

namespace {

// The upload format for the converted surface, or 0 when its pixel size
// is one that OpenGL cannot take byte by byte.
GLenum upload_format(int nOfColors, Uint32 red_mask)
{
	if (nOfColors == 4)
		return red_mask == 0xFF ? GL_RGBA : GL_BGRA;
	if (nOfColors == 3)
		return red_mask == 0xFF ? GL_RGB : GL_BGR;
	return 0;
}

// Uploads one converted surface into the bound texture; returns an empty
// string or what went wrong before the upload. The caller frees the surface
// and then checks for an OpenGL error.
std::string upload_surface(SDL_Surface *surface)
{
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

	const int nOfColors = surface->format->BytesPerPixel;
	const GLenum format = upload_format(nOfColors, surface->format->Rmask);
	if (format == 0)
		return "the display has " + std::to_string(nOfColors) +
		       " bytes per pixel, 3 or 4 are needed";

	std::vector<unsigned char> packed;
	const void *pixels = packed_pixel_rows(surface, nOfColors, packed);
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->w, surface->h, 0, format,
	             GL_UNSIGNED_BYTE, pixels);
	return "";
}

std::string make_texture(const char *path, GLuint name, surface_converter convert)
{
	SDL_Surface *src_surf = IMG_Load(path);
	if (!src_surf)
		return std::string("could not load the image: ") + IMG_GetError();
	SDL_Surface *converted = convert(src_surf);
	if (!converted) {
		std::string what = std::string("could not convert the image: ") + SDL_GetError();
		SDL_FreeSurface(src_surf);
		return what;
	}
	glBindTexture(GL_TEXTURE_2D, name);
	std::string what = upload_surface(converted);
	const int width = converted->w, height = converted->h;
	SDL_FreeSurface(converted);
	if (what.empty()) {
		const GLenum error = glGetError();
		if (error != GL_NO_ERROR) {
			char text[96];
			std::snprintf(text, sizeof text,
			              "OpenGL error 0x%04X uploading a %dx%d texture", error,
			              width, height);
			what = text;
		}
	}
	SDL_FreeSurface(src_surf);
	return what;
}

} // namespace

std::string texture_failure_message(const texture_failure &failure)
{
	return std::string("Could not make a texture of ") + printable_name(failure.file) +
	       ": " + failure.what;
}

texture_failure refuse_irregular_textures(char *const *paths, int count)
{
	texture_failure failure;
	for (int i = 0; i < count && !failure.file; i++) {
		// Without O_NONBLOCK the open itself waits for a FIFO's writer.
		int fd = open(paths[i], O_RDONLY | O_NONBLOCK | O_CLOEXEC);
		if (fd < 0)
			continue;
		struct stat st;
		if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
			failure.file = paths[i];
			failure.what = "not a regular file";
		}
		close(fd);
	}
	return failure;
}

texture_failure load_textures(char *const *paths, int count, texture_set &textures,
                              surface_converter convert)
{
	textures.names.assign((size_t)count, 0);
	glGenTextures(count, textures.names.data());
	texture_failure failure;
	for (int i = 0; i < count; i++) {
		failure.what = make_texture(paths[i], textures.names[(size_t)i], convert);
		if (!failure.what.empty()) {
			failure.file = paths[i];
			break;
		}
	}
	return failure;
}

GLuint texture_name_for(int32_t texture, const texture_set &textures)
{
	// Numbers beyond the files given would read past the array; they get
	// the default texture like untextured polygons.
	if (texture < 0 || (size_t)texture >= textures.names.size())
		return 0;
	return textures.names[(size_t)texture];
}
