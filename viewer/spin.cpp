// The spin loop: one degree further per frame until the user quits.
#include <SDL.h>
#include <GL/gl.h>

#include "gyrel.h"

namespace {

void toggle_capability(GLenum capability)
{
	if (glIsEnabled(capability))
		glDisable(capability);
	else
		glEnable(capability);
}

struct view_state {
	bool wireframe = false;
};

void toggle_wireframe(view_state &view)
{
	glPolygonMode(GL_FRONT_AND_BACK, view.wireframe ? GL_FILL : GL_LINE);
	view.wireframe = !view.wireframe;
}

// Returns false when the event asks to quit.
bool handle_event(const SDL_Event &event, view_state &view)
{
	if (event.type == SDL_QUIT)
		return false;
	if (event.type != SDL_KEYDOWN)
		return true;
	switch (event.key.keysym.sym) {
	case SDLK_ESCAPE:
		return false;
	case SDLK_t:
		toggle_capability(GL_TEXTURE_2D);
		break;
	case SDLK_l:
		toggle_capability(GL_LIGHTING);
		break;
	case SDLK_w:
		toggle_wireframe(view);
		break;
	default:
		break;
	}
	return true;
}

} // namespace

void spin_loop(GLuint model_display_list, float radius, texture_set &textures)
{
	const float distance = -radius;
	float spin_angle = 0.0f;
	view_state view;
	bool running;
	do {
		running = true;
		spin_angle = next_spin_angle(spin_angle);
		draw_spin_frame(model_display_list, distance, spin_angle);
		SDL_GL_SwapBuffers();
		SDL_Delay(50);
		// A quit does not stop the draining: keys behind it in the queue
		// still act before the loop ends.
		SDL_Event event;
		while (SDL_PollEvent(&event))
			if (!handle_event(event, view))
				running = false;
	} while (running);

	glDeleteLists(model_display_list, 1);
	glDeleteTextures((GLsizei)textures.names.size(), textures.names.data());
	SDL_Quit();
}
