// The application entry as the program writes it: main becomes SDL_main.
#include "platform/sdl_main.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char* argv[])
{
    if (argc == 2 && strcmp(argv[1], "--probe") == 0) {
        printf("entry reached with %d arguments\n", argc);
        return 0;
    }
    return 3;
}
