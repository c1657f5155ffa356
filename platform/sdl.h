// The one SDL header of the project: SDL3 itself where it is installed,
// otherwise SDL3's names and meanings supplied on top of SDL2 by this module
// (declared in sdl3_api.h, built in sdl2_*.cpp, the only code that sees SDL2).
// Everything above platform includes this file and nothing else of SDL;
// the program's entry file includes sdl_main.h.
//
// Where SDL2 differs, the module gives SDL3's behaviour:
// - results are bool (SDL2: 0 or -1);
// - gamepads are named by instance ids from 1, also on arrival (SDL2: a
//   device index, and ids from 0);
// - new textures scale linearly and blend when their format has alpha;
// - text input starts off;
// - a dropped file's path belongs to SDL (SDL2: the receiver frees it);
// - full-screen changes send events; display ids start at 1;
// - ticks in nanoseconds, a precise delay, the local date;
// - what SDL2 lacks is built here: the audio device stream with ratio, gain
//   and queued count, PNG files, path info, rename, directory creation,
//   SDL3's gamepad names and face labels, the debug text, the folder dialog.
#pragma once

#if defined(KP_SDL3)
#include <SDL3/SDL.h>
#else
#include "platform/sdl3_api.h"
using namespace kp3;
#endif
