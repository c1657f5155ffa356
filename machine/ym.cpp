#include "machine/ym.h"

#include <string.h>

#include <vector>

#include "cores/ym2610/ym2610.h"

namespace {

class Interface : public ymfm::ymfm_interface {
public:
    void ymfm_set_timer(uint32_t tnum, int32_t clocks) override { vx_ym_timer(tnum, clocks); }
    void ymfm_set_busy_end(uint32_t clocks) override { vx_ym_busy_until(clocks); }
    bool ymfm_is_busy() override { return vx_ym_busy() != 0; }
    void ymfm_update_irq(bool asserted) override { vx_ym_irq(asserted ? 1 : 0); }
    uint8_t ymfm_external_read(ymfm::access_class type, uint32_t address) override
    {
        if (type == ymfm::ACCESS_ADPCM_A || type == ymfm::ACCESS_ADPCM_B) return vx_ym_rom(address);
        return 0;
    }
    void timer_expired(uint32_t timer) { m_engine->engine_timer_expired(timer); }
};

Interface iface;
ymfm::ym2610 chip(iface, 0x36);

// A second chip to restore candidate blocks into. Restoring calls nothing on
// the interface, so the base class serves.
ymfm::ymfm_interface scratch_iface;
ymfm::ym2610 scratch(scratch_iface, 0x36);

}  // namespace

void ym_reset()
{
    chip.set_fidelity(2);
    chip.update_prescale();
    chip.reset();
}

void ym_ssg_clock(int n)
{
    if (n > 0) chip.clock_ssg(uint32_t(n));
}

uint8_t ym_read(uint32_t port) { return chip.read(port & 3); }

void ym_write(uint32_t port, uint8_t value) { chip.write(port & 3, value); }

void ym_timer_expired(uint32_t timer) { iface.timer_expired(timer); }

void ym_generate(int32_t out[3])
{
    ymfm::output_data o;
    chip.generate(&o, 1);
    out[0] = o.data[0];
    out[1] = o.data[1];
    out[2] = o.data[2];
}

uint32_t ym_state_size()
{
    // The save order is fixed, so one measurement serves the whole run.
    static const uint32_t size = [] {
        std::vector<uint8_t> buf;
        ymfm::ymfm_saved_state state(buf, true);
        chip.save_restore(state);
        return uint32_t(buf.size());
    }();
    return size;
}

void ym_state_save(void* dst)
{
    // Kept between saves, emptied but not freed: run-ahead saves every pass.
    static std::vector<uint8_t> buf;
    buf.clear();
    ymfm::ymfm_saved_state state(buf, true);
    chip.save_restore(state);
    memcpy(dst, buf.data(), buf.size());
}

static void restore(ymfm::ym2610& into, const void* src, uint32_t size)
{
    // Kept between loads: run-ahead loads every frame.
    static std::vector<uint8_t> buf;
    buf.assign(static_cast<const uint8_t*>(src), static_cast<const uint8_t*>(src) + size);
    ymfm::ymfm_saved_state state(buf, false);
    into.save_restore(state);
}

int ym_state_check(const void* src, uint32_t size)
{
    // The restore reads zeros past the end of a short block: only the exact length is one this build wrote.
    if (!src || size != ym_state_size()) return -1;
    restore(scratch, src, size);
    return scratch.state_valid() ? 0 : -1;
}

int ym_state_load(const void* src, uint32_t size)
{
    if (ym_state_check(src, size) != 0) return -1;
    restore(chip, src, size);
    return 0;
}
