// The program: SDL's entry hands the command line to the entry module.
#include "host/entry.h"
#include "host/platform/sdl_main.h"

int main(int argc, char* argv[])
{
    return entry_run(argc, argv);
}
