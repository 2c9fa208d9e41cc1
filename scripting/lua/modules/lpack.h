#pragma once

extern "C" {
#include <lua.h>
}

// The byte-packing library: adds string.pack(format, ...) and
// string.unpack(data, format [, init]) and returns no value.
//
// Format letters, each optionally followed by a count: z zero-terminated
// string, p string after a length byte, P after a length word, a after a size_t
// length, A plain string (in unpack the count is its length), f float, d double,
// n Lua number, c char, b byte, h short, H unsigned short, i int, I unsigned int,
// l long, L unsigned long; < little-endian, > big-endian, = native order.
// unpack answers the position after the last value read, then the values; it
// stops quietly where the data ends.
int luaopen_pack(lua_State* L);
