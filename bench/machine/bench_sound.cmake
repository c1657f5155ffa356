# The sound side's figures join bench_machine: the sound cartridge's
# fixture over the machine tests' one.
target_sources(bench_machine PRIVATE ${CMAKE_CURRENT_LIST_DIR}/bench_sound.cpp
  ${CMAKE_SOURCE_DIR}/tests/sound/sound_fixture.cpp)
target_compile_definitions(bench_machine PRIVATE KP_SOUND_CART_DIR="${CMAKE_BINARY_DIR}/tests/sound/cart")
add_dependencies(bench_machine test_sound_images)
