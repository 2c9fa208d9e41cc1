/*
 * Adds string.pack and string.unpack, which turn Lua values into raw bytes and back under a
 * template of one-letter codes. Both walk the template alike: take a letter, read an optional
 * count, then act on it, as a rule once per count. Byte order is a flag local to each call, native
 * at the start, and it affects the numbers and length prefixes that follow an order letter. Field
 * sizes are those of the host's C types, so data written with codes such as l or a can be read
 * elsewhere only where those sizes agree.
 */
#include "scripting/lua/modules/lpack.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

// Counts beyond this are refused before their digits overflow; every count is
// bounded again by the arguments or the data it consumes.
constexpr size_t kMaxCount = 0x7fffffff;

// The first byte in memory of the 16-bit value 1 is 1 on a little-endian host and 0 on a
// big-endian one.
bool hostIsLittleEndian() {
  const uint16_t probe = 1;
  unsigned char first = 0;
  std::memcpy(&first, &probe, 1);
  return first == 1;
}

// Swaps from both ends towards the middle. The size must be at least 1, since size - 1 would wrap
// for 0; the callers pass a sizeof, which meets this.
void reverseBytes(unsigned char* bytes, size_t size) {
  for (size_t i = 0, j = size - 1; i < j; ++i, --j) {
    const unsigned char t = bytes[i];
    bytes[i] = bytes[j];
    bytes[j] = t;
  }
}

// Reads the digits after a format letter; *present tells whether there were any.
size_t readCount(lua_State* L, const char** format, bool* present) {
  *present = false;
  // Leaves the format at the first character that is not a digit. After the letter, "3" gives 3,
  // no digits give 1, and an explicit "0" gives 0.
  size_t count = 0;
  while (**format >= '0' && **format <= '9') {
    *present = true;
    count = count * 10 + static_cast<size_t>(**format - '0');
    if (count > kMaxCount) luaL_error(L, "count too large in template");
    ++*format;
  }
  return *present ? count : 1;
}

// Changes the byte order: true when values must be swapped from now on.
bool orderSwaps(int code) {
  if (code == '=') return false;
  // On a little-endian host '<' compares true with true, so nothing is swapped, and '>' compares
  // false with true, so values are.
  return (code == '<') != hostIsLittleEndian();
}

// luaL_error leaves by a jump but is not declared noreturn; the endless loop is not reached and
// just backs the promise made to the compiler.
[[noreturn]] void badCode(lua_State* L, int code) {
  luaL_error(L, "bad code `%c' in template", code);
  for (;;) {
  }
}

// Integer formats wrap modulo their width, as C's conversions do for values in
// range; a number no 64-bit integer holds is refused instead of being undefined.
template <typename T>
T integerArgument(lua_State* L, int argument) {
  const lua_Number n = luaL_checknumber(L, argument);
  if (!std::isfinite(n) || n >= 18446744073709551616.0 || n < -9223372036854775808.0)
    luaL_argerror(L, argument, "number out of range");
  // Negative values pass through the signed type first, because converting a double of -1 or less
  // straight to unsigned is undefined. For a byte, -1 becomes 64 set bits and narrows to 255,
  // while 300 narrows to 44.
  const uint64_t bits = n < 0 ? static_cast<uint64_t>(static_cast<int64_t>(n)) : static_cast<uint64_t>(n);
  return static_cast<T>(bits);
}

// The reversal works on a byte copy, so a float in foreign order does not exist as a float, whose
// bits some processors may change on loading.
template <typename T>
void packValue(luaL_Buffer* buffer, T value, bool swap) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if (swap) reverseBytes(bytes, sizeof(T));
  luaL_addlstring(buffer, reinterpret_cast<const char*>(bytes), sizeof(T));
}

// Writes the size as a Length, swapped if asked, and then the string's bytes in their own order.
template <typename Length>
void packCountedString(lua_State* L, luaL_Buffer* buffer, int argument, bool swap) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, argument, &size);
  // For the small types ~Length(0) is computed as an int, and the cast back turns it into the
  // field's maximum, 255 for a byte. A string of 256 bytes under p is therefore refused instead of
  // getting the length 0.
  if (static_cast<uint64_t>(size) > static_cast<uint64_t>(static_cast<Length>(~Length(0))))
    luaL_argerror(L, argument, "string too long for its length field");
  packValue<Length>(buffer, static_cast<Length>(size), swap);
  luaL_addlstring(buffer, text, size);
}

