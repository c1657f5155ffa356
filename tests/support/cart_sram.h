// The backup RAM the test cartridge fills: its first long counts its boots,
// each later word is its own index. How far the fill got in a run's seconds
// depends on the machine: a word not reached yet is still zero. The count of
// boots, or 0 for anything else.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

inline uint32_t boots_in(const std::string& sram)
{
    if (sram.size() != 65536) return 0;
    for (size_t i = 4; i < sram.size(); i += 2) {
        bool own = (uint8_t)sram[i] == (i / 2 >> 8 & 0xFF) && (uint8_t)sram[i + 1] == (i / 2 & 0xFF);
        if (!own && (sram[i] || sram[i + 1])) return 0;
    }
    return (uint32_t)(uint8_t)sram[0] << 24 | (uint8_t)sram[1] << 16 | (uint8_t)sram[2] << 8 | (uint8_t)sram[3];
}
