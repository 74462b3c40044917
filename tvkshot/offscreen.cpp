// The model drawn as gyrel draws it, through the same code, into an OSMesa
// colour buffer instead of a window.
#include "offscreen.h"

#include <memory>
#include <vector>

#include <GL/osmesa.h>
#include <SDL.h>

#include "printable_name.h"
#include "view_drawing.h"

namespace {

// The depth buffer's precision decides which of two close polygons shows;
// with 24 bits the picture is gyrel's on a 24-bit Xvfb screen to the pixel.
constexpr GLint DEPTH_BITS = 24;

// The format SDL_DisplayFormat gives gyrel on a 24-bit display: four bytes
// a pixel, red in the third, no alpha. Converting to the same layout makes
// the same texels from every image, alpha and colour keys included.
SDL_Surface *to_display_layout(SDL_Surface *surface)
{
	SDL_PixelFormat format = {};
	format.BitsPerPixel = 32;
	format.BytesPerPixel = 4;
	format.Rmask = 0x00FF0000;
	format.Gmask = 0x0000FF00;
	format.Bmask = 0x000000FF;
	format.Rshift = 16;
	format.Gshift = 8;
	format.Bshift = 0;
	format.Aloss = 8;
	format.alpha = SDL_ALPHA_OPAQUE;
	const Uint32 kept = surface->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCELOK);
	return SDL_ConvertSurface(surface, &format, SDL_SWSURFACE | kept);
}

struct model_deleter {
	void operator()(tvk_model *m) const { tvk_free(m); }
};

// Released before it is destroyed: a context still current keeps its
// framebuffer, which is then never freed.
struct context_deleter {
	void operator()(OSMesaContext c) const
	{
		OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
		OSMesaDestroyContext(c);
	}
};
using context_ptr = std::unique_ptr<std::remove_pointer<OSMesaContext>::type, context_deleter>;

// The colour buffer's rows, bottom to top as OpenGL numbers them, as RGB
// rows top to bottom.
void copy_picture(const std::vector<unsigned char> &rgba, const view_size &size,
                  rgb_picture &picture)
{
	picture.width = size.width;
	picture.height = size.height;
	picture.rgb.resize((size_t)size.width * (size_t)size.height * 3);
	for (int y = 0; y < size.height; y++) {
		const unsigned char *src = &rgba[(size_t)(size.height - 1 - y) * (size_t)size.width * 4];
		unsigned char *dst = &picture.rgb[(size_t)y * (size_t)size.width * 3];
		for (int x = 0; x < size.width; x++, src += 4, dst += 3) {
			dst[0] = src[0];
			dst[1] = src[1];
			dst[2] = src[2];
		}
	}
}

} // namespace

std::string draw_shot(const shot_request &request, rgb_picture &picture)
{
	std::unique_ptr<tvk_model, model_deleter> model(tvk_read(request.model));
	if (!model)
		return "tvkshot: " + printable_name(request.model) + ": " + tvk_read_failure();
	texture_failure irregular = refuse_irregular_textures(request.textures, request.texture_count);
	if (irregular.file)
		return texture_failure_message(irregular);

	const view_size &size = request.size;
	context_ptr context(OSMesaCreateContextExt(OSMESA_RGBA, DEPTH_BITS, 0, 0, nullptr));
	std::vector<unsigned char> rgba((size_t)size.width * (size_t)size.height * 4);
	if (!context || !OSMesaMakeCurrent(context.get(), rgba.data(), GL_UNSIGNED_BYTE,
	                                   size.width, size.height))
		return "tvkshot: OSMesa could not make a " + std::to_string(size.width) + "x" +
		       std::to_string(size.height) + " drawing context";

	const float radius = view_radius(*model);
	set_projection(radius);
	enable_fixed_state();
	texture_set textures;
	if (request.texture_count > 0) {
		texture_failure failure = load_textures(request.textures, request.texture_count,
		                                        textures, to_display_layout);
		if (failure.file)
			return texture_failure_message(failure);
	}
	compiled_model compiled = compile_model_list(model.release(), textures);
	draw_spin_frame(compiled.display_list, -radius, spin_angle_of_frame(request.frame));
	glFinish();
	copy_picture(rgba, size, picture);
	return "";
}
