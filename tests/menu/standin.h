// The stand-in game (the synthetic copy with the fixture's constants)
// loaded in this process, and a few things its tests share.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

// Loads the copy once and powers the machine on; false when it cannot.
bool standin_load(void);
// The whole machine as a save state would hold it (the sample ring emptied
// first, as a load leaves it).
std::vector<uint8_t> standin_state(void);
// The clock the menus read in these tests, in nanoseconds.
extern uint64_t standin_now;
uint64_t standin_clock(void);
// While set, the next allocation of more than 64 KiB fails (a state save's).
extern int standin_fail_big_alloc;
