# Project-wide compile settings and small helpers shared by every folder.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-O2)
endif()

if(KP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# kp_test(NAME SOURCES... LIBS libs... [LABELS labels...] [ARGS args...])
# One GoogleTest executable, registered with CTest as a single test.
# Tests read KP_SHARED_DIR from the environment for the shared data.
function(kp_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  set_property(TEST ${name} PROPERTY ENVIRONMENT
    "KP_SHARED_DIR=${KP_SHARED_DIR}" "KP_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(T_LABELS)
    set_property(TEST ${name} PROPERTY LABELS ${T_LABELS})
  endif()
  if(T_TIMEOUT)
    set_property(TEST ${name} PROPERTY TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# kp_library(NAME SOURCES... [LIBS libs...]): one static library of a folder.
function(kp_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(L_LIBS)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  endif()
endfunction()

# Fuzz targets (tools/fuzz.sh): a clang build with KP_FUZZ=ON instruments
# everything for libFuzzer; without it kp_fuzz adds nothing.
if(KP_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kp_fuzz(NAME SOURCES... LIBS libs...): one libFuzzer executable.
function(kp_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KP_FUZZ)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
