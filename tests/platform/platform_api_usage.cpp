// Every call the platform module supplies, used the way the program uses it.
// Never run: linked into a test it proves each call is implemented; compiled
// by the SDL3 check against SDL 3's headers it proves the shapes are SDL3's.
#include "platform/sdl.h"

void platform_api_usage(void);

static void on_folder(void*, const char* const*, int) {}

void platform_api_usage(void)
{
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD | SDL_INIT_AUDIO);
    const char* error = SDL_GetError();
    const char* env = SDL_getenv("QM_PREF");
    Uint64 ms = SDL_GetTicks(), ns = SDL_GetTicksNS();
    SDL_Delay(16);
    SDL_DelayNS(1000);
    SDL_DelayPrecise(16896000);
    SDL_Time now = 0;
    SDL_DateTime dt;
    if (SDL_GetCurrentTime(&now) && SDL_TimeToDateTime(now, &dt, true)) dt.year += dt.month + dt.day_of_week;

    const char* base = SDL_GetBasePath();
    char* pref = SDL_GetPrefPath("Quillmark", "korvan4");
    SDL_free(pref);
    SDL_PathInfo info;
    bool is_dir = SDL_GetPathInfo("save", &info) && info.type == SDL_PATHTYPE_DIRECTORY;
    SDL_RenamePath("sonidos.ini", "sounds.ini");
    SDL_CreateDirectory("screenshots");
    size_t size = 0;
    SDL_free(SDL_LoadFile("state_1.bin", &size));

    static Uint32 picture[320 * 224];
    SDL_Surface* s = SDL_CreateSurfaceFrom(320, 224, SDL_PIXELFORMAT_XRGB8888, picture, 1280);
    SDL_SavePNG(s, "shot.png");
    SDL_SaveBMP(s, "shot.bmp");
    SDL_Surface* argb = SDL_ConvertSurface(s, SDL_PIXELFORMAT_ARGB8888);
    SDL_DestroySurface(argb);
    SDL_DestroySurface(s);
    SDL_Surface* logo = SDL_LoadPNG("title_logo.png");
    SDL_Surface* crop = SDL_CreateSurface(logo ? logo->w : 1, 1, SDL_PIXELFORMAT_ARGB8888);

    SDL_Window* window = nullptr;
    SDL_Renderer* render = nullptr;
    SDL_CreateWindowAndRenderer("Korvan 4", 960, 672, SDL_WINDOW_RESIZABLE, &window, &render);
    SDL_SetWindowMinimumSize(window, 320, 224);
    SDL_SetWindowFullscreen(window, (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0);
    SDL_SetWindowSize(window, 960, 672);
    SDL_DisplayID display = SDL_GetDisplayForWindow(window);
    SDL_SetWindowPosition(window, int(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), int(SDL_WINDOWPOS_CENTERED));
    SDL_Rect usable;
    SDL_GetDisplayUsableBounds(display, &usable);
    const SDL_DisplayMode* mode = SDL_GetCurrentDisplayMode(display);
    float hz = mode ? mode->refresh_rate : 60.0f;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_WindowID id = SDL_GetWindowID(window);

    const char* name = SDL_GetRendererName(render);
    SDL_SetRenderVSync(render, 1);
    int ow = 0, oh = 0;
    SDL_GetRenderOutputSize(render, &ow, &oh);
    SDL_SetRenderLogicalPresentation(render, 320, 224, SDL_LOGICAL_PRESENTATION_LETTERBOX);
    SDL_SetRenderScale(render, 2.0f, 2.0f);
    float sx, sy;
    SDL_GetRenderScale(render, &sx, &sy);
    SDL_Texture* tex = SDL_CreateTexture(render, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 224);
    SDL_Texture* big = SDL_CreateTexture(render, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 640, 448);
    SDL_Texture* thumb = SDL_CreateTextureFromSurface(render, crop);
    SDL_UpdateTexture(tex, nullptr, picture, 1280);
    SDL_SetRenderTarget(render, big);
    SDL_Texture* previous = SDL_GetRenderTarget(render);
    SDL_RenderTexture(render, tex, nullptr, nullptr);
    SDL_SetRenderTarget(render, previous);
    SDL_Rect clip{0, 0, 10, 10};
    SDL_GetRenderClipRect(render, &clip);
    SDL_SetRenderClipRect(render, SDL_RenderClipEnabled(render) ? &clip : nullptr);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(render, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(render, r, g, b, 110);
    SDL_BlendMode blend;
    SDL_GetRenderDrawBlendMode(render, &blend);
    SDL_SetRenderDrawBlendMode(render, SDL_BLENDMODE_BLEND);
    SDL_RenderClear(render);
    SDL_FRect rects[2] = {{0, 0, 1, 1}, {1, 1, 2, 2}};
    SDL_RenderFillRect(render, &rects[0]);
    SDL_RenderFillRects(render, rects, 2);
    SDL_RenderRect(render, &rects[1]);
    SDL_RenderTextureTiled(render, thumb, nullptr, 1.0f, &rects[1]);
    SDL_Vertex v[3] = {{{0, 0}, {1, 1, 1, 1}, {0, 0}}, {{1, 0}, {1, 1, 1, 1}, {1, 0}}, {{0, 1}, {1, 1, 1, 1}, {0, 1}}};
    const int idx[3] = {0, 1, 2};
    SDL_RenderGeometry(render, big, v, 3, idx, 3);
    SDL_RenderDebugText(render, 8, 8, "fps");
    SDL_RenderDebugTextFormat(render, 8, 18, "%d Hz", int(hz));
    SDL_DestroySurface(SDL_RenderReadPixels(render, nullptr));
    float tw, th;
    SDL_GetTextureSize(thumb, &tw, &th);
    SDL_GetTextureBlendMode(tex, &blend);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_ADD);
    SDL_GetTextureColorMod(tex, &r, &g, &b);
    SDL_SetTextureColorMod(tex, r, g, b);
    SDL_GetTextureAlphaMod(tex, &a);
    SDL_SetTextureAlphaMod(tex, a);
    SDL_ScaleMode scale;
    SDL_GetTextureScaleMode(tex, &scale);
    SDL_SetTextureScaleMode(tex, SDL_SCALEMODE_PIXELART);
    SDL_RenderPresent(render);

    int numkeys = 0;
    const bool* keys = SDL_GetKeyboardState(&numkeys);
    SDL_Scancode code = SDL_GetScancodeFromName(SDL_GetScancodeName(SDL_SCANCODE_RETURN));
    SDL_StartTextInput(window);
    SDL_StopTextInput(window);
    if (!SDL_CursorVisible()) SDL_ShowCursor();
    else SDL_HideCursor();

    int count = 0;
    SDL_JoystickID* pads = SDL_GetGamepads(&count);
    if (pads && count > 0 && SDL_IsGamepad(pads[0])) {
        char guid[40];
        SDL_GUIDToString(SDL_GetGamepadGUIDForID(pads[0]), guid, sizeof guid);
        SDL_Gamepad* gp = SDL_OpenGamepad(pads[0]);
        if (SDL_GetGamepadFromID(SDL_GetGamepadID(gp)) == gp && SDL_GetGamepadName(gp)) {
            SDL_GamepadType type = SDL_GetGamepadType(gp);
            SDL_GamepadButtonLabel label = SDL_GetGamepadButtonLabelForType(type, SDL_GAMEPAD_BUTTON_SOUTH);
            bool held = SDL_GetGamepadButton(gp, SDL_GAMEPAD_BUTTON_START) || label == SDL_GAMEPAD_BUTTON_LABEL_CROSS ||
                        SDL_GetGamepadButtonLabel(gp, SDL_GAMEPAD_BUTTON_EAST) == SDL_GAMEPAD_BUTTON_LABEL_B;
            Sint16 axis = SDL_GetGamepadAxis(gp, SDL_GAMEPAD_AXIS_LEFT_TRIGGER);
            SDL_RumbleGamepad(gp, held ? 0xFFFF : 0, Uint16(axis), 200);
        }
        SDL_CloseGamepad(gp);
    }
    SDL_free(pads);
    SDL_GamepadButton button = SDL_GetGamepadButtonFromString(SDL_GetGamepadStringForButton(SDL_GAMEPAD_BUTTON_BACK));
    SDL_GamepadAxis axis = SDL_GetGamepadAxisFromString(SDL_GetGamepadStringForAxis(SDL_GAMEPAD_AXIS_RIGHTX));

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_EVENT_MOUSE_MOTION) SDL_ConvertEventToRenderCoordinates(render, &e);
        if (e.type == SDL_EVENT_DROP_FILE && e.drop.data) name = e.drop.data;
        if (e.type == SDL_EVENT_KEY_DOWN && !e.key.repeat && e.key.scancode == code) break;
    }
    SDL_WaitEventTimeout(nullptr, 50);
    SDL_Event push{};
    push.type = SDL_EVENT_KEY_DOWN;
    push.key.windowID = id;
    push.key.down = true;
    SDL_PushEvent(&push);

    const SDL_AudioSpec spec{SDL_AUDIO_S16LE, 2, 55555};
    SDL_AudioStream* audio = SDL_OpenAudioDeviceStream(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &spec, nullptr, nullptr);
    static Sint16 padding[2222];
    SDL_PutAudioStreamData(audio, padding, sizeof padding);
    if (SDL_GetAudioStreamQueued(audio) > 33333) SDL_ClearAudioStream(audio);
    SDL_SetAudioStreamFrequencyRatio(audio, SDL_GetAudioStreamFrequencyRatio(audio) * 1.01f);
    SDL_SetAudioStreamGain(audio, SDL_GetAudioStreamGain(audio) * 0.5f);
    SDL_ResumeAudioStreamDevice(audio);
    SDL_PauseAudioStreamDevice(audio);
    SDL_DestroyAudioStream(audio);

    SDL_ShowOpenFolderDialog(on_folder, nullptr, window, nullptr, false);

    SDL_DestroyTexture(thumb);
    SDL_DestroyTexture(big);
    SDL_DestroyTexture(tex);
    SDL_DestroySurface(crop);
    SDL_DestroySurface(logo);
    SDL_DestroyRenderer(render);
    SDL_DestroyWindow(window);
    SDL_Quit();
    (void)error, (void)env, (void)ms, (void)ns, (void)base, (void)is_dir, (void)name, (void)keys, (void)button,
        (void)axis, (void)tw, (void)th, (void)usable, (void)ww, (void)wh, (void)wx, (void)wy, (void)sx, (void)sy, (void)ow, (void)oh;
}
