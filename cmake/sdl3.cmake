# Where SDL3 is found: the system's own (a distribution that packages it),
# else the build that tools/sdl3.sh made from Debian's source package in the
# user's cache, so that a plain configure needs no flags. The programs find
# that library through their run path.
set(KP_SDL3_CACHE "$ENV{KP_SDL3_CACHE}")
if(NOT KP_SDL3_CACHE)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(KP_SDL3_CACHE "$ENV{XDG_CACHE_HOME}/korvan-port")
  else()
    set(KP_SDL3_CACHE "$ENV{HOME}/.cache/korvan-port")
  endif()
endif()
file(GLOB kp_sdl3_builds LIST_DIRECTORIES true "${KP_SDL3_CACHE}/sdl3-*/.built")
list(SORT kp_sdl3_builds COMPARE NATURAL ORDER DESCENDING)
foreach(stamp ${kp_sdl3_builds})
  cmake_path(GET stamp PARENT_PATH prefix)
  list(APPEND CMAKE_PREFIX_PATH "${prefix}")
endforeach()
find_package(SDL3 3.2 CONFIG REQUIRED COMPONENTS SDL3-shared)
message(STATUS "SDL3 ${SDL3_VERSION}: ${SDL3_DIR}")
