# Project-wide compile settings and small helpers shared by every folder.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Every target here is the project's own; the headers of SDL, GoogleTest and
# stb come in as system headers, whose warnings the compiler keeps to itself.
if(KP_WERROR)
  add_compile_options(-Werror)
endif()
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  add_compile_options(-O2)
endif()

if(KP_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The instrumentation shows GCC paths that are not there (in std::regex,
  # for one); the optimised build keeps this warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()

# The Windows programs that the build and ctest run under Wine (the
# toolchain's emulator) run through cmake/wine_run.sh, in the build's own
# prefix (wine-prefix, made once; never the user's), their output through
# a file, so that the services Wine starts beside them cannot hold it open.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR bash ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${CMAKE_BINARY_DIR}/wine-prefix
    ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# A listed source that is not there stops the configure step with its name.
# Sources made by the build (under the build folder) are left to their rules.
function(kp_require_sources)
  foreach(src ${ARGN})
    if(src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE generated)
    if(NOT generated AND NOT EXISTS "${path}")
      file(RELATIVE_PATH list_file ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_FILE})
      message(FATAL_ERROR "${list_file} lists ${src}, which does not exist")
    endif()
  endforeach()
endfunction()

# The include root of the current folder's libraries: a folder of the build
# tree holding one link, named as the folder is named in the source tree, so
# that "machine/bus.h" resolves for the users of the machine's libraries and
# nothing else of the tree does.
function(kp_include_root out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/include/${rel})
  cmake_path(GET rel PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${rel} SYMBOLIC)
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# Paths as the built programs see them: a Windows build made on another
# system runs under Wine, whose drive Z: is that system's root.
if(WIN32 AND CMAKE_HOST_UNIX)
  set(KP_PROGRAM_ROOT "Z:")
else()
  set(KP_PROGRAM_ROOT "")
endif()

# kp_program_paths(DIR): the paths that the targets of DIR and the folders
# below it are compiled with (NAME="/..." and NAME="$<TARGET_FILE:...>")
# given as the programs see them.
function(kp_program_paths dir)
  if(NOT KP_PROGRAM_ROOT)
    return()
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(defs ${t} COMPILE_DEFINITIONS)
    if(defs)
      list(TRANSFORM defs REPLACE "^([A-Za-z_0-9]+)=\"(/|\\$<TARGET_FILE)" "\\1=\"${KP_PROGRAM_ROOT}\\2")
      set_property(TARGET ${t} PROPERTY COMPILE_DEFINITIONS ${defs})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    kp_program_paths(${d})
  endforeach()
endfunction()

# On Windows every test of a folder of tests gets a time limit (300 s where
# it has none of its own: one that hangs under Wine cannot hold the run),
# the long ones go first, and each writes its cases' report into
# test-results/NAME.xml of the build (all but those whose property
# KP_NO_REPORT is set, which are no GoogleTest programs: the runner fails a
# program that writes no report); the programs of the window tests,
# which drive the program through an X server, are built only when asked
# for. Called at the end of each folder that has tests (set_property reaches
# only its own, and their labels are set by then).
function(kp_windows_tests)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    if(TEST ${t})
      get_test_property(${t} LABELS labels)
      if("window" IN_LIST labels)
        set_property(TARGET ${t} PROPERTY EXCLUDE_FROM_ALL ON)
      endif()
    endif()
  endforeach()
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t ${tests})
    get_test_property(${t} TIMEOUT limit)
    if(NOT limit)
      set_property(TEST ${t} PROPERTY TIMEOUT 300)
    endif()
    # The long ones first, also in a new build that has no timings yet.
    get_test_property(${t} LABELS labels)
    if("long" IN_LIST labels)
      set_property(TEST ${t} PROPERTY COST 1000)
    endif()
    get_test_property(${t} KP_NO_REPORT no_report)
    if(NOT no_report)
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT
        "GTEST_OUTPUT=xml:${KP_PROGRAM_ROOT}${CMAKE_BINARY_DIR}/test-results/${t}.xml")
    endif()
  endforeach()
endfunction()
macro(kp_windows_tests_defer)
  get_property(deferred DIRECTORY PROPERTY KP_WINDOWS_TESTS)
  if(WIN32 AND NOT deferred)
    set_property(DIRECTORY PROPERTY KP_WINDOWS_TESTS ON)
    cmake_language(DEFER CALL kp_windows_tests)
  endif()
endmacro()

