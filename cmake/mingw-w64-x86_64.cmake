# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX-thread
# compilers, for std::thread) and runs the built programs under Wine.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
#
# The Windows libraries come from tools/build_windows.sh, which installs each
# into a folder of its own under KP_WIN_DEPS (default
# ${XDG_CACHE_HOME:-$HOME/.cache}/korvan-port/win-deps, or the environment's
# KP_WIN_DEPS), shared by every clone of the project; only those folders and
# mingw-w64's own are searched for libraries, headers and packages.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KP_WIN_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KP_WIN_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KP_WIN_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KP_WIN_TRIPLE}-windres)
# CMake takes the binutils' prefix from the compiler's name, which the
# -posix ending hides: named here.
foreach(tool ar ranlib nm objcopy objdump strip dlltool)
  string(TOUPPER ${tool} var)
  find_program(CMAKE_${var} ${KP_WIN_TRIPLE}-${tool})
endforeach()

if(NOT KP_WIN_DEPS)
  if(DEFINED ENV{KP_WIN_DEPS} AND NOT "$ENV{KP_WIN_DEPS}" STREQUAL "")
    set(KP_WIN_DEPS "$ENV{KP_WIN_DEPS}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(KP_WIN_DEPS "$ENV{XDG_CACHE_HOME}/korvan-port/win-deps")
  else()
    set(KP_WIN_DEPS "$ENV{HOME}/.cache/korvan-port/win-deps")
  endif()
endif()
set(KP_WIN_DEPS "${KP_WIN_DEPS}" CACHE PATH "Folder of the Windows libraries, one folder each")
# The checks CMake compiles in projects of their own see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KP_WIN_DEPS)

# One root per library that is built and installed (its .version written
# last), then the compiler's own.
file(GLOB kp_win_stamps "${KP_WIN_DEPS}/*/.version")
set(kp_win_roots "")
foreach(stamp ${kp_win_stamps})
  cmake_path(GET stamp PARENT_PATH root)
  list(APPEND kp_win_roots "${root}")
endforeach()
set(CMAKE_FIND_ROOT_PATH ${kp_win_roots} /usr/${KP_WIN_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the Windows libraries' files, never the host's.
set(kp_win_pc "")
foreach(root ${kp_win_roots})
  list(APPEND kp_win_pc "${root}/lib/pkgconfig" "${root}/share/pkgconfig")
endforeach()
string(REPLACE ";" ":" kp_win_pc "${kp_win_pc}")
set(ENV{PKG_CONFIG_LIBDIR} "${kp_win_pc}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The compiler's runtime (libgcc, libstdc++, winpthread) goes into each
# program and DLL, so that nothing but Windows' own DLLs and SDL3.dll is
# needed beside it. Not -static: that would also refuse SDL3's import
# library wherever it is named as -lSDL3. winpthread is taken whole, as the
# compiler names it again (dynamically) after every object.
set(kp_win_static "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${kp_win_static}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${kp_win_static}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${kp_win_static}")

# ctest runs the programs under Wine (in the environment's WINEPREFIX), which
# finds SDL3.dll through WINEPATH (Wine's drive Z: is the root of this file
# system).
find_program(KP_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KP_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPATH=Z:${KP_WIN_DEPS}/sdl3/bin" ${KP_WINE})
endif()
