// One frame of the viewer's spin, drawn into memory.
#ifndef OFFSCREEN_H
#define OFFSCREEN_H

#include <string>

#include "png_output.h"

struct view_size {
	int width = 640, height = 480;   // gyrel's window
};

struct shot_request {
	const char *model = nullptr;
	char *const *textures = nullptr;
	int texture_count = 0;
	view_size size;
	unsigned long frame = 1;
};

// Loads the model and the textures and draws the frame as gyrel draws it.
// Returns "" with the picture filled, or the one-line message of what
// failed.
std::string draw_shot(const shot_request &request, rgb_picture &picture);

#endif
