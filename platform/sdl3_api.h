// The part of SDL3's API that the project calls, declared with SDL3's names,
// types, layouts and values inside namespace kp3, so that the link names
// never meet SDL2's functions of the same name. sdl2_*.cpp implements it on
// SDL2. Include "platform/sdl.h" rather than this file.
//
// Only what the project uses is here; tools/sdl_names_check fails the build's
// tests when code asks for an SDL_ name that this file does not declare.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace kp3 {

// These are aliases of the fixed-width types, not new types, so a kp3::Uint32 and SDL2's own
// Uint32 are interchangeable in code that sees both headers.
typedef int8_t Sint8;
typedef uint8_t Uint8;
typedef int16_t Sint16;
typedef uint16_t Uint16;
typedef int32_t Sint32;
typedef uint32_t Uint32;
typedef int64_t Sint64;
typedef uint64_t Uint64;

// ---- Initialisation, errors, memory, environment -------------------------

typedef Uint32 SDL_InitFlags;
// Each flag is a single bit, so subsystems combine with |: audio and video together are 0x10 |
// 0x20 = 0x30.
constexpr SDL_InitFlags SDL_INIT_AUDIO = 0x00000010u;
constexpr SDL_InitFlags SDL_INIT_VIDEO = 0x00000020u;
constexpr SDL_InitFlags SDL_INIT_JOYSTICK = 0x00000200u;
constexpr SDL_InitFlags SDL_INIT_HAPTIC = 0x00001000u;
constexpr SDL_InitFlags SDL_INIT_GAMEPAD = 0x00002000u;
constexpr SDL_InitFlags SDL_INIT_EVENTS = 0x00004000u;

// True means success, the opposite sense to SDL2, where 0 is success. An SDL2-style test such as
// SDL_Init(flags) < 0 still compiles against a bool but can never be true. The same holds for the
// other bool functions below.
bool SDL_Init(SDL_InitFlags flags);
void SDL_Quit(void);
const char* SDL_GetError(void);
// Releases memory that the API hands to the caller. By SDL3's rules that covers the results of
// SDL_GetPrefPath, SDL_LoadFile and SDL_GetGamepads.
void SDL_free(void* mem);
const char* SDL_getenv(const char* name);

// The real entry of sdl_main.h: sets SDL up the way SDL3's runner does.
int kp3_run_app(int argc, char* argv[], int (*main_function)(int, char**));

// ---- Time ---------------------------------------------------------------

typedef Sint64 SDL_Time;

// Calendar fields follow SDL3's ranges: month and day start at 1, unlike tm_mon in the C library,
// and day_of_week starts at 0 for Sunday.
typedef struct SDL_DateTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
    int nanosecond;
    int day_of_week;
    // Seconds east of UTC, so a zone two hours ahead holds 7200.
    int utc_offset;
} SDL_DateTime;

// Milliseconds in 64 bits. SDL2's 32-bit counter wraps after about 49 days, so do not store this
// value in a Uint32.
Uint64 SDL_GetTicks(void);
// The same clock in nanoseconds, so one 16 ms step is 16,000,000 here. Mixing the two units in a
// subtraction compiles without complaint.
Uint64 SDL_GetTicksNS(void);
void SDL_Delay(Uint32 ms);
void SDL_DelayNS(Uint64 ns);
void SDL_DelayPrecise(Uint64 ns);
// SDL_Time counts nanoseconds since the Unix epoch, so divide by 1,000,000,000 to compare it with
// a time_t. It is wall-clock time and can jump when the system clock is set; measure intervals
// with SDL_GetTicks instead.
bool SDL_GetCurrentTime(SDL_Time* ticks);
bool SDL_TimeToDateTime(SDL_Time ticks, SDL_DateTime* dt, bool localTime);

// ---- Files and paths ----------------------------------------------------

typedef enum SDL_PathType {
    SDL_PATHTYPE_NONE,
    SDL_PATHTYPE_FILE,
    SDL_PATHTYPE_DIRECTORY,
    SDL_PATHTYPE_OTHER
} SDL_PathType;

// The three times are SDL_Time values, in nanoseconds, and can be passed straight to
// SDL_TimeToDateTime.
typedef struct SDL_PathInfo {
    SDL_PathType type;
    Uint64 size;
    SDL_Time create_time;
    SDL_Time modify_time;
    SDL_Time access_time;
} SDL_PathInfo;

// The const result stays the library's in SDL3 and must not be freed, whereas SDL2's function of
// this name gives the caller a string to free. SDL_GetPrefPath below still returns a string that
// the caller releases with SDL_free.
const char* SDL_GetBasePath(void);
char* SDL_GetPrefPath(const char* org, const char* app);
bool SDL_GetPathInfo(const char* path, SDL_PathInfo* info);
bool SDL_RenamePath(const char* oldpath, const char* newpath);
bool SDL_CreateDirectory(const char* path);
// Returns a buffer for the caller to release with SDL_free. SDL3 puts a zero byte after the data
// and leaves it out of datasize, so a text file can be read as a C string.
void* SDL_LoadFile(const char* file, size_t* datasize);

// ---- Rectangles, colours, pixels ----------------------------------------

typedef struct SDL_Point { int x; int y; } SDL_Point;
typedef struct SDL_FPoint { float x; float y; } SDL_FPoint;
// Integer rectangles serve clipping, pixel regions and display bounds, while the drawing calls
// take SDL_FRect. x + w and y + h are the first column and row outside the rectangle.
typedef struct SDL_Rect { int x, y; int w, h; } SDL_Rect;
typedef struct SDL_FRect { float x; float y; float w; float h; } SDL_FRect;
typedef struct SDL_Color { Uint8 r; Uint8 g; Uint8 b; Uint8 a; } SDL_Color;
// Channels run from 0.0 to 1.0 here but from 0 to 255 in SDL_Color, so converting divides by 255:
// 128 becomes about 0.502.
typedef struct SDL_FColor { float r; float g; float b; float a; } SDL_FColor;

