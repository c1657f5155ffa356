/*
 * Finds the Direct3D 11 device behind an SDL renderer and sets its frame queue limit through DXGI,
 * passing over every other renderer.
 */
#include "platform/frame_latency.h"

#include <string.h>

#ifdef _WIN32
#include <dxgi.h>
#endif

void platform_frame_latency(SDL_Renderer* renderer)
{
    const char* name = SDL_GetRendererName(renderer);
    if (!name || strcmp(name, "direct3d11") != 0) return;
#ifdef _WIN32
    // The ID3D11Device; an SDL3.dll without Direct3D 11 never gets here.
    auto* device = (IUnknown*)SDL_GetPointerProperty(SDL_GetRendererProperties(renderer),
                                                     SDL_PROP_RENDERER_D3D11_DEVICE_POINTER, nullptr);
    if (!device) return;
    IDXGIDevice1* dxgi = nullptr;
    if (SUCCEEDED(device->QueryInterface(__uuidof(IDXGIDevice1), (void**)&dxgi)) && dxgi) {
        dxgi->SetMaximumFrameLatency(1);
        // Gives back the reference QueryInterface added; the device pointer is borrowed from the
        // renderer and not released.
        dxgi->Release();
    }
#endif
}
