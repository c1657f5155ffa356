#include "machine/sound.h"

#include "cores/z80/z80_tick.h"
#include "gamedata/env.h"
#include "gamedata/rom_set.h"
#include "machine/runtime.h"
#include "machine/scheduler.h"
#include "machine/state.h"
#include "machine/vx.h"
#include "machine/ym.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

sound_state vx_sound;
uint32_t vx_audio_enabled;   // off until a program asks for sound
void (*vx_on_sound_command)(uint8_t);
uint32_t vx_notes[4];
FILE* vx_trace;
uint8_t ym_addr[2];
FILE* z80_trace;
FILE* ym_trace;
int64_t z80_trace_from, z80_trace_to;
FILE* (*vx_open_z80_trace)(const char* path);
static uint8_t z80_trace_ready;   // the trace variables have been read

static sound_state& s = vx_sound;
static int last_traced_reply = -1;

enum : int64_t {
    TICKS_PER_SECOND = 24000000,
    SAMPLE_RATE = 55555,
    FIRST_SAMPLE = 439,
    SSG_WINDOW = 480000,        // 20 ms
    REPLY_WINDOW = 600,         // CPU cycles after a command with exact reply reads
};

// Sample j (from 1) is due at ceil(j * 24e6 / 55555) + 6.
static inline int64_t sample_tick(uint64_t j)
{
    return (int64_t)((j * TICKS_PER_SECOND + SAMPLE_RATE - 1) / SAMPLE_RATE) + 6;
}

// --- memory and ports -------------------------------------------------------

static inline uint8_t rom_at(uint32_t offset)
{
    if (!vx_roms.z80) return 0xFF;
    return vx_roms.z80[offset & (vx_roms.z80_size - 1)];
}

static inline uint8_t mem_read(uint16_t a)
{
    if (a < 0x8000) return rom_at(a);
    if (a < 0xC000) return rom_at(s.bank[3] * 0x4000u + (a & 0x3FFF));
    if (a < 0xE000) return rom_at(s.bank[2] * 0x2000u + (a & 0x1FFF));
    if (a < 0xF000) return rom_at(s.bank[1] * 0x1000u + (a & 0xFFF));
    if (a < 0xF800) return rom_at(s.bank[0] * 0x800u + (a & 0x7FF));
    return s.ram[a & 0x7FF];
}

// The same reads through 2 KiB pages, one pointer each, set from the ROM
// and the banks they were made for. A ROM whose size is not a power of two
// of at least a page gets no pages and is read as above.
enum : uint32_t { PAGE = 0x800 };
static const uint8_t* read_page[32];
static bool pages_ok;
static const uint8_t* paged_rom;
static uint32_t paged_size;
static uint8_t paged_bank[4];

static void map_pages(void)
{
    static uint8_t no_rom[PAGE];
    paged_rom = vx_roms.z80;
    paged_size = vx_roms.z80_size;
    memcpy(paged_bank, s.bank, 4);
    uint32_t size = vx_roms.z80_size;
    pages_ok = !vx_roms.z80 || (size >= PAGE && (size & (size - 1)) == 0);
    if (!pages_ok) return;
    if (!vx_roms.z80) memset(no_rom, 0xFF, PAGE);
    for (uint32_t p = 0; p < 31; p++) {
        uint16_t a = (uint16_t)(p * PAGE);
        uint32_t offset = a;
        if (a >= 0xF000) offset = s.bank[0] * 0x800u + (a & 0x7FF);
        else if (a >= 0xE000) offset = s.bank[1] * 0x1000u + (a & 0xFFF);
        else if (a >= 0xC000) offset = s.bank[2] * 0x2000u + (a & 0x1FFF);
        else if (a >= 0x8000) offset = s.bank[3] * 0x4000u + (a & 0x3FFF);
        read_page[p] = vx_roms.z80 ? vx_roms.z80 + (offset & (size - 1)) : no_rom;
    }
    read_page[31] = s.ram;
}

// The ROM or the banks may have changed from outside (a load, a state).
static inline void check_pages(void)
{
    if (vx_roms.z80 != paged_rom || vx_roms.z80_size != paged_size || memcmp(paged_bank, s.bank, 4) != 0) map_pages();
}

static inline __attribute__((always_inline)) uint8_t paged_read(uint16_t a)
{
    return pages_ok ? read_page[a >> 11][a & (PAGE - 1)] : mem_read(a);
}

