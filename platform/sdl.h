// The one SDL header of the project: SDL3 itself. Everything above platform
// includes this file and nothing else of SDL; the program's entry file
// includes sdl_main.h.
//
// What SDL 3.2 lacks is supplied here, the same on every later 3.x:
// - PNG files, through libpng: a picture loads as ARGB8888; a surface with
//   alpha saves as RGBA, XRGB8888 as RGB. A stream is read whole before it
//   is decoded, and its image data is inflated only as far as the rows
//   need, so a small file cannot unpack to gigabytes;
// - the pixel-art scale mode where SDL has one (3.4), else nearest.
#pragma once

#include <SDL3/SDL.h>

SDL_Surface* platform_load_png(const char* file);
SDL_Surface* platform_load_png_io(SDL_IOStream* src, bool closeio);
bool platform_save_png(SDL_Surface* surface, const char* file);
bool platform_save_png_io(SDL_Surface* surface, SDL_IOStream* dst, bool closeio);

#if SDL_VERSION_ATLEAST(3, 4, 0)
constexpr SDL_ScaleMode PLATFORM_SCALEMODE_PIXELART = SDL_SCALEMODE_PIXELART;
#else
constexpr SDL_ScaleMode PLATFORM_SCALEMODE_PIXELART = SDL_SCALEMODE_NEAREST;
#endif
