// On the Direct3D 11 renderer at most one frame may queue ahead of the
// device, so the picture follows the input by one frame less. Any other
// renderer, or a device without the DXGI interface, is left as it is.
#pragma once

#include "platform/sdl.h"

void platform_frame_latency(SDL_Renderer* renderer);