static void ym_port_write(uint8_t port, uint8_t value)
{
    port &= 3;
    if (ym_trace && s.clock >= z80_trace_from && s.clock <= z80_trace_to)
        fprintf(ym_trace, "%.3f %02X %02X\n", s.clock / 24.0, port, value);
    if (port == 0 || port == 2) {
        ym_addr[port >> 1] = value;
    } else if (port == 1) {
        uint8_t reg = ym_addr[0];
        if (reg == 0x28 && value >= 0x10) vx_notes[0]++;
        if (reg >= 0x08 && reg <= 0x0A && (value & 0x1F)) vx_notes[1]++;
        if (reg == 0x10 && (value & 0x80)) vx_notes[3]++;
        if (reg < 0x10) s.ssg_clocks = 0;
    } else if (ym_addr[1] == 0x00 && (value & 0x3F) && !(value & 0x80)) {
        vx_notes[2]++;
    }
    ym_write(port, value);
}

static uint8_t port_read(uint16_t address)
{
    uint8_t port = (uint8_t)address;
    if (port == 0x00) {
        s.pending = 0;
        return s.command;
    }
    if (port >= 0x04 && port <= 0x07) return ym_read(port & 3);
    if ((port & 0x0C) == 0x08) {
        s.bank[port & 3] = (uint8_t)(address >> 8);
        map_pages();
    }
    return 0;
}

static void port_write(uint16_t address, uint8_t value)
{
    uint8_t port = (uint8_t)address;
    switch (port) {
    case 0x00: s.command = 0; break;
    case 0x04: case 0x05: case 0x06: case 0x07: ym_port_write(port, value); break;
    case 0x08: s.nmi_enable = 1; break;
    case 0x0C:
        s.reply = value;
        if (vx_trace) fprintf(vx_trace, "%.3f RESP %02X\n", s.clock / 24.0, value);
        break;
    case 0x18: s.nmi_enable = 0; break;
    default: break;
    }
}

// --- the YM2610's requests, in master ticks -----------------------------------

void vx_ym_timer(uint32_t timer, int32_t clocks)
{
    int64_t at = clocks < 0 ? -1 : s.now + 3 * (int64_t)clocks;
    s.timer_at[timer & 1] = at;
    if (at >= 0) vx_schedule_at((at + 1) / 2);
}

void vx_ym_busy_until(uint32_t clocks) { s.busy_until = s.now + 3 * (int64_t)clocks; }
uint32_t vx_ym_busy() { return s.now < s.busy_until; }
void vx_ym_irq(uint32_t state) { s.ym_irq = state; }

uint8_t vx_ym_rom(uint32_t address)
{
    address &= 0xFFFFFF;
    return address < vx_roms.adpcm_size && vx_roms.adpcm ? vx_roms.adpcm[address] : 0;
}

// --- samples -----------------------------------------------------------------

int16_t vx_sound_mix(int32_t fm, int32_t ssg)
{
    float v = ((float)fm / 32768.0f * 0.98f + (float)ssg / 32768.0f * 0.84f) * 32768.0f;
    if (v > 32767.0f) return 32767;
    return (int16_t)(v < -32768.0f ? -32768.0f : v);
}

static void mix_sample(void)
{
    int32_t out[3];
    ym_generate(out);
    if (!vx_audio_enabled) return;
    s.ring[s.ring_write & (SOUND_RING - 1)] = sound_frame{vx_sound_mix(out[0], out[2]), vx_sound_mix(out[1], out[2])};
    s.ring_write++;
    if (s.ring_write - s.ring_read > SOUND_RING) s.ring_read = s.ring_write - SOUND_RING;
}

static inline int ssg_step(void) { return (s.ssg_count & 1) ? 4 : 5; }

static void generate_sample(void)
{
    int64_t w = s.now / SSG_WINDOW;
    int64_t credit = s.ssg_clocks;
    if (w != s.ssg_window) {
        s.ssg_window = w;
        credit = 0;
    }
    s.ssg_clocks = credit + ssg_step();
    s.ssg_count++;
    mix_sample();
    s.samples++;
    s.next_sample = sample_tick(s.samples + 1);
}

static void expire_timer(int t)
{
    s.now = s.timer_at[t];
    s.timer_at[t] = -1;
    ym_timer_expired((uint32_t)t);
}

