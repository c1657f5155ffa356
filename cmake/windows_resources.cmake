# The Windows programs' own resources: a version block and an application
# manifest, compiled by the toolchain's windres.
#
# winpthread, which every program takes whole (cmake/mingw-w64-x86_64.cmake),
# carries a version block of its own ("POSIX WinThreads for Windows") that
# would stand for the program in Explorer. The programs link a copy of the
# library without it, found first on the library path.
enable_language(RC)

set(kp_winpthread_dir "${CMAKE_BINARY_DIR}/winpthread")
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread.a
  OUTPUT_VARIABLE kp_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT EXISTS "${kp_winpthread}")
  message(FATAL_ERROR "libwinpthread.a not found by ${CMAKE_CXX_COMPILER}")
endif()
file(MAKE_DIRECTORY "${kp_winpthread_dir}")
configure_file("${kp_winpthread}" "${kp_winpthread_dir}/libwinpthread.a" COPYONLY)
execute_process(COMMAND ${CMAKE_AR} d "${kp_winpthread_dir}/libwinpthread.a" version.o
  RESULT_VARIABLE kp_ar_result)
if(NOT kp_ar_result EQUAL 0)
  message(FATAL_ERROR "Could not take winpthread's version block out of its copy")
endif()
link_directories(BEFORE "${kp_winpthread_dir}")

# kp_windows_resources(TARGET DESCRIPTION): TARGET.exe's version block
# (product "Korvan 4", the project's version, DESCRIPTION) and manifest.
function(kp_windows_resources target description)
  set(KP_NAME ${target})
  set(KP_DESCRIPTION "${description}")
  set(KP_MANIFEST "${CMAKE_SOURCE_DIR}/app/windows.manifest")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file("${CMAKE_SOURCE_DIR}/app/windows.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
  set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${KP_MANIFEST}")
endfunction()