// The fixed Uint32 base keeps the type at four bytes in the structs that hold it. The last byte of
// each known format is its bytes per pixel, 4 for all of them; XRGB8888 differs from ARGB8888 in
// having no alpha channel, not in size.
typedef enum SDL_PixelFormat : Uint32 {
    SDL_PIXELFORMAT_UNKNOWN = 0,
    SDL_PIXELFORMAT_XRGB8888 = 0x16161804u,
    SDL_PIXELFORMAT_ARGB8888 = 0x16362004u,
    SDL_PIXELFORMAT_ABGR8888 = 0x16762004u,
    // RGBA32 names a byte order in memory: R, G, B, A. On a little-endian machine that is the
    // packed ABGR8888, hence the equal values, and a switch cannot have a case for both names.
    SDL_PIXELFORMAT_RGBA32 = 0x16762004u
} SDL_PixelFormat;

typedef Uint32 SDL_BlendMode;
// NONE is 0, so a zeroed variable means that pixels are copied without blending.
constexpr SDL_BlendMode SDL_BLENDMODE_NONE = 0x00000000u;
constexpr SDL_BlendMode SDL_BLENDMODE_BLEND = 0x00000001u;
constexpr SDL_BlendMode SDL_BLENDMODE_ADD = 0x00000002u;
constexpr SDL_BlendMode SDL_BLENDMODE_MOD = 0x00000004u;
constexpr SDL_BlendMode SDL_BLENDMODE_MUL = 0x00000008u;

// INVALID is -1, which makes NEAREST 0, LINEAR 1 and PIXELART 2. SDL2 uses 2 for its "best" mode,
// so the third value does not carry over by a plain cast.
typedef enum SDL_ScaleMode {
    SDL_SCALEMODE_INVALID = -1,
    SDL_SCALEMODE_NEAREST,
    SDL_SCALEMODE_LINEAR,
    SDL_SCALEMODE_PIXELART
} SDL_ScaleMode;

typedef Uint32 SDL_SurfaceFlags;
// Marks a surface whose pixel memory belongs to the caller, as with SDL_CreateSurfaceFrom, so
// destroying the surface leaves that memory alone.
constexpr SDL_SurfaceFlags SDL_SURFACE_PREALLOCATED = 0x00000001u;

// As in SDL3 the fields are public; reserved holds the module's own record.
typedef struct SDL_Surface {
    SDL_SurfaceFlags flags;
    SDL_PixelFormat format;
    int w;
    int h;
    // Bytes from one row to the next, which may be more than w times the pixel size. Row y starts
    // at (Uint8*)pixels + y * pitch; a 100-pixel row of a 32-bit format needs at least 400 bytes.
    int pitch;
    void* pixels;
    int refcount;
    void* reserved;
} SDL_Surface;

SDL_Surface* SDL_CreateSurface(int width, int height, SDL_PixelFormat format);
// Wraps the given pixels without copying them, so they must outlive the surface.
SDL_Surface* SDL_CreateSurfaceFrom(int width, int height, SDL_PixelFormat format, void* pixels, int pitch);
// Gives a new surface and leaves the source as it was, so the caller has two surfaces to destroy.
SDL_Surface* SDL_ConvertSurface(SDL_Surface* surface, SDL_PixelFormat format);
void SDL_DestroySurface(SDL_Surface* surface);
SDL_Surface* SDL_LoadPNG(const char* file);
// Streams over memory (enough to decode a file already read) and streams of
// the caller's own (enough to encode into a file already open).
typedef struct SDL_IOStream SDL_IOStream;
typedef enum SDL_IOStatus {
    SDL_IO_STATUS_READY,
    SDL_IO_STATUS_ERROR,
    SDL_IO_STATUS_EOF,
    SDL_IO_STATUS_NOT_READY,
    SDL_IO_STATUS_READONLY,
    SDL_IO_STATUS_WRITEONLY
} SDL_IOStatus;
typedef enum SDL_IOWhence { SDL_IO_SEEK_SET, SDL_IO_SEEK_CUR, SDL_IO_SEEK_END } SDL_IOWhence;
// The callbacks behind a caller-made stream. Each gets the userdata given to SDL_OpenIO. read and
// write return the number of bytes moved, and on a short count the status tells an error from the
// end of the data.
typedef struct SDL_IOStreamInterface {
    Uint32 version;
    Sint64 (*size)(void* userdata);
    Sint64 (*seek)(void* userdata, Sint64 offset, SDL_IOWhence whence);
    size_t (*read)(void* userdata, void* ptr, size_t size, SDL_IOStatus* status);
    size_t (*write)(void* userdata, const void* ptr, size_t size, SDL_IOStatus* status);
    bool (*flush)(void* userdata, SDL_IOStatus* status);
    bool (*close)(void* userdata);
} SDL_IOStreamInterface;
// Run this before setting any callback, because the memset wipes the whole struct. Callbacks left
// unset are then null. version holds the struct's size, 56 bytes with 64-bit pointers: 4, 4 of
// padding and six pointers. The do/while makes the macro a single statement, so it is usable in an
// if without braces. iface is evaluated more than once.
#define SDL_INIT_INTERFACE(iface)                \
    do {                                         \
        memset((iface), 0, sizeof(*(iface)));    \
        (iface)->version = sizeof(*(iface));     \
    } while (0)
// The stream reads from mem in place, so the memory must stay valid until the stream is closed.
SDL_IOStream* SDL_IOFromConstMem(const void* mem, size_t size);
SDL_IOStream* SDL_OpenIO(const SDL_IOStreamInterface* iface, void* userdata);
bool SDL_CloseIO(SDL_IOStream* context);
// With closeio true the stream is closed by the call, even when decoding fails, and the caller
// must not close it again. With false the caller still owes an SDL_CloseIO.
SDL_Surface* SDL_LoadPNG_IO(SDL_IOStream* src, bool closeio);
bool SDL_SavePNG_IO(SDL_Surface* surface, SDL_IOStream* dst, bool closeio);
bool SDL_SavePNG(SDL_Surface* surface, const char* file);
bool SDL_SaveBMP(SDL_Surface* surface, const char* file);

