#pragma once

#include <cstdint>

// XXTEA (Corrected Block TEA) over byte buffers, in the framing that signed
// scripts and resources are stored in: little-endian words, the plaintext
// length appended as a last word, a key zero-padded (or cut) to 16 bytes.
// Both results are malloc'ed, carry one uncounted zero byte after the counted
// bytes, and are released with free(). Reentrant.

// Never fails for inputs below 4 GiB - 8 bytes; an empty plaintext gives the
// single length word 0. Null (length 0) only for an input too large to frame.
unsigned char* xxtea_encrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* resultLength);

// Null (length 0) when the stored length word does not fit the ciphertext:
// wrong key, damaged or truncated data, and any input of 0 to 4 bytes.
unsigned char* xxtea_decrypt(const unsigned char* data, uint32_t dataLength, const unsigned char* key,
                             uint32_t keyLength, uint32_t* resultLength);
