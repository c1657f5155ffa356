// The end asked from outside the program: a closed terminal, Ctrl+C or
// Ctrl+Break, the user's logoff or the system's shutdown. Each reaches the
// running program as SIGTERM does on Linux (SDL's quit event in the window
// program, the interrupt of the headless run), so that it saves and
// completes its files as a normal end does.
#pragma once

// Call once before the program runs.
void end_events_start(void);
// The program's end is written: a request still held may let the system
// end the process now (on Windows it returns once that request's handler
// has, or at the handler's limit).
void end_events_done(void);