// ---- Windows and displays -----------------------------------------------

typedef struct SDL_Window SDL_Window;
// IDs are plain numbers rather than pointers, and 0 is no valid window or display in SDL3.
typedef Uint32 SDL_WindowID;
typedef Uint32 SDL_DisplayID;

// The flags take 64 bits here, against 32 in SDL2, so keep them in this type to avoid dropping
// high bits.
typedef Uint64 SDL_WindowFlags;
constexpr SDL_WindowFlags SDL_WINDOW_FULLSCREEN = 0x0000000000000001ull;
constexpr SDL_WindowFlags SDL_WINDOW_HIDDEN = 0x0000000000000008ull;
constexpr SDL_WindowFlags SDL_WINDOW_RESIZABLE = 0x0000000000000020ull;

constexpr Uint32 SDL_WINDOWPOS_CENTERED_MASK = 0x2FFF0000u;
// Puts the display's ID in the low 16 bits of the marker: display 2 gives 0x2FFF0002. The ID must
// fit in those 16 bits or it would alter the marker itself. The result also fits in the int that
// SDL_SetWindowPosition takes for x and y.
constexpr Uint32 SDL_WINDOWPOS_CENTERED_DISPLAY(SDL_DisplayID X) { return SDL_WINDOWPOS_CENTERED_MASK | X; }
constexpr Uint32 SDL_WINDOWPOS_CENTERED = SDL_WINDOWPOS_CENTERED_MASK;

typedef struct SDL_DisplayModeData SDL_DisplayModeData;
typedef struct SDL_DisplayMode {
    SDL_DisplayID displayID;
    SDL_PixelFormat format;
    int w;
    int h;
    float pixel_density;
    float refresh_rate;
    // The exact rate as a fraction, for rates that a float can only approximate: 60000 / 1001 is
    // about 59.94 Hz.
    int refresh_rate_numerator;
    int refresh_rate_denominator;
    SDL_DisplayModeData* internal;
} SDL_DisplayMode;

void SDL_DestroyWindow(SDL_Window* window);
SDL_WindowID SDL_GetWindowID(SDL_Window* window);
SDL_WindowFlags SDL_GetWindowFlags(SDL_Window* window);
bool SDL_GetWindowSize(SDL_Window* window, int* w, int* h);
bool SDL_SetWindowMinimumSize(SDL_Window* window, int min_w, int min_h);
bool SDL_SetWindowFullscreen(SDL_Window* window, bool fullscreen);
bool SDL_SetWindowSize(SDL_Window* window, int w, int h);
bool SDL_SetWindowPosition(SDL_Window* window, int x, int y);
bool SDL_GetWindowPosition(SDL_Window* window, int* x, int* y);
SDL_DisplayID SDL_GetDisplayForWindow(SDL_Window* window);
bool SDL_GetDisplayUsableBounds(SDL_DisplayID displayID, SDL_Rect* rect);
// The mode returned belongs to the library; copy the fields that are needed rather than freeing or
// keeping the pointer.
const SDL_DisplayMode* SDL_GetCurrentDisplayMode(SDL_DisplayID displayID);

// ---- Renderer and textures ----------------------------------------------

typedef struct SDL_Renderer SDL_Renderer;

// The fields can be read directly, where SDL2's texture is opaque and has to be queried. Treat
// them as read-only: changing w or h does not resize the texture.
typedef struct SDL_Texture {
    SDL_PixelFormat format;
    int w;
    int h;
    int refcount;
} SDL_Texture;

// Access is fixed when the texture is created. SDL_LockTexture needs STREAMING and
// SDL_SetRenderTarget needs TARGET.
typedef enum SDL_TextureAccess {
    SDL_TEXTUREACCESS_STATIC,
    SDL_TEXTUREACCESS_STREAMING,
    SDL_TEXTUREACCESS_TARGET
} SDL_TextureAccess;

typedef enum SDL_RendererLogicalPresentation {
    SDL_LOGICAL_PRESENTATION_DISABLED,
    SDL_LOGICAL_PRESENTATION_STRETCH,
    SDL_LOGICAL_PRESENTATION_LETTERBOX,
    SDL_LOGICAL_PRESENTATION_OVERSCAN,
    SDL_LOGICAL_PRESENTATION_INTEGER_SCALE
} SDL_RendererLogicalPresentation;

// Two floats, four floats and two floats make 32 bytes. SDL2's vertex stores its colour in four
// bytes, so an array of one kind cannot be cast to the other. Texture coordinates are fractions of
// the texture, from 0 to 1, not pixels.
typedef struct SDL_Vertex {
    SDL_FPoint position;
    SDL_FColor color;
    SDL_FPoint tex_coord;
} SDL_Vertex;

// Debug text is a fixed grid of 8 by 8 cells, so ten ASCII characters are 80 units wide before the
// render scale.
constexpr int SDL_DEBUG_TEXT_FONT_CHARACTER_SIZE = 8;

bool SDL_CreateWindowAndRenderer(const char* title, int width, int height, SDL_WindowFlags window_flags,
                                 SDL_Window** window, SDL_Renderer** renderer);
