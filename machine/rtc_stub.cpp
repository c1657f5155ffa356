// Stand-in for the calendar chip until it joins the board: both outputs low.
#include "machine/rtc.h"

void vx_rtc_init(void) {}
void vx_rtc_write(uint8_t) {}
int vx_rtc_tp(void) { return 0; }
int vx_rtc_data(void) { return 0; }
