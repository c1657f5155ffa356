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
  # Line tables are what a sanitizer's report needs: file, line and function
  # of each frame; full debug information only slows the build. The tests
  # build at -O1, in half the time of -O2; the fuzz targets keep -O2, which
  # runs more inputs in their minute.
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    add_compile_options(-g1)
    if(NOT KP_FUZZ)
      add_compile_options(-O1)
    endif()
  endif()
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

# On Windows each test of a folder of test programs (kp_test) writes its
# cases' report into test-results/NAME.xml of the build (all but those whose
# property KP_NO_REPORT is set, which are no GoogleTest programs: the runner
# fails a program that writes no report); the programs of the window tests,
# which drive the program through an X server, are built only when asked
# for. Called by kp_folder_tests.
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
    get_test_property(${t} KP_NO_REPORT no_report)
    if(NOT no_report)
      set_property(TEST ${t} APPEND PROPERTY ENVIRONMENT
        "GTEST_OUTPUT=xml:${KP_PROGRAM_ROOT}${CMAKE_BINARY_DIR}/test-results/${t}.xml")
    endif()
  endforeach()
endfunction()

# Every test of a folder of tests gets a time limit where it has none of
# its own, so that one that hangs cannot hold the run: 300 s, and 900 s for
# a window test, whose runs of the program took up to 4 minutes beside a
# build on every core. Deferred to the end of the folder (set_property
# reaches only its own tests, and their labels and limits are set by then)
# by kp_tests_here.
function(kp_folder_tests)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(t ${tests})
    get_test_property(${t} TIMEOUT limit)
    if(limit)
      continue()
    endif()
    get_test_property(${t} LABELS labels)
    if("window" IN_LIST labels)
      set_property(TEST ${t} PROPERTY TIMEOUT 900)
    else()
      set_property(TEST ${t} PROPERTY TIMEOUT 300)
    endif()
  endforeach()
  get_property(programs DIRECTORY PROPERTY KP_TEST_PROGRAMS)
  if(WIN32 AND programs)
    kp_windows_tests()
  endif()
endfunction()

# kp_tests_here(): the current folder's tests get kp_folder_tests. kp_test
# and kp_window_case call it; a folder of plain add_test calls calls it once.
function(kp_tests_here)
  get_property(deferred DIRECTORY PROPERTY KP_FOLDER_TESTS)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY KP_FOLDER_TESTS ON)
    cmake_language(DEFER CALL kp_folder_tests)
  endif()
endfunction()

# The window tests (label window) each run on an X server of their own,
# started and ended by tests/support/x_server.sh, so that ctest can run them
# side by side. kp_window_command(OUT PROGRAM ARGS...): the command of such
# a test; on Windows the program as it is (under Wine, the emulator).
set(KP_X_SERVER bash ${CMAKE_SOURCE_DIR}/tests/support/x_server.sh)
function(kp_window_command out program)
  if(WIN32)
    set(${out} ${program} ${ARGN} PARENT_SCOPE)
  else()
    set(${out} ${KP_X_SERVER} $<TARGET_FILE:${program}> ${ARGN} PARENT_SCOPE)
  endif()
endfunction()

# kp_test(NAME SOURCES... LIBS libs... [LABELS labels...] [ARGS args...]
#         [PIECES count])
# One GoogleTest executable, registered with CTest as a single test. It sees
# the headers of the libraries it links and of its own folder.
# Tests read KP_SHARED_DIR from the environment for the shared data.
# PIECES: the program's cases Pieces/.../K (K from 0 to count - 1) run as
# ctest's NAME_K, side by side; NAME_0 runs its other cases too. The program
# is compiled with KP_PIECES set to the count.
function(kp_test name)
  cmake_parse_arguments(T "" "TIMEOUT;PIECES" "SOURCES;LIBS;LABELS;ARGS" ${ARGN})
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
    # (its bounds and overflow checks); the libraries and programs keep
    # these warnings.
    target_compile_options(${name} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
  endif()
  set(tests ${name})
  if(T_PIECES)
    target_compile_definitions(${name} PRIVATE KP_PIECES=${T_PIECES})
    set(tests)
    math(EXPR last "${T_PIECES} - 1")
    foreach(k RANGE ${last})
      if(k EQUAL 0)
        set(others)
        foreach(o RANGE 1 ${last})
          list(APPEND others "Pieces/*/${o}")
        endforeach()
        list(JOIN others ":" filter)
        set(filter "-${filter}")
      else()
        set(filter "Pieces/*/${k}")
      endif()
      add_test(NAME ${name}_${k} COMMAND ${name} --gtest_filter=${filter} ${T_ARGS})
      list(APPEND tests ${name}_${k})
    endforeach()
  else()
    if("window" IN_LIST T_LABELS)
      kp_window_command(command ${name} ${T_ARGS})
    else()
      set(command ${name} ${T_ARGS})
    endif()
    add_test(NAME ${name} COMMAND ${command})
  endif()
  set_property(DIRECTORY PROPERTY KP_TEST_PROGRAMS ON)
  kp_tests_here()
  set_property(TEST ${tests} PROPERTY ENVIRONMENT
    "KP_SHARED_DIR=${KP_PROGRAM_ROOT}${KP_SHARED_DIR}" "KP_BUILD_DIR=${KP_PROGRAM_ROOT}${CMAKE_BINARY_DIR}")
  if(T_LABELS)
    set_property(TEST ${tests} PROPERTY LABELS ${T_LABELS})
    # The long ones first, also in a new build that has no timings yet.
    if("long" IN_LIST T_LABELS)
      set_property(TEST ${tests} PROPERTY COST 1000)
    endif()
  endif()
  if(T_TIMEOUT)
    set_property(TEST ${tests} PROPERTY TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()

# kp_window_case(NAME PROGRAM ARGS...): one more entry of a window test's
# program (one case of it, by its arguments), on an X server of its own,
# labelled window, with the environment kp_test gives.
function(kp_window_case name program)
  kp_window_command(command ${program} ${ARGN})
  add_test(NAME ${name} COMMAND ${command})
  set_tests_properties(${name} PROPERTIES LABELS window ENVIRONMENT
    "KP_SHARED_DIR=${KP_PROGRAM_ROOT}${KP_SHARED_DIR};KP_BUILD_DIR=${KP_PROGRAM_ROOT}${CMAKE_BINARY_DIR}")
  kp_tests_here()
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
  set_property(DIRECTORY PROPERTY KP_TEST_PROGRAMS ON)
  kp_tests_here()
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

# kp_executable(NAME [UNTESTED] SOURCES... [LIBS libs...]): a tool or
# benchmark program. UNTESTED: no test and no step of the build runs it, so
# that a build without KP_ALL_PROGRAMS builds it only when named.
function(kp_executable name)
  cmake_parse_arguments(E "UNTESTED" "" "SOURCES;LIBS" ${ARGN})
  kp_require_sources(${E_SOURCES})
  add_executable(${name} ${E_SOURCES})
  if(E_UNTESTED AND NOT KP_ALL_PROGRAMS)
    set_property(TARGET ${name} PROPERTY EXCLUDE_FROM_ALL ON)
  endif()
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