// Draws into the surface's pixels, so the surface must outlive the renderer.
SDL_Renderer* SDL_CreateSoftwareRenderer(SDL_Surface* surface);
void SDL_DestroyRenderer(SDL_Renderer* renderer);
const char* SDL_GetRendererName(SDL_Renderer* renderer);
// An int rather than a switch: 0 turns syncing off, 1 waits for every refresh, and -1 asks for
// adaptive sync. Not every driver accepts every value, so check the result.
bool SDL_SetRenderVSync(SDL_Renderer* renderer, int vsync);
bool SDL_GetRenderOutputSize(SDL_Renderer* renderer, int* w, int* h);
bool SDL_SetRenderLogicalPresentation(SDL_Renderer* renderer, int w, int h, SDL_RendererLogicalPresentation mode);
bool SDL_SetRenderScale(SDL_Renderer* renderer, float scaleX, float scaleY);
bool SDL_GetRenderScale(SDL_Renderer* renderer, float* scaleX, float* scaleY);
// A null texture sends drawing back to the window. Code that redirects drawing for a while should
// save SDL_GetRenderTarget first and restore it, so that nested uses work.
bool SDL_SetRenderTarget(SDL_Renderer* renderer, SDL_Texture* texture);
SDL_Texture* SDL_GetRenderTarget(SDL_Renderer* renderer);
// A null rect turns clipping off. Since a clip rectangle may itself be empty,
// SDL_RenderClipEnabled is the way to tell "no clip" from "clip everything".
bool SDL_SetRenderClipRect(SDL_Renderer* renderer, const SDL_Rect* rect);
bool SDL_GetRenderClipRect(SDL_Renderer* renderer, SDL_Rect* rect);
bool SDL_RenderClipEnabled(SDL_Renderer* renderer);
bool SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
bool SDL_GetRenderDrawColor(SDL_Renderer* renderer, Uint8* r, Uint8* g, Uint8* b, Uint8* a);
bool SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode blendMode);
bool SDL_GetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode* blendMode);
bool SDL_RenderClear(SDL_Renderer* renderer);
// A null rect fills the whole target. The current draw colour and draw blend mode apply, and the
// alpha has no see-through effect while the mode is SDL_BLENDMODE_NONE.
bool SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_FRect* rect);
bool SDL_RenderFillRects(SDL_Renderer* renderer, const SDL_FRect* rects, int count);
bool SDL_RenderRect(SDL_Renderer* renderer, const SDL_FRect* rect);
// A null srcrect means the whole texture and a null dstrect the whole target; differing sizes
// scale the image by the texture's scale mode.
bool SDL_RenderTexture(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* srcrect, const SDL_FRect* dstrect);
// Repeats the source over dstrect instead of stretching it. scale sizes each tile: a 64-pixel
// source at 2.0 gives tiles 128 wide.
bool SDL_RenderTextureTiled(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_FRect* srcrect, float scale,
                            const SDL_FRect* dstrect);
// Each three indices make one triangle, so a quad can share corners: 4 vertices with the indices
// 0, 1, 2, 0, 2, 3. With null indices the vertices are taken in order, three at a time.
bool SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int num_vertices,
                        const int* indices, int num_indices);
bool SDL_RenderDebugText(SDL_Renderer* renderer, float x, float y, const char* str);
// The attribute has the compiler check the arguments against fmt. It counts parameters from 1: fmt
// is the fourth and the variable arguments start at the fifth, so both numbers must move if a
// parameter is added.
bool SDL_RenderDebugTextFormat(SDL_Renderer* renderer, float x, float y, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));
// Returns a new surface that the caller destroys, where SDL2 fills a buffer supplied by the
// caller. Read before SDL_RenderPresent, because the back buffer's contents are not dependable
// after it.
SDL_Surface* SDL_RenderReadPixels(SDL_Renderer* renderer, const SDL_Rect* rect);
bool SDL_RenderPresent(SDL_Renderer* renderer);

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, SDL_PixelFormat format, SDL_TextureAccess access, int w, int h);
SDL_Texture* SDL_CreateTextureFromSurface(SDL_Renderer* renderer, SDL_Surface* surface);
void SDL_DestroyTexture(SDL_Texture* texture);
// pitch is the length in bytes of a row of the source pixels, not of the texture. A null rect
// updates the whole texture.
bool SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
// A streaming texture's pixels, written in place until it is unlocked.
bool SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch);
// Ends the write begun by SDL_LockTexture; the pointer it gave must not be used after this.
void SDL_UnlockTexture(SDL_Texture* texture);
bool SDL_GetTextureSize(SDL_Texture* texture, float* w, float* h);
bool SDL_SetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode blendMode);
bool SDL_GetTextureBlendMode(SDL_Texture* texture, SDL_BlendMode* blendMode);
// Each channel is multiplied by its modifier over 255, so 255 leaves it unchanged and 128 roughly
// halves it. The setting stays on the texture for later draws, so code sharing a texture should
// read the old value and put it back.
bool SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b);
bool SDL_GetTextureColorMod(SDL_Texture* texture, Uint8* r, Uint8* g, Uint8* b);
bool SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 alpha);
bool SDL_GetTextureAlphaMod(SDL_Texture* texture, Uint8* alpha);
bool SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode);
bool SDL_GetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode* scaleMode);

// ---- Keyboard, mouse, cursor --------------------------------------------

typedef Uint32 SDL_KeyboardID;
typedef Uint32 SDL_MouseID;
typedef Uint32 SDL_MouseButtonFlags;
typedef Uint16 SDL_Keymod;
typedef Uint32 SDL_Keycode;

