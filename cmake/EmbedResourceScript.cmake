file(READ "${IN}" _hex HEX)
string(LENGTH "${_hex}" _len)
math(EXPR _size "${_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" _bytes "${_bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}\n#include <cstddef>\n#include <string_view>\n"
  "namespace kvx::resources {\nstatic const unsigned char data_[] = {\n${_bytes}0x00};\n"
  "extern const std::string_view ${NAME}(reinterpret_cast<const char*>(data_), ${_size});\n}\n")
