// The application entry. Include it once, in the file that defines main():
// as with SDL3, that main becomes SDL_main and the real entry calls it.
#pragma once

#if defined(KP_SDL3)
#include <SDL3/SDL_main.h>
#else
#include "platform/sdl.h"

extern "C" int SDL_main(int argc, char* argv[]);

#ifndef SDL_MAIN_NOIMPL
int main(int argc, char* argv[])
{
    return kp3::kp3_run_app(argc, argv, SDL_main);
}
#endif
#define main SDL_main
#endif