// Scancodes name physical key positions, whatever the layout, and the unnumbered entries count on
// from the last given value: A is 4 and Z is 29.
typedef enum SDL_Scancode {
    SDL_SCANCODE_UNKNOWN = 0,
    SDL_SCANCODE_A = 4, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F,
    SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L,
    SDL_SCANCODE_M, SDL_SCANCODE_N, SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_Q, SDL_SCANCODE_R,
    SDL_SCANCODE_S, SDL_SCANCODE_T, SDL_SCANCODE_U, SDL_SCANCODE_V, SDL_SCANCODE_W, SDL_SCANCODE_X,
    SDL_SCANCODE_Y, SDL_SCANCODE_Z,
    // The digits follow the keyboard row, so 1 to 9 are 30 to 38 and 0 is 39. SDL_SCANCODE_1 + (d
    // - 1) works for d from 1 to 9, but for 0 it gives 29, which is Z.
    SDL_SCANCODE_1 = 30, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
    SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0,
    SDL_SCANCODE_RETURN = 40,
    SDL_SCANCODE_ESCAPE = 41,
    SDL_SCANCODE_BACKSPACE = 42,
    SDL_SCANCODE_TAB = 43,
    SDL_SCANCODE_SPACE = 44,
    SDL_SCANCODE_MINUS = 45,
    SDL_SCANCODE_EQUALS = 46,
    SDL_SCANCODE_F1 = 58, SDL_SCANCODE_F2, SDL_SCANCODE_F3, SDL_SCANCODE_F4, SDL_SCANCODE_F5, SDL_SCANCODE_F6,
    SDL_SCANCODE_F7, SDL_SCANCODE_F8, SDL_SCANCODE_F9, SDL_SCANCODE_F10, SDL_SCANCODE_F11, SDL_SCANCODE_F12,
    SDL_SCANCODE_PAUSE = 72,
    SDL_SCANCODE_INSERT = 73,
    SDL_SCANCODE_HOME = 74,
    SDL_SCANCODE_PAGEUP = 75,
    SDL_SCANCODE_DELETE = 76,
    SDL_SCANCODE_END = 77,
    SDL_SCANCODE_PAGEDOWN = 78,
    SDL_SCANCODE_RIGHT = 79,
    SDL_SCANCODE_LEFT = 80,
    SDL_SCANCODE_DOWN = 81,
    SDL_SCANCODE_UP = 82,
    SDL_SCANCODE_KP_ENTER = 88,
    SDL_SCANCODE_LCTRL = 224,
    SDL_SCANCODE_LSHIFT = 225,
    SDL_SCANCODE_LALT = 226,
    SDL_SCANCODE_LGUI = 227,
    SDL_SCANCODE_RCTRL = 228,
    SDL_SCANCODE_RSHIFT = 229,
    SDL_SCANCODE_RALT = 230,
    SDL_SCANCODE_RGUI = 231,
    // A size for arrays indexed by scancode, not a key.
    SDL_SCANCODE_COUNT = 512
} SDL_Scancode;

constexpr SDL_Keycode SDLK_UNKNOWN = 0x00000000u;
constexpr SDL_Keycode SDLK_RETURN = 0x0000000du;
constexpr SDL_Keycode SDLK_ESCAPE = 0x0000001bu;
constexpr SDL_Keycode SDLK_BACKSPACE = 0x00000008u;
constexpr SDL_Keycode SDLK_TAB = 0x00000009u;
constexpr SDL_Keycode SDLK_SPACE = 0x00000020u;
// A key without a character is its scancode with bit 30 set: SDL_SCANCODE_KP_ENTER is 88, or 0x58,
// which gives 0x40000058. The keys above use their character codes.
constexpr SDL_Keycode SDLK_KP_ENTER = 0x40000058u;

constexpr SDL_Keymod SDL_KMOD_NONE = 0x0000u;
constexpr SDL_Keymod SDL_KMOD_LSHIFT = 0x0001u;
constexpr SDL_Keymod SDL_KMOD_RSHIFT = 0x0002u;
constexpr SDL_Keymod SDL_KMOD_LCTRL = 0x0040u;
constexpr SDL_Keymod SDL_KMOD_RCTRL = 0x0080u;
constexpr SDL_Keymod SDL_KMOD_LALT = 0x0100u;
constexpr SDL_Keymod SDL_KMOD_RALT = 0x0200u;
// Covers either side, so test with mod & SDL_KMOD_SHIFT. Comparing with == would need both Shift
// keys held and nothing else.
constexpr SDL_Keymod SDL_KMOD_SHIFT = SDL_KMOD_LSHIFT | SDL_KMOD_RSHIFT;
constexpr SDL_Keymod SDL_KMOD_CTRL = SDL_KMOD_LCTRL | SDL_KMOD_RCTRL;
constexpr SDL_Keymod SDL_KMOD_ALT = SDL_KMOD_LALT | SDL_KMOD_RALT;

// These are button numbers, not bits. In SDL_MouseButtonFlags button n is the bit 1 << (n - 1), so
// left, middle and right are 1, 2 and 4.
constexpr Uint8 SDL_BUTTON_LEFT = 1;
constexpr Uint8 SDL_BUTTON_MIDDLE = 2;
constexpr Uint8 SDL_BUTTON_RIGHT = 3;

typedef enum SDL_MouseWheelDirection {
    SDL_MOUSEWHEEL_NORMAL,
    SDL_MOUSEWHEEL_FLIPPED
} SDL_MouseWheelDirection;

// The array is indexed by scancode, not keycode, and belongs to the library. It changes as events
// are processed, so copy it to compare two frames.
const bool* SDL_GetKeyboardState(int* numkeys);
const char* SDL_GetScancodeName(SDL_Scancode scancode);
SDL_Scancode SDL_GetScancodeFromName(const char* name);
// SDL_EVENT_TEXT_INPUT events are sent while text input is on for the window; key events do not
// depend on it.
bool SDL_StartTextInput(SDL_Window* window);
bool SDL_StopTextInput(SDL_Window* window);
bool SDL_ShowCursor(void);
bool SDL_HideCursor(void);
bool SDL_CursorVisible(void);
// The pointer's place on the desktop, asked of the platform now.
SDL_MouseButtonFlags SDL_GetGlobalMouseState(float* x, float* y);

// ---- Gamepads -----------------------------------------------------------

typedef struct SDL_Gamepad SDL_Gamepad;
// Unsigned, with 0 for no gamepad, unlike SDL2's signed instance ID, where -1 is the invalid
// value.
typedef Uint32 SDL_JoystickID;
typedef struct SDL_GUID { Uint8 data[16]; } SDL_GUID;

// The numbers differ from SDL2's: STANDARD takes 1 here, where SDL2 has its Xbox 360 type. Convert
// between the two by name, never by a cast.
typedef enum SDL_GamepadType {
    SDL_GAMEPAD_TYPE_UNKNOWN = 0,
    SDL_GAMEPAD_TYPE_STANDARD,
    SDL_GAMEPAD_TYPE_XBOX360,
    SDL_GAMEPAD_TYPE_XBOXONE,
    SDL_GAMEPAD_TYPE_PS3,
    SDL_GAMEPAD_TYPE_PS4,
    SDL_GAMEPAD_TYPE_PS5,
    SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_PRO,
    SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_LEFT,
    SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT,
    SDL_GAMEPAD_TYPE_NINTENDO_SWITCH_JOYCON_PAIR,
    SDL_GAMEPAD_TYPE_GAMECUBE,
    SDL_GAMEPAD_TYPE_STEAM,
    SDL_GAMEPAD_TYPE_COUNT
} SDL_GamepadType;