// The earlier due timer at or before `limit` (A on a tie), or -1.
static inline int due_timer(int64_t limit)
{
    int64_t a = s.timer_at[0], b = s.timer_at[1];
    bool da = a >= 0 && a <= limit, db = b >= 0 && b <= limit;
    if (db && (!da || b < a)) return 1;
    return da ? 0 : -1;
}

// --- the trace variables ----------------------------------------------------

static void read_trace_settings(void)
{
    z80_trace_ready = 1;
    const char* v = gd_getenv("QM_TRACE_Z80");
    if (!v) return;
    char name[1024];
    double from, to;
    if (sscanf(v, "%1023[^,],%lf,%lf", name, &from, &to) != 3) return;
    FILE* f = vx_open_z80_trace ? vx_open_z80_trace(name) : NULL;
    if (!f) return;
    z80_trace_from = (int64_t)(from * 24);
    z80_trace_to = (int64_t)(to * 24);
    if (gd_getenv("QM_TRACE_YM")) ym_trace = f;
    else z80_trace = f;
}

// --- the clock loop ---------------------------------------------------------

// One clock's request of the Z80 served. Memory is served inline; ports and
// the interrupt acknowledge, rare, out of line.
static __attribute__((noinline)) uint64_t serve_io(uint64_t pins)
{
    if (pins & Z80_M1) {
        pins = z80_set_data(pins, 0xFF);
        z80_drop_nmi(&s.cpu);
        s.ack_hold = 1;
    } else if (pins & Z80_RD) {
        pins = z80_set_data(pins, port_read(z80_get_addr(pins)));
    } else if (pins & Z80_WR) {
        port_write(z80_get_addr(pins), z80_get_data(pins));
    }
    return pins;
}

static inline __attribute__((always_inline)) uint64_t serve_memory(uint64_t pins)
{
    uint16_t a = z80_get_addr(pins);
    if (pins & Z80_RD) pins = z80_set_data(pins, paged_read(a));
    else if ((pins & Z80_WR) && a >= 0xF800) s.ram[a & 0x7FF] = z80_get_data(pins);
    return pins;
}

// Samples and timers due by now, earliest first; a sample wins a tie.
static inline void due_events(void)
{
    while (s.next_sample <= s.clock || due_timer(s.clock) >= 0) {
        int t = due_timer(s.clock);
        if (t >= 0 && s.timer_at[t] < s.next_sample) {
            expire_timer(t);
        } else {
            s.now = s.next_sample;
            generate_sample();
        }
    }
}

// The last clock before `tick` at which a pass has nothing to do but clock
// the Z80: no timer due within its look-ahead of 12 ticks, no sample due
// by the end of the clock. Only a port access or an acknowledge can move
// these, and such a clock ends the plain run.
static inline int64_t plain_end(int64_t tick)
{
    int64_t end = tick - 6;
    if (s.next_sample - 7 < end) end = s.next_sample - 7;
    for (int t = 0; t < 2; t++)
        if (s.timer_at[t] >= 0 && s.timer_at[t] - 13 < end) end = s.timer_at[t] - 13;
    return end;
}

// A full pass: timers, trace, interrupt lines, one clock, the events due.
static void full_pass(void)
{
    for (int t; (t = due_timer(s.clock + 12)) >= 0;) expire_timer(t);
    s.now = s.clock;
    if (z80_trace && z80_opdone(&s.cpu) && s.clock >= z80_trace_from && s.clock <= z80_trace_to)
        fprintf(z80_trace, "C=%lld %04X:\n", (long long)(s.clock / 6), s.cpu.pc);

    if (s.ack_hold && z80_opdone(&s.cpu)) s.ack_hold = 0;
    uint64_t pins = s.pins & ~(Z80_NMI | Z80_INT);
    if (s.pending && s.nmi_enable && !s.ack_hold) pins |= Z80_NMI;
    if (s.ym_irq) pins |= Z80_INT;
    if (z80_retn_end(&s.cpu)) s.cpu.iff1 = s.cpu.iff2;

    pins = z80_tick(&s.cpu, pins);
    if (pins & Z80_MREQ) pins = serve_memory(pins);
    else if (pins & Z80_IORQ) pins = serve_io(pins);
    s.pins = pins;
    s.clock += 6;
    due_events();
}

