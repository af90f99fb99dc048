# Turns the binary file IN into a C++ source OUT that defines
#   const unsigned char NAME[] and const std::size_t NAME_size.
# Used at configure time; OUT is rewritten only when its content changes.
function(kcube_embed_bytes IN OUT NAME)
  file(READ ${IN} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
  file(WRITE ${OUT}.new
"// Generated from ${IN}; do not edit.\n#include <cstddef>\n"
"extern const unsigned char ${NAME}[];\nextern const std::size_t ${NAME}_size;\n"
"const unsigned char ${NAME}[] = {\n${bytes}0};\n"
"const std::size_t ${NAME}_size = ${size};\n")
  configure_file(${OUT}.new ${OUT} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${IN})
endfunction()