// Face buttons are named by position, not by label: SOUTH is A on an Xbox pad, Cross on a
// PlayStation pad and B on a Nintendo one. INVALID is -1, so check for it before using a button as
// an array index; valid values run from 0 to 25 and COUNT is 26.
typedef enum SDL_GamepadButton {
    SDL_GAMEPAD_BUTTON_INVALID = -1,
    SDL_GAMEPAD_BUTTON_SOUTH,
    SDL_GAMEPAD_BUTTON_EAST,
    SDL_GAMEPAD_BUTTON_WEST,
    SDL_GAMEPAD_BUTTON_NORTH,
    SDL_GAMEPAD_BUTTON_BACK,
    SDL_GAMEPAD_BUTTON_GUIDE,
    SDL_GAMEPAD_BUTTON_START,
    SDL_GAMEPAD_BUTTON_LEFT_STICK,
    SDL_GAMEPAD_BUTTON_RIGHT_STICK,
    SDL_GAMEPAD_BUTTON_LEFT_SHOULDER,
    SDL_GAMEPAD_BUTTON_RIGHT_SHOULDER,
    SDL_GAMEPAD_BUTTON_DPAD_UP,
    SDL_GAMEPAD_BUTTON_DPAD_DOWN,
    SDL_GAMEPAD_BUTTON_DPAD_LEFT,
    SDL_GAMEPAD_BUTTON_DPAD_RIGHT,
    SDL_GAMEPAD_BUTTON_MISC1,
    SDL_GAMEPAD_BUTTON_RIGHT_PADDLE1,
    SDL_GAMEPAD_BUTTON_LEFT_PADDLE1,
    SDL_GAMEPAD_BUTTON_RIGHT_PADDLE2,
    SDL_GAMEPAD_BUTTON_LEFT_PADDLE2,
    SDL_GAMEPAD_BUTTON_TOUCHPAD,
    SDL_GAMEPAD_BUTTON_MISC2,
    SDL_GAMEPAD_BUTTON_MISC3,
    SDL_GAMEPAD_BUTTON_MISC4,
    SDL_GAMEPAD_BUTTON_MISC5,
    SDL_GAMEPAD_BUTTON_MISC6,
    SDL_GAMEPAD_BUTTON_COUNT
} SDL_GamepadButton;

typedef enum SDL_GamepadButtonLabel {
    SDL_GAMEPAD_BUTTON_LABEL_UNKNOWN,
    SDL_GAMEPAD_BUTTON_LABEL_A,
    SDL_GAMEPAD_BUTTON_LABEL_B,
    SDL_GAMEPAD_BUTTON_LABEL_X,
    SDL_GAMEPAD_BUTTON_LABEL_Y,
    SDL_GAMEPAD_BUTTON_LABEL_CROSS,
    SDL_GAMEPAD_BUTTON_LABEL_CIRCLE,
    SDL_GAMEPAD_BUTTON_LABEL_SQUARE,
    SDL_GAMEPAD_BUTTON_LABEL_TRIANGLE
} SDL_GamepadButtonLabel;

// Sticks report -32768 to 32767, with positive Y downwards, and triggers 0 to 32767. Negating
// -32768 does not fit back in a Sint16, so widen before inverting an axis.
typedef enum SDL_GamepadAxis {
    SDL_GAMEPAD_AXIS_INVALID = -1,
    SDL_GAMEPAD_AXIS_LEFTX,
    SDL_GAMEPAD_AXIS_LEFTY,
    SDL_GAMEPAD_AXIS_RIGHTX,
    SDL_GAMEPAD_AXIS_RIGHTY,
    SDL_GAMEPAD_AXIS_LEFT_TRIGGER,
    SDL_GAMEPAD_AXIS_RIGHT_TRIGGER,
    SDL_GAMEPAD_AXIS_COUNT
} SDL_GamepadAxis;

// Returns a list ended by a 0 ID, which the caller releases with SDL_free. The IDs name connected
// pads; each must be opened before its buttons can be read.
SDL_JoystickID* SDL_GetGamepads(int* count);
bool SDL_IsGamepad(SDL_JoystickID instance_id);
SDL_Gamepad* SDL_OpenGamepad(SDL_JoystickID instance_id);
void SDL_CloseGamepad(SDL_Gamepad* gamepad);
// Looks up a pad that is already open, so it does not replace SDL_OpenGamepad.
SDL_Gamepad* SDL_GetGamepadFromID(SDL_JoystickID instance_id);
SDL_JoystickID SDL_GetGamepadID(SDL_Gamepad* gamepad);
SDL_GUID SDL_GetGamepadGUIDForID(SDL_JoystickID instance_id);
// Writes two hex digits for each of the 16 bytes, so the full text needs a buffer of 33 with its
// terminator.
void SDL_GUIDToString(SDL_GUID guid, char* pszGUID, int cbGUID);
const char* SDL_GetGamepadName(SDL_Gamepad* gamepad);
SDL_GamepadType SDL_GetGamepadType(SDL_Gamepad* gamepad);
bool SDL_GetGamepadButton(SDL_Gamepad* gamepad, SDL_GamepadButton button);
Sint16 SDL_GetGamepadAxis(SDL_Gamepad* gamepad, SDL_GamepadAxis axis);
// The strengths run from 0 to 0xFFFF. A new call replaces the rumble in progress, so two zero
// strengths stop it.
bool SDL_RumbleGamepad(SDL_Gamepad* gamepad, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble,
                       Uint32 duration_ms);
