# Writes OUT, a C++ source with each of FILES as a constant byte array named by
# NAMES, each with a NAME_size companion. Run with cmake -P.
set(text "// Generated from the font files at build time; do not edit.\n#include <stddef.h>\n\n")
list(LENGTH FILES count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET FILES ${i} file)
  list(GET NAMES ${i} name)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_len)
  math(EXPR size "${hex_len} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the one long line every 32 bytes.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
  string(APPEND text "extern const unsigned char ${name}[${size}] = {\n${bytes}\n};\n")
  string(APPEND text "extern const size_t ${name}_size = ${size};\n\n")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(RENAME "${OUT}.tmp" "${OUT}")
