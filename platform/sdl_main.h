// The application entry. Include it once, in the file that defines main():
// SDL's own runner calls it.
#pragma once

#include <SDL3/SDL_main.h>