// These names and the FromString functions below are inverses, which suits saved bindings. An
// unknown string gives the INVALID value, -1.
const char* SDL_GetGamepadStringForButton(SDL_GamepadButton button);
const char* SDL_GetGamepadStringForAxis(SDL_GamepadAxis axis);
SDL_GamepadButton SDL_GetGamepadButtonFromString(const char* str);
SDL_GamepadAxis SDL_GetGamepadAxisFromString(const char* str);
// Turns a position into the label printed on a pad of that type, which is what a prompt should
// show. It needs no open pad; SDL_GetGamepadButtonLabel asks a particular one.
SDL_GamepadButtonLabel SDL_GetGamepadButtonLabelForType(SDL_GamepadType type, SDL_GamepadButton button);
SDL_GamepadButtonLabel SDL_GetGamepadButtonLabel(SDL_Gamepad* gamepad, SDL_GamepadButton button);

// ---- Events -------------------------------------------------------------

typedef enum SDL_EventType : Uint32 {
    SDL_EVENT_FIRST = 0,
    SDL_EVENT_QUIT = 0x100,
    // Entries without a value count on from this one, up to LEAVE_FULLSCREEN at 0x218. Removing
    // one that seems unused would renumber those after it. Each window change is its own event
    // type here, where SDL2 has one window event with a sub-code.
    SDL_EVENT_WINDOW_SHOWN = 0x202,
    SDL_EVENT_WINDOW_HIDDEN,
    SDL_EVENT_WINDOW_EXPOSED,
    SDL_EVENT_WINDOW_MOVED,
    SDL_EVENT_WINDOW_RESIZED,
    SDL_EVENT_WINDOW_PIXEL_SIZE_CHANGED,
    SDL_EVENT_WINDOW_METAL_VIEW_RESIZED,
    SDL_EVENT_WINDOW_MINIMIZED,
    SDL_EVENT_WINDOW_MAXIMIZED,
    SDL_EVENT_WINDOW_RESTORED,
    SDL_EVENT_WINDOW_MOUSE_ENTER,
    SDL_EVENT_WINDOW_MOUSE_LEAVE,
    SDL_EVENT_WINDOW_FOCUS_GAINED,
    SDL_EVENT_WINDOW_FOCUS_LOST,
    SDL_EVENT_WINDOW_CLOSE_REQUESTED,
    SDL_EVENT_WINDOW_HIT_TEST,
    SDL_EVENT_WINDOW_ICCPROF_CHANGED,
    SDL_EVENT_WINDOW_DISPLAY_CHANGED,
    SDL_EVENT_WINDOW_DISPLAY_SCALE_CHANGED,
    SDL_EVENT_WINDOW_SAFE_AREA_CHANGED,
    SDL_EVENT_WINDOW_OCCLUDED,
    SDL_EVENT_WINDOW_ENTER_FULLSCREEN,
    SDL_EVENT_WINDOW_LEAVE_FULLSCREEN,
    SDL_EVENT_KEY_DOWN = 0x300,
    SDL_EVENT_KEY_UP,
    SDL_EVENT_TEXT_EDITING,
    SDL_EVENT_TEXT_INPUT,
    SDL_EVENT_MOUSE_MOTION = 0x400,
    SDL_EVENT_MOUSE_BUTTON_DOWN,
    SDL_EVENT_MOUSE_BUTTON_UP,
    SDL_EVENT_MOUSE_WHEEL,
    SDL_EVENT_GAMEPAD_AXIS_MOTION = 0x650,
    SDL_EVENT_GAMEPAD_BUTTON_DOWN,
    SDL_EVENT_GAMEPAD_BUTTON_UP,
    SDL_EVENT_GAMEPAD_ADDED,
    SDL_EVENT_GAMEPAD_REMOVED,
    SDL_EVENT_GAMEPAD_REMAPPED,
    SDL_EVENT_DROP_FILE = 0x1000,
    SDL_EVENT_DROP_TEXT,
    SDL_EVENT_DROP_BEGIN,
    SDL_EVENT_DROP_COMPLETE,
    SDL_EVENT_DROP_POSITION,
    SDL_EVENT_USER = 0x8000,
    SDL_EVENT_LAST = 0xFFFF
} SDL_EventType;

// The header shared by the event structs: type, reserved and timestamp fill the first 16 bytes of
// each, so these can be read before the kind is known. The timestamp is in nanoseconds, like
// SDL_GetTicksNS.
typedef struct SDL_CommonEvent {
    Uint32 type;
    Uint32 reserved;
    Uint64 timestamp;
} SDL_CommonEvent;

typedef struct SDL_QuitEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
} SDL_QuitEvent;

typedef struct SDL_WindowEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    // The meaning depends on the type: the new width and height for RESIZED, the new x and y for
    // MOVED.
    Sint32 data1;
    Sint32 data2;
} SDL_WindowEvent;

typedef struct SDL_KeyboardEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_KeyboardID which;
    // The physical key, which suits movement controls; key below is what the current layout makes
    // of it.
    SDL_Scancode scancode;
    SDL_Keycode key;
    SDL_Keymod mod;
    Uint16 raw;
    bool down;
    // True for the presses the system repeats while a key is held; skip these where one press
    // should act once.
    bool repeat;
} SDL_KeyboardEvent;

typedef struct SDL_TextInputEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    // UTF-8 text held outside the event, where SDL2 stores it inside. Copying the event copies
    // just the pointer, so copy the string to keep it.
    const char* text;
} SDL_TextInputEvent;

typedef struct SDL_MouseMotionEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_MouseID which;
    SDL_MouseButtonFlags state;
    float x;
    float y;
    float xrel;
    float yrel;
} SDL_MouseMotionEvent;

typedef struct SDL_MouseButtonEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_MouseID which;
    Uint8 button;
    bool down;
    // Counts quick successive clicks: 1 for a single click, 2 for a double.
    Uint8 clicks;
    Uint8 padding;
    float x;
    float y;
} SDL_MouseButtonEvent;

typedef struct SDL_MouseWheelEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    SDL_MouseID which;
    float x;
    float y;
    // When FLIPPED, the system has reversed the scroll values; multiply x and y by -1 to get the
    // wheel's physical movement.
    SDL_MouseWheelDirection direction;
    float mouse_x;
    float mouse_y;
    Sint32 integer_x;
    Sint32 integer_y;
} SDL_MouseWheelEvent;

typedef struct SDL_GamepadDeviceEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_JoystickID which;
} SDL_GamepadDeviceEvent;