// Takes values from argument 2 on, one for each repeat of a value letter; order letters, spaces
// and commas take none. For example pack(">h2", 1, 2) writes the bytes 00 01 00 02. A missing
// argument raises Lua's usual argument error.
int pack(lua_State* L) {
  const char* format = luaL_checkstring(L, 1);
  int argument = 2;
  bool swap = false;
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  while (*format != 0) {
    const int code = static_cast<unsigned char>(*format++);
    bool present = false;
    size_t count = readCount(L, &format, &present);
    for (; count > 0; --count) {
      switch (code) {
        case '<':
        case '>':
        case '=':
          swap = orderSwaps(code);
          // Setting the order once is enough, so the loop ends after this pass however large the
          // written count was.
          count = 1;
          break;
        // Here the count repeats over arguments: A3 takes three strings and joins them without
        // lengths or terminators, whereas unpack takes the 3 as a byte length.
        case 'A': {
          size_t size = 0;
          const char* text = luaL_checklstring(L, argument++, &size);
          luaL_addlstring(&buffer, text, size);
          break;
        }
        case 'z': {
          size_t size = 0;
          const char* text = luaL_checklstring(L, argument++, &size);
          luaL_addlstring(&buffer, text, size);
          luaL_addchar(&buffer, '\0');
          break;
        }
        case 'p':
          packCountedString<unsigned char>(L, &buffer, argument++, swap);
          break;
        case 'P':
          packCountedString<unsigned short>(L, &buffer, argument++, swap);
          break;
        case 'a':
          packCountedString<size_t>(L, &buffer, argument++, swap);
          break;
        case 'f':
          packValue<float>(&buffer, static_cast<float>(luaL_checknumber(L, argument++)), swap);
          break;
        case 'd':
        case 'n':
          packValue<double>(&buffer, static_cast<double>(luaL_checknumber(L, argument++)), swap);
          break;
        case 'c':
          packValue<signed char>(&buffer, integerArgument<signed char>(L, argument++), swap);
          break;
        case 'b':
          packValue<unsigned char>(&buffer, integerArgument<unsigned char>(L, argument++), swap);
          break;
        case 'h':
          packValue<short>(&buffer, integerArgument<short>(L, argument++), swap);
          break;
        case 'H':
          packValue<unsigned short>(&buffer, integerArgument<unsigned short>(L, argument++), swap);
          break;
        case 'i':
          packValue<int>(&buffer, integerArgument<int>(L, argument++), swap);
          break;
        case 'I':
          packValue<unsigned int>(&buffer, integerArgument<unsigned int>(L, argument++), swap);
          break;
        case 'l':
          packValue<long>(&buffer, integerArgument<long>(L, argument++), swap);
          break;
        case 'L':
          packValue<unsigned long>(&buffer, integerArgument<unsigned long>(L, argument++), swap);
          break;
        case ' ':
        case ',':
          break;
        default:
          badCode(L, code);
      }
    }
  }
  luaL_pushresult(&buffer);
  return 1;
}

// Unpacking reads from data[0, size); `at` is the 0-based position.
struct Reader {
  const char* data;
  size_t size;
  // This can be size + 1, after a start beyond the end or after z read a string that had no
  // terminator.
  size_t at;

  // The first test guards the subtraction: with at one past size, size - at would wrap to a huge
  // number. It also makes has(0) false there.
  bool has(size_t n) const { return at <= size && size - at >= n; }
};

// With too few bytes left, both the position and *value stay as they were; otherwise the position
// moves on by sizeof(T).
template <typename T>
bool unpackValue(Reader* in, bool swap, T* value) {
  if (!in->has(sizeof(T))) return false;
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, in->data + in->at, sizeof(T));
  if (swap) reverseBytes(bytes, sizeof(T));
  std::memcpy(value, bytes, sizeof(T));
  in->at += sizeof(T);
  return true;
}

// Whatever the type read, Lua receives a lua_Number; where that is a double, integers beyond 2^53
// may be rounded.
template <typename T>
bool unpackNumber(lua_State* L, Reader* in, bool swap) {
  T value{};
  if (!unpackValue<T>(in, swap, &value)) return false;
  lua_pushnumber(L, static_cast<lua_Number>(value));
  return true;
}

template <typename Length>
bool unpackCountedString(lua_State* L, Reader* in, bool swap) {
  // Kept so that a string cut short is not half consumed. With a length of 5 and 3 bytes left, the
  // position goes back to the length field, and a script can call again from there once it has
  // more data.
  const size_t start = in->at;
  Length length{};
  if (!unpackValue<Length>(in, swap, &length)) return false;
  if (!in->has(static_cast<size_t>(length))) {
    in->at = start;
    return false;
  }
  lua_pushlstring(L, in->data + in->at, static_cast<size_t>(length));
  in->at += static_cast<size_t>(length);
  return true;
}

