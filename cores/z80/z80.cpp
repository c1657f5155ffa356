// The Z80 core's calls; the decoder and the tick are in z80_tick.h.
// The full tick is built here only.
#define Z80_TICK_FULL
#include "cores/z80/z80_tick.h"

uint64_t z80_init(z80_t* c)
{
    memset(c, 0, sizeof *c);
    c->a = c->f = 0xFF;
    c->bc = c->de = c->hl = c->ix = c->iy = c->wz = c->sp = 0xFFFF;
    c->af2 = c->bc2 = c->de2 = c->hl2 = 0xFFFF;
    c->step = S_FETCH;
    return 0;
}

uint64_t z80_reset(z80_t* c)
{
    c->pc = 0;
    c->wz = 0;
    c->i = c->r = 0;
    c->im = 0;
    c->iff1 = c->iff2 = 0;
    c->ei = c->p = c->q = c->pq = 0;
    c->halted = 0;
    c->nmi_pending = 0;
    c->step = S_FETCH;
    return 0;
}

bool z80_valid(const z80_t* c)
{
    return c->step < S_COUNT && c->im <= 2 && (c->iff1 | c->iff2 | c->ei | c->p | c->halted | c->nmi_pending | c->nmi_level) <= 1;
}

uint64_t z80_tick(z80_t* c, uint64_t pins) { return z80_tick_inline(c, pins); }
