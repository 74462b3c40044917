// The viewer's own pieces; what it draws comes from view_drawing.h. The
// start-up in main.cpp calls load_textures, compile_model_list, then
// spin_loop.
#ifndef GYREL_H
#define GYREL_H

#include "view_drawing.h"

// Spins the model until Esc or window close, then deletes the list and
// the textures and shuts SDL down.
void spin_loop(GLuint model_display_list, float radius, texture_set &textures);

#endif
