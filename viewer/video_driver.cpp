// The video drivers that cannot show a window, by the names SDL gives them.
#include <cstring>

#include <SDL.h>

#include "video_driver.h"

const char *hidden_video_driver()
{
	// "dummy" in both SDL 1.2 and SDL2; "offscreen" and "evdev" (the dummy
	// driver reading input devices) in SDL2. Any other driver puts its
	// window on a screen: an X or Wayland display, or a console.
	static const char *const hidden[] = {"dummy", "offscreen", "evdev"};
	static char name[32];
	if (!SDL_VideoDriverName(name, sizeof name))
		return nullptr;
	for (const char *h : hidden)
		if (std::strcmp(name, h) == 0)
			return name;
	return nullptr;
}
