// libpng reports errors by longjmp, so everything that must be undone
// afterwards lives outside the function that calls into it.
#include "png_output.h"

#include <csetjmp>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <png.h>
#include <unistd.h>

#include "pending_files.h"

namespace {

struct png_error_text {
	char text[160] = "";
	int saved_errno = 0;   // errno when it happened: why a write failed
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message)
{
	auto *error = static_cast<png_error_text *>(png_get_error_ptr(png));
	error->saved_errno = errno;
	std::snprintf(error->text, sizeof error->text, "%s", message);
	png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp)
{
}

// Encodes the picture onto the stream; "" or the reason: the system's for
// a write that failed, else libpng's own.
std::string encode_png(FILE *stream, const rgb_picture &picture)
{
	png_error_text error;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error,
	                                          on_png_warning);
	if (!png)
		return "out of memory";
	png_infop info = png_create_info_struct(png);
	if (!info) {
		png_destroy_write_struct(&png, nullptr);
		return "out of memory";
	}
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		if (std::ferror(stream) && error.saved_errno != 0)
			return std::strerror(error.saved_errno);
		return error.text;
	}
	png_init_io(png, stream);
	png_set_IHDR(png, info, (png_uint_32)picture.width, (png_uint_32)picture.height, 8,
	             PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
	             PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	const size_t row = (size_t)picture.width * 3;
	for (int y = 0; y < picture.height; y++)
		png_write_row(png, &picture.rgb[(size_t)y * row]);
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return "";
}

} // namespace

std::string write_png_file(const std::string &path, const rgb_picture &picture)
{
	catch_ending_signals(size_limit_signal::fails_the_write);
	std::string name;
	int dir;
	pending_file temp;
	FILE *stream = open_pending_stream(path, dir, name, temp);
	if (!stream)
		return std::strerror(errno);
	std::string what = encode_png(stream, picture);
	if (what.empty())
		what = close_synced(stream);
	else
		std::fclose(stream);
	if (what.empty() && !rename_pending(temp, name))
		what = std::strerror(errno);
	if (!what.empty())
		remove_pending(temp);
	close(dir);
	return what;
}
