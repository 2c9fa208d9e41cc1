# Writes OUTPUT: a C++ table of the Lua files FILES (paths relative to
# SOURCE_DIR) as byte arrays, each with its chunk name (the path without ".lua").
set(body "")
set(entries "")
set(index 0)
foreach(file ${FILES})
  file(READ ${SOURCE_DIR}/${file} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR byte_count "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f],0x[0-9a-f][0-9a-f])" "\\1\n" bytes "${bytes}")
  string(REGEX REPLACE "\\.lua$" "" chunk "${file}")
  string(APPEND body "const unsigned char text${index}[] = {\n${bytes}};\n")
  string(APPEND entries "    {\"${chunk}\", reinterpret_cast<const char*>(text${index}), ${byte_count}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT} "// Generated at build time from Debian's lua-socket; do not edit.
#include <cstddef>

#include \"scripting/lua/modules/LuaSocketModuleTexts.h\"

namespace cocos2d {
namespace {
${body}}  // namespace

const LuaModuleText* luaSocketModuleTexts(size_t* count) {
  static const LuaModuleText texts[] = {
${entries}  };
  *count = sizeof texts / sizeof texts[0];
  return texts;
}

}  // namespace cocos2d
")
