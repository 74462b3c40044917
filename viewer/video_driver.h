// Whether SDL's video driver can show a window to a user.
#ifndef VIDEO_DRIVER_H
#define VIDEO_DRIVER_H

// The name of the video driver SDL_Init chose when it is one that draws into
// memory only, else null. A window made by such a driver can be neither seen
// nor closed, so the spin loop would never end: SDL 1.2 as a layer over SDL2
// falls back to one when no display can be reached, where the classic
// library fails.
const char *hidden_video_driver();

#endif