typedef struct SDL_GamepadAxisEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_JoystickID which;
    // Holds an SDL_GamepadAxis in one byte, so cast it back before passing it to functions that
    // take the enum.
    Uint8 axis;
    Uint8 padding1;
    Uint8 padding2;
    Uint8 padding3;
    Sint16 value;
    Uint16 padding4;
} SDL_GamepadAxisEvent;

typedef struct SDL_GamepadButtonEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_JoystickID which;
    Uint8 button;
    bool down;
    Uint8 padding1;
    Uint8 padding2;
} SDL_GamepadButtonEvent;

typedef struct SDL_DropEvent {
    SDL_EventType type;
    Uint32 reserved;
    Uint64 timestamp;
    SDL_WindowID windowID;
    float x;
    float y;
    const char* source;
    // The file name for DROP_FILE and the text for DROP_TEXT; null for DROP_BEGIN and
    // DROP_COMPLETE. Copy it to keep it past the handling of the event.
    const char* data;
} SDL_DropEvent;

// All members share the same storage, so read type first and then the one member that matches it.
// type overlays the first field of each struct.
typedef union SDL_Event {
    Uint32 type;
    SDL_CommonEvent common;
    SDL_WindowEvent window;
    SDL_KeyboardEvent key;
    SDL_TextInputEvent text;
    SDL_MouseMotionEvent motion;
    SDL_MouseButtonEvent button;
    SDL_MouseWheelEvent wheel;
    SDL_GamepadDeviceEvent gdevice;
    SDL_GamepadAxisEvent gaxis;
    SDL_GamepadButtonEvent gbutton;
    SDL_QuitEvent quit;
    SDL_DropEvent drop;
    Uint8 padding[128];
} SDL_Event;

// The padding member sets the size; a struct that grew beyond 128 bytes would enlarge the union
// and stop the build here.
static_assert(sizeof(SDL_Event) == 128, "SDL3's event size");

bool SDL_PollEvent(SDL_Event* event);
// Rewrites the event's coordinates in place from window to render units. With a 640 by 360 logical
// size filling a 1280 by 720 window, x 640 becomes 320. Convert each event once, since a second
// call would scale it again.
bool SDL_ConvertEventToRenderCoordinates(SDL_Renderer* renderer, SDL_Event* event);
// The timeout is in milliseconds; -1 waits without limit, and false means that no event came in
// time.
bool SDL_WaitEventTimeout(SDL_Event* event, Sint32 timeoutMS);
bool SDL_PushEvent(SDL_Event* event);

// ---- Audio --------------------------------------------------------------

typedef struct SDL_AudioStream SDL_AudioStream;
typedef Uint32 SDL_AudioDeviceID;
constexpr SDL_AudioDeviceID SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK = 0xFFFFFFFFu;

// The low byte is the sample size in bits, 0x10 for 16, and the top bit marks signed samples. S16
// means the machine's own byte order, so its equality with S16LE holds on little-endian machines.
typedef enum SDL_AudioFormat {
    SDL_AUDIO_UNKNOWN = 0x0000u,
    SDL_AUDIO_S16LE = 0x8010u,
    SDL_AUDIO_S16 = SDL_AUDIO_S16LE
} SDL_AudioFormat;

// One frame is channels times the sample size: 16-bit stereo takes 4 bytes, so 48000 Hz uses
// 192,000 bytes a second and 10 ms is 1,920 bytes.
typedef struct SDL_AudioSpec {
    SDL_AudioFormat format;
    int channels;
    int freq;
} SDL_AudioSpec;

typedef void (*SDL_AudioStreamCallback)(void* userdata, SDL_AudioStream* stream, int additional_amount,
                                        int total_amount);

// In SDL3 the device starts paused, so nothing is heard until SDL_ResumeAudioStreamDevice. With a
// null callback the caller feeds the stream through SDL_PutAudioStreamData. A callback can run on
// the audio thread, so data it shares with the main thread needs a lock or atomics; its amounts
// are in bytes.
SDL_AudioStream* SDL_OpenAudioDeviceStream(SDL_AudioDeviceID devid, const SDL_AudioSpec* spec,
                                           SDL_AudioStreamCallback callback, void* userdata);
// len is in bytes, not samples, and should be a whole number of frames.
bool SDL_PutAudioStreamData(SDL_AudioStream* stream, const void* buf, int len);
// Bytes still waiting in the stream, or -1 on failure. Dividing by the bytes per second gives the
// delay: 19,200 bytes of 48000 Hz 16-bit stereo is 100 ms.
int SDL_GetAudioStreamQueued(SDL_AudioStream* stream);
bool SDL_ClearAudioStream(SDL_AudioStream* stream);
// Changes speed and pitch together: 2.0 plays twice as fast and an octave higher, and 1.0 is
// normal.
bool SDL_SetAudioStreamFrequencyRatio(SDL_AudioStream* stream, float ratio);
float SDL_GetAudioStreamFrequencyRatio(SDL_AudioStream* stream);
bool SDL_SetAudioStreamGain(SDL_AudioStream* stream, float gain);
float SDL_GetAudioStreamGain(SDL_AudioStream* stream);
bool SDL_PauseAudioStreamDevice(SDL_AudioStream* stream);
bool SDL_ResumeAudioStreamDevice(SDL_AudioStream* stream);
// Also closes the device that SDL_OpenAudioDeviceStream opened with the stream, so no separate
// close is needed.
void SDL_DestroyAudioStream(SDL_AudioStream* stream);

// ---- Dialogs ------------------------------------------------------------

typedef void (*SDL_DialogFileCallback)(void* userdata, const char* const* filelist, int filter);

// The answer comes through the callback, possibly after this returns and on another thread, so
// userdata must stay valid until then. A null filelist means an error, a list whose first entry is
// null means nothing was chosen, and otherwise the paths run up to a null entry. Copy them inside
// the callback.
void SDL_ShowOpenFolderDialog(SDL_DialogFileCallback callback, void* userdata, SDL_Window* window,
                              const char* default_location, bool allow_many);

}  // namespace kp3
