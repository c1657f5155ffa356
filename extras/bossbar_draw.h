// The boss bar: the health of the boss that bossbar_current() picks, as a
// tall narrow bar over the right edge of the game picture. It slides in
// over 30 frames when the boss is first hurt, drains smoothly with a light
// band trailing the damage, and fades out over 90 frames after the death.
// The boss's name runs down its left side, one letter (code point) at a time.
// Sizes are game pixels scaled by the picture's height.
#pragma once

#include "services/draw_sink.h"

// Once per drawn picture, over the game picture's rectangle `game`.
void bossbar_draw_to(draw_sink* sink, const SDL_FRect* game);
// The same on a renderer.
void bossbar_draw(SDL_Renderer* renderer, const SDL_FRect* game);
