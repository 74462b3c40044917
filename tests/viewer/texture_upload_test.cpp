// load_textures against recording stand-ins for the image library, SDL and
// OpenGL: the calls of each upload, their order and the pixel format chosen
// from the converted surface. The stand-ins are defined in this program, so
// the viewer's code binds to them instead of the real libraries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <GL/gl.h>

#include "gyrel.h"

namespace {

std::vector<std::string> log_;
SDL_PixelFormat display_format;
unsigned char pixels[8 * 4 * 4];
SDL_Surface source, converted;
GLenum pending_error = GL_NO_ERROR;

std::string surface_name(const SDL_Surface *s)
{
	return s == &source ? "src" : s == &converted ? "converted" : "?";
}

void record(const std::string &call)
{
	log_.push_back(call);
}

} // namespace

extern "C" {

SDL_Surface *IMG_Load(const char *file)
{
	record(std::string("IMG_Load ") + file);
	return &source;
}

SDL_Surface *SDL_DisplayFormat(SDL_Surface *surface)
{
	record("SDL_DisplayFormat " + surface_name(surface));
	return &converted;
}

void SDL_FreeSurface(SDL_Surface *surface)
{
	record("SDL_FreeSurface " + surface_name(surface));
}

void glGenTextures(GLsizei n, GLuint *textures)
{
	record("glGenTextures " + std::to_string(n));
	for (GLsizei i = 0; i < n; i++)
		textures[i] = (GLuint)(i + 1);
}

void glBindTexture(GLenum target, GLuint texture)
{
	record("glBindTexture " + std::to_string(target) + " " + std::to_string(texture));
}

void glTexParameteri(GLenum target, GLenum pname, GLint param)
{
	record("glTexParameteri " + std::to_string(target) + " " + std::to_string(pname) + " " +
	       std::to_string(param));
}

void glPixelStorei(GLenum pname, GLint param)
{
	record("glPixelStorei " + std::to_string(pname) + " " + std::to_string(param));
}

void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width,
                  GLsizei height, GLint border, GLenum format, GLenum type, const GLvoid *data)
{
	record("glTexImage2D " + std::to_string(target) + " " + std::to_string(level) + " " +
	       std::to_string(internalformat) + " " + std::to_string(width) + " " +
	       std::to_string(height) + " " + std::to_string(border) + " " +
	       std::to_string(format) + " " + std::to_string(type) +
	       (data == pixels ? " pixels" : " other"));
}

GLenum glGetError(void)
{
	record("glGetError");
	GLenum e = pending_error;
	pending_error = GL_NO_ERROR;
	return e;
}

} // extern "C"

namespace {

// A converted surface of 8 by 4 pixels whose rows need no packing.
void set_display(int bytes_per_pixel, Uint32 red_mask)
{
	display_format = SDL_PixelFormat();
	display_format.BitsPerPixel = (Uint8)(8 * bytes_per_pixel);
	display_format.BytesPerPixel = (Uint8)bytes_per_pixel;
	display_format.Rmask = red_mask;
	converted = SDL_Surface();
	converted.format = &display_format;
	converted.w = 8;
	converted.h = 4;
	converted.pitch = (Uint16)(8 * bytes_per_pixel);
	converted.pixels = pixels;
	source = SDL_Surface();
	log_.clear();
	pending_error = GL_NO_ERROR;
}

std::vector<std::string> upload_calls(GLenum format)
{
	return {"IMG_Load a.png",
	        "SDL_DisplayFormat src",
	        "glBindTexture 3553 1",
	        "glTexParameteri 3553 10241 9729",
	        "glTexParameteri 3553 10240 9729",
	        "glPixelStorei 3317 1",
	        "glTexImage2D 3553 0 6408 8 4 0 " + std::to_string(format) + " 5121 pixels",
	        "SDL_FreeSurface converted",
	        "glGetError",
	        "SDL_FreeSurface src"};
}

// Each display's pixel size and red mask: the upload format, and the same
// sequence of calls with the converted surface freed before the error check.
TEST(load_textures, upload_sequence_and_pixel_format)
{
	struct display_case {
		int bytes_per_pixel;
		Uint32 red_mask;
		GLenum format;
	};
	const display_case cases[] = {
		{4, 0xFF0000, 0x80E1},	// GL_BGRA
		{4, 0xFF, 0x1908},	// GL_RGBA
		{3, 0xFF0000, 0x80E0},	// GL_BGR
		{3, 0xFF, 0x1907},	// GL_RGB
	};
	for (const display_case &c : cases) {
		SCOPED_TRACE(std::to_string(c.bytes_per_pixel) + " bytes, red mask " +
		             std::to_string(c.red_mask));
		set_display(c.bytes_per_pixel, c.red_mask);
		texture_set textures;
		char name[] = "a.png";
		char *paths[] = {name};
		texture_failure failure = load_textures(paths, 1, textures, SDL_DisplayFormat);
		EXPECT_EQ(failure.file, nullptr) << failure.what;
		std::vector<std::string> want = {"glGenTextures 1"};
		for (const std::string &call : upload_calls(c.format))
			want.push_back(call);
		EXPECT_EQ(log_, want);
	}
}

// An error pending after the upload is found after the converted surface
// has been freed, and it fails the texture.
TEST(load_textures, error_after_the_upload_fails)
{
	set_display(4, 0xFF0000);
	pending_error = GL_INVALID_VALUE;
	texture_set textures;
	char name[] = "a.png";
	char *paths[] = {name};
	texture_failure failure = load_textures(paths, 1, textures, SDL_DisplayFormat);
	EXPECT_STREQ(failure.file, "a.png");
	ASSERT_GE(log_.size(), 10u);
	EXPECT_EQ(log_[8], "SDL_FreeSurface converted");
	EXPECT_EQ(log_[9], "glGetError");
}

} // namespace
