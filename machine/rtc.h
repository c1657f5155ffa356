// What the rest of the board calls of the calendar chip.
#pragma once
#include <stdint.h>

void vx_rtc_init(void);
void vx_rtc_write(uint8_t bits);    // bit 0 DATA, bit 1 CLK, bit 2 STB
int vx_rtc_tp(void);
int vx_rtc_data(void);