void run_until(int64_t tick)
{
    if (!z80_trace_ready) read_trace_settings();
    check_pages();
    while (s.clock + 6 <= tick) {
        int64_t end = plain_end(tick);
        if (z80_trace || s.ack_hold || s.clock > end) {
            full_pass();
            continue;
        }
        // Plain passes: the interrupt lines hold, nothing falls due. The
        // tick is inlined here, where nearly every T-state runs.
        uint64_t lines = (s.pending && s.nmi_enable ? Z80_NMI : 0) | (s.ym_irq ? Z80_INT : 0);
        uint64_t pins = s.pins;
        int64_t clock = s.clock;
        for (;;) {
            if (z80_retn_end(&s.cpu)) s.cpu.iff1 = s.cpu.iff2;
            pins = z80_tick_inline(&s.cpu, (pins & ~(Z80_NMI | Z80_INT)) | lines);
            if (pins & Z80_MREQ) {
                pins = serve_memory(pins);
            } else if (pins & Z80_IORQ) {
                // A port or an acknowledge may move timers and lines: finish
                // this pass in full and look again.
                s.clock = s.now = clock;
                s.pins = serve_io(pins);
                s.clock += 6;
                due_events();
                break;
            }
            clock += 6;
            if (clock > end) {
                s.pins = pins;
                s.now = clock - 6;
                s.clock = clock;
                break;
            }
        }
    }
}

void vx_sound_until(int64_t cycle) { run_until(2 * cycle); }

int64_t vx_sound_next_event(void)
{
    int64_t a = s.timer_at[0], b = s.timer_at[1];
    int64_t t = a < 0 ? b : (b < 0 || a < b ? a : b);
    return t < 0 ? INT64_MAX : (t + 1) / 2;
}

// --- the 68000's side -----------------------------------------------------------

void vx_sound_command(uint8_t command, int64_t t)
{
    if (vx_trace)
        fprintf(vx_trace, "%.3f f=%llu line=%lld pc=%06X CMD %02X\n", vx_cpu.cycles / 12.0,
                (unsigned long long)vx.frame, (long long)((vx_cpu.cycles - vx.frame_base) / VX_LINE_CYCLES), vx_cpu.pc,
                command);
    run_until(2 * t - 7);
    s.command = command;
    s.pending = 1;
    s.reply_sync = vx_cpu.cycles + REPLY_WINDOW;
    if (vx_on_sound_command) vx_on_sound_command(command);
}

uint8_t vx_sound_reply(void)
{
    int64_t cycles = vx_cpu.cycles;
    if (cycles <= s.reply_sync) {
        run_until(2 * cycles);
    } else {
        int64_t e = vx_next_limit();
        if (cycles - e >= 8) run_until(2 * e);
    }
    if (vx_trace && s.reply != last_traced_reply) {
        last_traced_reply = s.reply;
        fprintf(vx_trace, "%.3f VISTO %02X\n", cycles / 12.0, s.reply);
    }
    return s.reply;
}

void vx_sound_only_command(uint8_t command)
{
    vx_cpu.cycles = s.clock / 2;
    vx_sound_command(command, vx_cpu.cycles);
}

void vx_sound_only_advance(int64_t cycles) { run_until(2 * (cycles + s.clock / 2)); }

uint32_t vx_audio_read(int16_t* out, uint32_t frames)
{
    uint32_t n = s.ring_write - s.ring_read;
    if (n > frames) n = frames;
    for (uint32_t i = 0; i < n; i++) {
        const sound_frame& f = s.ring[(s.ring_read + i) & (SOUND_RING - 1)];
        out[2 * i] = f.left;
        out[2 * i + 1] = f.right;
    }
    s.ring_read += n;
    return n;
}

// --- power-on and reset --------------------------------------------------------

void vx_sound_init(void)
{
    // Read before anything can switch the hooks off, so a restore keeps the trace.
    if (!z80_trace_ready) read_trace_settings();
    memset(&s, 0, sizeof s);
    s.pins = z80_init(&s.cpu);
    // The board's program expects clear registers, not the core's 0xFFFF.
    z80_set_af(&s.cpu, 0);
    s.cpu.bc = s.cpu.de = s.cpu.hl = s.cpu.ix = s.cpu.iy = s.cpu.wz = s.cpu.sp = 0;
    s.cpu.af2 = s.cpu.bc2 = s.cpu.de2 = s.cpu.hl2 = 0;
    s.bank[0] = 0x1E;
    s.bank[1] = 0x0E;
    s.bank[2] = 0x06;
    s.bank[3] = 0x02;
    s.timer_at[0] = s.timer_at[1] = -1;
    s.next_sample = FIRST_SAMPLE;
    // A power-on is a chip as built: the chip's own reset leaves its SSG
    // counters and latches as they were, so without this the second power-on
    // of a run would sound different from the first.
    static std::vector<uint8_t> as_built;
    if (as_built.empty()) {
        as_built.resize(ym_state_size());
        ym_state_save(as_built.data());
    } else {
        ym_state_load(as_built.data(), (uint32_t)as_built.size());
    }
    ym_reset();
}