// The stack holds the arguments, one placeholder and then the values read. At the end the next
// position fills the placeholder and so comes out first: unpack("\1\0\2\0", "<h2") returns 5, 1,
// 2.
int unpack(lua_State* L) {
  Reader in{nullptr, 0, 0};
  in.data = luaL_checklstring(L, 1, &in.size);
  const char* format = luaL_checkstring(L, 2);
  // The argument counts from 1 and the reader from 0. For 10 bytes, 3 gives position 2, and 50
  // gives 11, where has() refuses every read; comparing as numbers first keeps the cast to size_t
  // in range.
  const lua_Number init = luaL_optnumber(L, 3, 1);
  // Positions before the start read from the start; past the end read nothing.
  if (init > 1) in.at = init > static_cast<lua_Number>(in.size) ? in.size + 1 : static_cast<size_t>(init) - 1;

  int values = 0;
  bool swap = false;
  lua_pushnil(L);  // replaced by the next position
  bool more = true;
  while (more && *format != 0) {
    const int code = static_cast<unsigned char>(*format++);
    bool present = false;
    size_t count = readCount(L, &format, &present);
    if (code == 'A') {
      // The count of A is the length of one string.
      if (!in.has(count)) break;
      luaL_checkstack(L, 1, "too many values");
      lua_pushlstring(L, in.data + in.at, count);
      in.at += count;
      ++values;
      continue;
    }
    for (; more && count > 0; --count) {
      luaL_checkstack(L, 1, "too many values");
      bool read = true;
      switch (code) {
        case '<':
        case '>':
        case '=':
          swap = orderSwaps(code);
          count = 1;
          // Goes to the loop's --count and skips the tally below, because an order letter pushes
          // no value.
          continue;
        case ' ':
        case ',':
          continue;
        case 'z': {
          // Having no data left gives no value and ends the call, unlike a zero found at once,
          // which gives an empty string.
          if (in.at >= in.size) {
            read = false;
            break;
          }
          const void* zero = std::memchr(in.data + in.at, 0, in.size - in.at);
          const size_t length = zero != nullptr
                                    ? static_cast<size_t>(static_cast<const char*>(zero) - (in.data + in.at))
                                    : in.size - in.at;
          lua_pushlstring(L, in.data + in.at, length);
          // Steps over the terminator as well, or to size + 1 when the string ran to the end of
          // the data without one.
          in.at += length + 1;
          break;
        }
        case 'p':
          read = unpackCountedString<unsigned char>(L, &in, swap);
          break;
        case 'P':
          read = unpackCountedString<unsigned short>(L, &in, swap);
          break;
        case 'a':
          read = unpackCountedString<size_t>(L, &in, swap);
          break;
        case 'f':
          read = unpackNumber<float>(L, &in, swap);
          break;
        case 'd':
        case 'n':
          read = unpackNumber<double>(L, &in, swap);
          break;
        case 'c':
          read = unpackNumber<signed char>(L, &in, swap);
          break;
        case 'b':
          read = unpackNumber<unsigned char>(L, &in, swap);
          break;
        case 'h':
          read = unpackNumber<short>(L, &in, swap);
          break;
        case 'H':
          read = unpackNumber<unsigned short>(L, &in, swap);
          break;
        case 'i':
          read = unpackNumber<int>(L, &in, swap);
          break;
        case 'I':
          read = unpackNumber<unsigned int>(L, &in, swap);
          break;
        case 'l':
          read = unpackNumber<long>(L, &in, swap);
          break;
        case 'L':
          read = unpackNumber<unsigned long>(L, &in, swap);
          break;
        default:
          badCode(L, code);
      }
      if (read)
        ++values;
      else
        more = false;
    }
  }
  lua_pushnumber(L, static_cast<lua_Number>(in.at + 1));
  // The position just pushed is at -1 and the values lie below it, so with 3 values the
  // placeholder is at -5.
  lua_replace(L, -values - 2);
  return values + 1;
}

}  // namespace

// Adds to the existing string table and pops it again. As nothing is returned, require("pack")
// answers true, not a module table.
int luaopen_pack(lua_State* L) {
  const luaL_Reg functions[] = {{"pack", pack}, {"unpack", unpack}, {nullptr, nullptr}};
  luaL_register(L, LUA_STRLIBNAME, functions);
  lua_pop(L, 1);
  return 0;
}
