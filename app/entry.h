// The program's entry: the command line decides between the window program
// and the developer tools (the ROM tools and the headless runner).
#pragma once

// The whole program behind SDL_main; returns the process exit code.
int entry_run(int argc, char** argv);
