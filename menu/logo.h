// The game's own title logo for the start page. Nothing of it ships: the
// first start runs the game unseen from power-on until its title screen
// shows, captures the logo's sprites and keeps them, cropped, as a PNG.
// Later starts load that file. The capture puts the machine, its audio
// switch, speed-up and sound hook back exactly as they were.
#pragma once

#include "platform/sdl.h"

// The texture from the PNG at path, made and written first when the file
// cannot be loaded. 0, or -1 when there is no logo.
int logo_prepare(SDL_Renderer* renderer, const char* path);
SDL_Texture* logo_texture(void);
void logo_destroy(void);

// The capture alone: the cropped logo as a new ARGB8888 surface, or NULL
// (unsupported copy, no snapshot, title not found, nothing drawn).
SDL_Surface* logo_capture(void);