void vx_sound_reset(void)
{
    s.pins = z80_reset(&s.cpu);
    s.pending = 0;
    s.nmi_enable = 0;
    s.ym_irq = 0;
    s.timer_at[0] = s.timer_at[1] = -1;
    s.busy_until = 0;
    ym_reset();
    // The reset chip's SSG starts afresh: give it back the steps this
    // window already credited, so its phase carries on.
    int64_t w = s.clock / SSG_WINDOW;
    int64_t credit = 0;
    if (w == s.ssg_window) credit = s.ssg_clocks;
    else s.ssg_clocks = 0;
    int step = ssg_step();
    if (credit - step > 0) ym_ssg_clock((int)(credit - step));
    s.ssg_clocks = credit + step;
    s.ssg_count++;
    mix_sample();
}

// --- save state ----------------------------------------------------------------

// A sound record this build could have written: the Z80 inside its
// decoder, every due tick ahead of the clock (the loop handles all that is
// due before it returns), the sample count matching the clock, and the
// clock no further behind the CPU than the board ever lets it fall.
static bool record_ok(const state_cursor* c)
{
    z80_t cpu;
    memcpy(&cpu, c->buffer + c->position + offsetof(sound_state, cpu), sizeof cpu);
    if (!z80_valid(&cpu)) return false;
    int64_t clock = STATE_PEEK(c, sound_state, clock);
    if (clock < 0 || clock > STATE_MAX_TIME || clock < 2 * (c->cycles - STATE_MAX_LAG)) return false;
    uint64_t samples = STATE_PEEK(c, sound_state, samples);
    if (samples > (uint64_t)clock / 400 || samples > ((uint64_t)1 << 39)) return false;
    if (STATE_PEEK(c, sound_state, next_sample) != sample_tick(samples + 1) || sample_tick(samples + 1) <= clock ||
        (samples && sample_tick(samples) > clock))
        return false;
    for (int i = 0; i < 2; i++) {
        int64_t at = state_peek<int64_t>(c, offsetof(sound_state, timer_at) + 8 * i);
        if (at != -1 && (at <= clock || at > STATE_MAX_TIME)) return false;
    }
    int64_t credit = STATE_PEEK(c, sound_state, ssg_clocks);
    if (credit < 0 || credit > 6000) return false;
    if (!state_time_ok(STATE_PEEK(c, sound_state, now)) || !state_time_ok(STATE_PEEK(c, sound_state, busy_until)) ||
        !state_time_ok(STATE_PEEK(c, sound_state, reply_sync)))
        return false;
    return (STATE_PEEK(c, sound_state, pending) | STATE_PEEK(c, sound_state, nmi_enable) |
            STATE_PEEK(c, sound_state, ym_irq) | STATE_PEEK(c, sound_state, ack_hold)) <= 1;
}

void vx_sound_state(state_cursor* c)
{
    uint32_t n = ym_state_size();
    if (c->checking) {
        // The record, then a YM2610 block of exactly this build's length
        // holding only values the chip could hold itself.
        if (c->ok && (c->position + sizeof s + 4 + n != c->capacity || !record_ok(c))) c->ok = 0;
        c->position += sizeof s;
        if (c->ok && state_peek<uint32_t>(c, 0) != n) c->ok = 0;
        if (c->ok && ym_state_check(c->buffer + c->position + 4, n) != 0) c->ok = 0;
        c->position += 4 + n;
        return;
    }
    vx_state_block(c, &s, sizeof s);
    if (c->saving) {
        vx_state_block(c, &n, sizeof n);
        if (c->buffer && c->position + n <= c->capacity) ym_state_save(c->buffer + c->position);
    } else {
        s.ring_read = s.ring_write;
        uint32_t stored = 0;
        vx_state_block(c, &stored, sizeof stored);
        if (stored == n && c->position + n <= c->capacity) ym_state_load(c->buffer + c->position, n);
    }
    c->position += n;
}
