// SDL3's audio device stream on an SDL2 device: a queue of signed 16-bit
// frames that the device's callback plays at a frequency ratio (linear
// interpolation) and a gain. The program feeds it from the main thread; the
// device's thread drains it under the device lock.
#include "platform/sdl2_internal.h"

#include "platform/sdl2_testing.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace kp3 {

// The queue and playback position are shared by the feeding thread and the device's thread, so
// they change only under the device lock once the device is open.
struct SDL_AudioStream {
    ::SDL_AudioDeviceID dev;
    SDL_AudioSpec spec;
    int frame_bytes;
    Uint8* buf;       // queued bytes start at buf + start
    int start;
    // Counts bytes, and stays a multiple of frame_bytes because only whole frames are put in and
    // taken out.
    int len;
    int cap;
    double pos;       // position of the next output frame, in queued frames
    float ratio;
    float gain;
    SDL_AudioStreamCallback callback;
    void* userdata;
};

namespace {

// Makes room for more bytes behind the queued ones; the caller holds the device lock, since the
// buffer may move.
bool grow(SDL_AudioStream* s, int more)
{
    if (s->start + s->len + more <= s->cap) return true;
    // Reclaim the drained space in front before allocating. With cap 65536, start 60000, len 4000
    // and more 4000, the end would be 68000; after the move it is 8000 and fits.
    if (s->start) {
        memmove(s->buf, s->buf + s->start, size_t(s->len));
        s->start = 0;
        if (s->len + more <= s->cap) return true;
    }
    int cap = s->cap ? s->cap : 65536;
    while (cap < s->len + more) cap *= 2;
    void* p = realloc(s->buf, size_t(cap));
    // A failed realloc leaves the old block valid, so what is queued still plays.
    if (!p) return false;
    s->buf = static_cast<Uint8*>(p);
    s->cap = cap;
    return true;
}

Sint16 clamp16(float v)
{
    // Limit before rounding: a loud sample with a gain above 1 would otherwise wrap to the
    // opposite sign.
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return Sint16(lrintf(v));
}

// Fills frames of output; the caller holds the device lock.
void pull(SDL_AudioStream* s, Sint16* out, int frames)
{
    const int ch = s->spec.channels;
    if (s->callback) {
        // Input needed for this output: 1024 stereo frames at ratio 1.5 take 1536 frames, 6144
        // bytes. With 2000 bytes queued the callback is asked for 4144 more.
        int want = int(ceil(frames * double(s->ratio))) * s->frame_bytes;
        int need = want - s->len;
        if (need > 0) s->callback(s->userdata, s, need, want);
    }
    const int avail = s->len / s->frame_bytes;
    // Taken only after the callback, which may queue data and so move the buffer or change start.
    const Sint16* q = reinterpret_cast<const Sint16*>(s->buf + s->start);
    int i = 0;
    for (; i < frames; i++) {
        int idx = int(s->pos);
        if (idx >= avail) break;
        float frac = float(s->pos - idx);
        const Sint16* a = q + idx * ch;
        // The last queued frame has no successor yet, so it is blended with itself.
        const Sint16* b = idx + 1 < avail ? a + ch : a;
        for (int c = 0; c < ch; c++) {
            // Between samples 100 and 200 at frac 0.25 this gives 125.
            float v = frac == 0.0f ? float(a[c]) : float(a[c]) + (float(b[c]) - float(a[c])) * frac;
            out[i * ch + c] = clamp16(v * s->gain);
        }
        s->pos += s->ratio;
    }
    // The queue ran dry: the rest of the output is silence.
    memset(out + i * ch, 0, size_t(frames - i) * size_t(s->frame_bytes));
    int used = int(s->pos);
    // Drop the frames passed and keep the fraction: pos 2.5 drops two frames and leaves 0.5. Past
    // the end, as pos 4.5 with four frames queued, all four go and the next data starts at its
    // first frame.
    if (used >= avail) {
        used = avail;
        s->pos = 0.0;
    } else {
        s->pos -= used;
    }
    s->start += used * s->frame_bytes;
    s->len -= used * s->frame_bytes;
    if (s->len == 0) s->start = 0;
}

void SDLCALL device_callback(void* userdata, Uint8* stream, int len)
{
    SDL_AudioStream* s = static_cast<SDL_AudioStream*>(userdata);
    pull(s, reinterpret_cast<Sint16*>(stream), len / s->frame_bytes);
}

}  // namespace

