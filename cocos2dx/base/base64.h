#pragma once

namespace cocos2d {

// Decodes base64 text of the given length into a new buffer (array new; the
// caller frees it with delete[]) and answers the decoded length. Bytes outside
// the alphabet (line breaks, spaces) are skipped; "=" ends the input. On a
// decoding error *out is null and the answer is 0.
unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Decodes into a caller buffer of at least inLength * 3 / 4 bytes, stores the
// decoded length in *outLength and answers the number of errors.
int base64DecodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

}  // namespace cocos2d
