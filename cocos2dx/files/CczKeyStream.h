#pragma once

#include <cstdint>

namespace cocos2d {

// Enciphered CCZ files ("CCZp") XOR their 32-bit words from offset 12 with a
// key stream: 1024 words made by enciphering the table whose word i is i with
// XXTEA (six passes) under the 128-bit key of host setting "ccz.key" (32 hex
// digits, key word 0 first). The first 512 words are covered, then every 64th.
//
// Deciphers `length` bytes in place (a trailing partial word is left as is);
// false, changing nothing, when no valid key is set. XOR is its own inverse,
// so the same call enciphers.
bool decipherCczData(unsigned char* data, unsigned long length);

}  // namespace cocos2d
