// Shared by the SDL2 implementation files of the module only: SDL2's own
// headers next to the SDL3-shaped declarations. Inside these files SDL2 is
// always reached with a leading "::", the SDL3 shapes as kp3::.
#pragma once

#include "platform/sdl3_api.h"

#include <SDL.h>

namespace kp3 {

// A texture as SDL3 shows it, with SDL2's texture behind it.
struct texture_rec : SDL_Texture {
    ::SDL_Texture* t;
    SDL_Renderer* owner;
    SDL_TextureAccess access;
    SDL_ScaleMode scale;
    texture_rec* next;          // the owner's list, so the renderer frees them all
    Uint32* shadow;             // pixels of a small static texture, for tiling
    ::SDL_Texture* tiled;       // the tile repeated to a larger texture
    int tiled_w, tiled_h;
};

inline texture_rec* rec_of(SDL_Texture* t) { return static_cast<texture_rec*>(t); }
inline ::SDL_Window* sdl2_of(SDL_Window* w) { return reinterpret_cast<::SDL_Window*>(w); }
inline SDL_Window* kp3_of(::SDL_Window* w) { return reinterpret_cast<SDL_Window*>(w); }
inline ::SDL_Surface* sdl2_of(SDL_Surface* s) { return s ? static_cast<::SDL_Surface*>(s->reserved) : nullptr; }

// SDL2's joystick instance ids start at 0; SDL3's at 1 (0 means none).
inline SDL_JoystickID id_of(::SDL_JoystickID j) { return j < 0 ? 0 : SDL_JoystickID(j) + 1; }
inline ::SDL_JoystickID sdl2_id(SDL_JoystickID id) { return id ? ::SDL_JoystickID(id - 1) : -1; }

// Wraps an SDL2 surface (taking ownership) in the public SDL3 record.
SDL_Surface* surface_wrap(::SDL_Surface* s);

// Windows made through the module, for the full-screen change events SDL2 lacks.
void window_track(::SDL_Window* w);
void window_untrack(::SDL_Window* w);

void events_init(void);

// SDL3's gamepad type for an SDL_GameControllerType.
SDL_GamepadType gamepad_type_of_sdl2(int type);

}  // namespace kp3
