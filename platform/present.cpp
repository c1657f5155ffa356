#include "platform/present.h"

#include <string.h>

// SDL's own present of this renderer is the window surface's update, after
// what is queued is drawn; vsync there is SDL's wait, so it stays SDL's.
int platform_present_rects(SDL_Renderer* r, const SDL_Rect* rects, int n)
{
    const char* name = SDL_GetRendererName(r);
    SDL_Window* w = SDL_GetRenderWindow(r);
    int vsync = 0;
    SDL_RendererLogicalPresentation mode = SDL_LOGICAL_PRESENTATION_DISABLED;
    int lw = 0, lh = 0;
    const bool plain = name && strcmp(name, SDL_SOFTWARE_RENDERER) == 0 && w && !SDL_GetRenderTarget(r) &&
                       SDL_GetRenderVSync(r, &vsync) && vsync == 0 &&
                       SDL_GetRenderLogicalPresentation(r, &lw, &lh, &mode) &&
                       mode == SDL_LOGICAL_PRESENTATION_DISABLED;
    if (!plain || n < 0 || (n > 0 && !rects)) {
        SDL_RenderPresent(r);
        return 0;
    }
    if (!SDL_FlushRenderer(r)) return 0;
    if (n > 0 && !SDL_UpdateWindowSurfaceRects(w, rects, n)) {
        SDL_RenderPresent(r);
        return 0;
    }
    return 1;
}
