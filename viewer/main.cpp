// gyrel: shows one tvk model spinning in a 640x480 OpenGL window.
//   gyrel model.tvk [texture files...]
#include <cstdio>

#include <SDL.h>
#include <GL/gl.h>

#include "allocator.h"
#include "gyrel.h"
#include "help_version.h"
#include "printable_name.h"
#include "video_driver.h"

namespace {

const char help[] =
	"usage: gyrel filename.tvk [texturefiles...]\n"
	"Shows the model spinning in a 640x480 OpenGL window until Esc.\n"
	"  texturefiles  images for the model's texture numbers 0, 1, 2, ... in order\n"
	"Keys: T texturing, L lighting, W wireframe, Esc quits.\n";

// The message for a texture file that failed; its name may hold any byte
// but NUL.
void report_texture_failure(const texture_failure &failure)
{
	std::fprintf(stderr, "%s\n", texture_failure_message(failure).c_str());
}

} // namespace

int main(int argc, char **argv)
{
	// Answered before anything of SDL is touched, so it works without a
	// display.
	int answered = answer_help_or_version(argc, argv, "gyrel", help);
	if (answered >= 0)
		return answered;
	tune_allocator_for_load();
	if (argc <= 1) {
		// argv[0] is null when the program is started with no arguments at all.
		std::fprintf(stderr, "usage: %s filename.tvk [texturefiles...]\n",
		             printable_name(argc > 0 && argv[0] ? argv[0] : "gyrel").c_str());
		return 1;
	}
	tvk_model *model = tvk_read(argv[1]);
	tune_allocator_for_drawing();
	if (!model) {
		std::fprintf(stderr, "Could not read TVK file.\n");
		return 1;
	}
	texture_failure irregular = refuse_irregular_textures(argv + 2, argc - 2);
	if (irregular.file) {
		report_texture_failure(irregular);
		tvk_free(model);
		return 1;
	}
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		std::fprintf(stderr, "SDL_Init error: %s\n", SDL_GetError());
		tvk_free(model);
		return 1;
	}
	if (const char *driver = hidden_video_driver()) {
		std::fprintf(stderr, "SDL_Init error: the video driver %s cannot show a window\n",
		             driver);
		SDL_Quit();
		tvk_free(model);
		return 1;
	}
	if (!SDL_SetVideoMode(640, 480, 0, SDL_HWSURFACE | SDL_OPENGL)) {
		std::fprintf(stderr, "SDL_SetVideoMode error: %s\n", SDL_GetError());
		SDL_Quit();
		tvk_free(model);
		return 1;
	}
	SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
	const float radius = view_radius(*model);
	set_projection(radius);
	enable_fixed_state();

	texture_set textures;
	if (argc > 2) {
		texture_failure failure = load_textures(argv + 2, argc - 2, textures, SDL_DisplayFormat);
		if (failure.file) {
			report_texture_failure(failure);
			glDeleteTextures((GLsizei)textures.names.size(), textures.names.data());
			tvk_free(model);
			SDL_Quit();
			return 1;
		}
	}
	compiled_model compiled = compile_model_list(model, textures);
	spin_loop(compiled.display_list, radius, textures);
	return 0;
}
