#pragma once

namespace cocos2d {

enum {
  kCCTGAOk = 0,
  // The file is shorter than its pixels.
  kCCTGAErrorReadingFile = 2,
  // Colour-mapped (type 1).
  kCCTGAErrorIndexedColor = 3,
  // A header too short or unusable, or no memory.
  kCCTGAErrorMemory = 4,
  // Any type but 1, 2, 3 and 10.
  kCCTGAErrorCompressedFile = 5,
};

// A decoded TGA image: width x height x (pixelDepth / 8) bytes, bottom row
// first, pixels of 24 bits and more in R, G, B(, A) order.
struct ccTGAImage {
  int status;
  unsigned char type;
  unsigned char pixelDepth;
  signed short width;
  signed short height;
  unsigned char* imageData;
  // 1 while the rows still run top row first.
  int flipped;
};

// Reads a true-colour or greyscale TGA (types 2, 3 and 10) through the
// resource reader, so signed files are accepted. Null when the file cannot be
// read or is empty; any other failure is in the record's status (pixel data
// then null).
ccTGAImage* ccTGALoad(const char* path);
// The same over bytes in memory.
ccTGAImage* ccTGALoadBuffer(const unsigned char* data, unsigned long size);
// Accepts null.
void ccTGADestroy(ccTGAImage* image);

}  // namespace cocos2d
