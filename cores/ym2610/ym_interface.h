// The YM2610 core's link to the system around it.
//
// The chip never keeps time itself: it asks the owner for timers and for the
// busy window in input clocks (8 MHz), reports its IRQ line, and reads the
// sample ROM through the same object. The owner derives from ymfm_interface,
// overrides what it needs, and hands the object to the chip's constructor:
//
//     struct board : ymfm::ymfm_interface {
//         void ymfm_set_timer(uint32_t t, int32_t clocks) override { ... }
//         uint8_t ymfm_external_read(ymfm::access_class c, uint32_t a) override { ... }
//     };
//     board b;  ymfm::ym2610 chip(b, 0x36);
//
// When a timer the owner scheduled falls due, it calls
// m_engine->engine_timer_expired(t) from inside its subclass.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace ymfm {

// Which block of the chip an external access comes from.
enum access_class : uint32_t {
    ACCESS_IO = 0,
    ACCESS_ADPCM_A = 1,
    ACCESS_ADPCM_B = 2,
    ACCESS_PCM = 3,
    ACCESS_CLASSES = 4
};

// What the chip's FM engine offers back to the interface.
class engine_callbacks {
public:
    virtual ~engine_callbacks() = default;
    virtual void engine_timer_expired(uint32_t tnum) = 0;
    virtual void engine_check_interrupts() = 0;
    virtual void engine_mode_write(uint8_t data) = 0;
};

class ymfm_interface {
public:
    virtual ~ymfm_interface() = default;

    // A write to the mode register (timer load, enable and reset bits). An
    // owner that schedules such writes overrides this and calls the engine
    // later; the base applies it at once, which keeps timers and IRQ working.
    virtual void ymfm_sync_mode_write(uint8_t data) { m_engine->engine_mode_write(data); }
    // The status changed; the base re-evaluates the IRQ line at once.
    virtual void ymfm_sync_check_interrupts() { m_engine->engine_check_interrupts(); }

    // Timer tnum (0 = A, 1 = B) falls due clocks from now; -1 stops it.
    virtual void ymfm_set_timer(uint32_t tnum, int32_t duration_in_clocks) {}
    // The chip stays busy for clocks from now.
    virtual void ymfm_set_busy_end(uint32_t clocks) {}
    virtual bool ymfm_is_busy() { return false; }
    virtual void ymfm_update_irq(bool asserted) {}
    virtual uint8_t ymfm_external_read(access_class type, uint32_t address) { return 0; }
    virtual void ymfm_external_write(access_class type, uint32_t address, uint8_t data) {}

protected:
    friend class fm_engine;
    // The chip's FM engine, set by the chip's constructor.
    engine_callbacks* m_engine = nullptr;
};

// One output of the chip: left, right (FM with ADPCM-A and ADPCM-B), SSG.
struct output_data {
    int32_t data[3];
};

// Serialises the chip's state into a byte vector (saving) or out of one.
class ymfm_saved_state {
public:
    ymfm_saved_state(std::vector<uint8_t>& buffer, bool saving)
        : m_buffer(buffer), m_offset(saving ? -1 : 0) {}

    bool saving() const { return m_offset < 0; }

    template <typename T>
    void save_restore(T& value)
    {
        static_assert(sizeof(T) <= 8);
        if (saving()) {
            uint64_t v = uint64_t(value);
            for (unsigned i = 0; i < sizeof(T); i++) m_buffer.push_back(uint8_t(v >> (8 * i)));
        } else {
            uint64_t v = 0;
            for (unsigned i = 0; i < sizeof(T); i++) {
                uint8_t b = size_t(m_offset) < m_buffer.size() ? m_buffer[size_t(m_offset)] : 0;
                m_offset++;
                v |= uint64_t(b) << (8 * i);
            }
            value = T(v);
        }
    }

    template <typename T, int N>
    void save_restore(T (&array)[N])
    {
        for (int i = 0; i < N; i++) save_restore(array[i]);
    }

private:
    std::vector<uint8_t>& m_buffer;
    int64_t m_offset;
};

inline uint32_t bitfield(uint32_t value, int start, int length = 1)
{
    return (value >> start) & ((1u << length) - 1);
}

inline int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace ymfm
