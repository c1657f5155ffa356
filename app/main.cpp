// The program: SDL's entry hands the command line to the entry module.
#include "app/entry.h"
#include "platform/sdl_main.h"

int main(int argc, char* argv[])
{
    return entry_run(argc, argv);
}