// Only 16-bit little-endian samples are supported: all the program plays.
SDL_AudioStream* SDL_OpenAudioDeviceStream(SDL_AudioDeviceID devid, const SDL_AudioSpec* spec,
                                           SDL_AudioStreamCallback callback, void* userdata)
{
    if (devid != SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK) return ::SDL_SetError("Only the default playback device") ? nullptr : nullptr;
    if (!spec || spec->format != SDL_AUDIO_S16LE || spec->channels < 1 || spec->channels > 8 || spec->freq <= 0)
        return ::SDL_SetError("Unsupported audio format") ? nullptr : nullptr;
    // Zeroed memory is an empty queue with no buffer; grow makes the first one.
    SDL_AudioStream* s = static_cast<SDL_AudioStream*>(calloc(1, sizeof(SDL_AudioStream)));
    if (!s) return ::SDL_OutOfMemory() ? nullptr : nullptr;
    s->spec = *spec;
    s->frame_bytes = 2 * spec->channels;
    s->ratio = 1.0f;
    s->gain = 1.0f;
    s->callback = callback;
    s->userdata = userdata;
    ::SDL_AudioSpec want, have;
    memset(&want, 0, sizeof want);
    want.freq = spec->freq;
    want.format = AUDIO_S16LSB;
    want.channels = Uint8(spec->channels);
    want.samples = 1024;
    want.callback = device_callback;
    want.userdata = s;
    // No changes allowed: SDL2 converts to whatever the device really takes.
    s->dev = ::SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // The device never opened, so no callback can hold the stream and it can be freed at once.
    if (!s->dev) {
        free(s);
        return nullptr;
    }
    // Like SDL3, the device starts paused.
    return s;
}

bool SDL_PutAudioStreamData(SDL_AudioStream* stream, const void* buf, int len)
{
    // SDL2's SDL_SetError returns -1, so comparing it with 0 yields the false that SDL3 callers
    // expect.
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") == 0;
    // A partial frame is refused, as it would shift the channels of everything queued after it.
    if (!buf || len < 0 || len % stream->frame_bytes) return ::SDL_SetError("Parameter 'buf' is invalid") == 0;
    if (len == 0) return true;
    ::SDL_LockAudioDevice(stream->dev);
    bool ok = grow(stream, len);
    if (ok) {
        memcpy(stream->buf + stream->start + stream->len, buf, size_t(len));
        stream->len += len;
    }
    ::SDL_UnlockAudioDevice(stream->dev);
    return ok ? true : ::SDL_OutOfMemory() == 0;
}

int SDL_GetAudioStreamQueued(SDL_AudioStream* stream)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") ? -1 : -1;
    ::SDL_LockAudioDevice(stream->dev);
    int n = stream->len;
    ::SDL_UnlockAudioDevice(stream->dev);
    return n;
}

bool SDL_ClearAudioStream(SDL_AudioStream* stream)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") == 0;
    ::SDL_LockAudioDevice(stream->dev);
    stream->start = stream->len = 0;
    // Without this a leftover fraction would start the next sound between two frames.
    stream->pos = 0.0;
    ::SDL_UnlockAudioDevice(stream->dev);
    return true;
}

// SDL3 accepts ratios from 0.01 to 100.
bool SDL_SetAudioStreamFrequencyRatio(SDL_AudioStream* stream, float ratio)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") == 0;
    // Written as a negation so that NaN is refused too.
    if (!(ratio >= 0.01f && ratio <= 100.0f)) return ::SDL_SetError("Frequency ratio is out of range") == 0;
    ::SDL_LockAudioDevice(stream->dev);
    stream->ratio = ratio;
    ::SDL_UnlockAudioDevice(stream->dev);
    return true;
}

float SDL_GetAudioStreamFrequencyRatio(SDL_AudioStream* stream)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") ? 0.0f : 0.0f;
    return stream->ratio;
}

bool SDL_SetAudioStreamGain(SDL_AudioStream* stream, float gain)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") == 0;
    // There is no upper limit; clamp16 caps what a large gain produces.
    if (!(gain >= 0.0f)) return ::SDL_SetError("Gain must be >= 0") == 0;
    ::SDL_LockAudioDevice(stream->dev);
    stream->gain = gain;
    ::SDL_UnlockAudioDevice(stream->dev);
    return true;
}

float SDL_GetAudioStreamGain(SDL_AudioStream* stream)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") ? -1.0f : -1.0f;
    return stream->gain;
}

bool SDL_PauseAudioStreamDevice(SDL_AudioStream* stream)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") == 0;
    ::SDL_PauseAudioDevice(stream->dev, 1);
    return true;
}

bool SDL_ResumeAudioStreamDevice(SDL_AudioStream* stream)
{
    if (!stream) return ::SDL_SetError("Parameter 'stream' is invalid") == 0;
    ::SDL_PauseAudioDevice(stream->dev, 0);
    return true;
}

void SDL_DestroyAudioStream(SDL_AudioStream* stream)
{
    // The device is closed before the memory goes, because its callback reads both the stream and
    // the buffer.
    if (!stream) return;
    ::SDL_CloseAudioDevice(stream->dev);
    free(stream->buf);
    free(stream);
}

// Runs the same mixing step as the device callback, under the same lock; frames counts whole
// frames, so out needs room for frames times channels samples.
void kp3test_audio_pull(SDL_AudioStream* stream, Sint16* out, int frames)
{
    ::SDL_LockAudioDevice(stream->dev);
    pull(stream, out, frames);
    ::SDL_UnlockAudioDevice(stream->dev);
}

}  // namespace kp3
