// A run that the display ends. When the X server goes away (a logout with
// the game open, a display server that crashed), Xlib ends the process from
// inside whichever call noticed it; no quit event comes and nothing after
// that call runs.
#pragma once

// save runs once, just before such an end, on the thread that noticed; it
// must not reach the display (no drawing, no window or text-input calls),
// or it is cut short. NULL disarms.
void display_lost_hook(void (*save)(void));