# kp_test(NAME SOURCES... LIBS libs... [LABELS labels...] [ARGS args...])
# One GoogleTest executable, registered with CTest as a single test. It sees
# the headers of the libraries it links and of its own folder.
# Tests read KP_SHARED_DIR from the environment for the shared data.
function(kp_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
  kp_require_sources(${T_SOURCES})
  # mingw-w64 runs the files' static constructors last file first: listed
  # the other way round, the tests register and run in the Linux order.
  if(MINGW)
    list(REVERSE T_SOURCES)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(TARGET kp_test_headers)
    target_precompile_headers(${name} REUSE_FROM kp_test_headers)
    # Read from the precompiled header, libstdc++ no longer counts as a
    # system header, and GCC 12 warns falsely inside std::string's copies
    # (its bounds and overflow checks); the Linux build keeps them.
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  add_test(NAME ${name} COMMAND ${name} ${T_ARGS})
  kp_windows_tests_defer()
  set_property(TEST ${name} PROPERTY ENVIRONMENT
    "KP_SHARED_DIR=${KP_PROGRAM_ROOT}${KP_SHARED_DIR}" "KP_BUILD_DIR=${KP_PROGRAM_ROOT}${CMAKE_BINARY_DIR}")
  if(T_LABELS)
    set_property(TEST ${name} PROPERTY LABELS ${T_LABELS})
  endif()
  if(T_TIMEOUT)
    set_property(TEST ${name} PROPERTY TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# kp_wine_test(NAME SOURCES... LIBS libs... TIMEOUT seconds [WINDOWS]): a
# GoogleTest program of the Windows build, run under Wine by
# tests/support/wine_test.sh in the build folder's own prefix (wine/, made
# once), with the time limit given; WINDOWS gives the run an X server of its
# own. Labelled wine; one at a time, as they share the prefix. Its report
# goes with the others (test-results/NAME.xml).
function(kp_wine_test name)
  cmake_parse_arguments(T "WINDOWS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  kp_require_sources(${T_SOURCES})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT KP_WINE)
    return()
  endif()
  if(T_WINDOWS)
    set(x 1)
  else()
    set(x 0)
  endif()
  add_test(NAME ${name} COMMAND env "WINEPATH=Z:${KP_WIN_DEPS}/sdl3/bin" KP_WINE_X=${x}
    bash ${CMAKE_SOURCE_DIR}/tests/support/wine_test.sh ${CMAKE_BINARY_DIR}/wine ${KP_WINE} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS wine TIMEOUT ${T_TIMEOUT} RESOURCE_LOCK wine_prefix)
  kp_windows_tests_defer()
endfunction()

# kp_library(NAME SOURCES... [LIBS libs...]): one static library of a folder.
# Its users see the headers of its folder (and of the libraries it links).
function(kp_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  kp_require_sources(${L_SOURCES})
  add_library(${name} STATIC ${L_SOURCES})
  # The program's libraries, for the link check (tools/link_check).
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT folder MATCHES "^(tests|tools|bench)(/|$)")
    set_property(GLOBAL APPEND PROPERTY KP_PRODUCT_LIBRARIES ${name})
  endif()
  kp_include_root(root)
  target_include_directories(${name} PUBLIC ${root})
  if(L_LIBS)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  endif()
endfunction()

# kp_executable(NAME SOURCES... [LIBS libs...]): a tool or benchmark program.
function(kp_executable name)
  cmake_parse_arguments(E "" "" "SOURCES;LIBS" ${ARGN})
  kp_require_sources(${E_SOURCES})
  add_executable(${name} ${E_SOURCES})
  if(E_LIBS)
    target_link_libraries(${name} PRIVATE ${E_LIBS})
  endif()
endfunction()

# kp_m68k_image(TARGET_VARIABLE SOURCE OUTPUT [INCLUDES files...])
# Assembles a 68000 program into a flat binary at address 0; the cartridge
# programs include tests/cart/ (their vectors and the shared command loop)
# and the files beside their source.
# Appends OUTPUT to the list named by TARGET_VARIABLE.
function(kp_m68k_image list source output)
  cmake_parse_arguments(I "" "" "INCLUDES" ${ARGN})
  find_program(KP_M68K_AS m68k-linux-gnu-as REQUIRED)
  find_program(KP_M68K_LD m68k-linux-gnu-ld REQUIRED)
  kp_require_sources(${source})
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_path(REPLACE_EXTENSION output LAST_ONLY .o OUTPUT_VARIABLE object)
  get_filename_component(name ${source} NAME)
  get_filename_component(source_dir ${source} DIRECTORY)
  set(cart ${CMAKE_SOURCE_DIR}/tests/cart)
  add_custom_command(OUTPUT ${output}
    COMMAND ${KP_M68K_AS} -m68000 -I ${cart} -I ${source_dir} ${source} -o ${object}
    COMMAND ${KP_M68K_LD} -Ttext=0 -e 0 --oformat=binary ${object} -o ${output}
    DEPENDS ${source} ${cart}/cart_vectors.inc ${cart}/command_loop.inc ${I_INCLUDES}
    COMMENT "Assembling ${name}")
  set(${list} ${${list}} ${output} PARENT_SCOPE)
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
