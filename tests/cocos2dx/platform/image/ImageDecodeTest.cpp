/*
 * Checks how CCImage turns PNG, JPEG, TIFF, WebP and raw bytes into 8-bit RGBA pixels, and how it
 * refuses what it cannot read. Fixture pictures go through decodeFile, which decodes from memory
 * and keeps the result and the printed text in a Decoded; pixelNear and pixelAt then compare
 * single pixels. Damaged input is made by cutting or altering good fixtures. The last two tests
 * load by file name and change process-wide state (search paths, resource reader, host settings),
 * which they put back before they end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// Filled in place through a pointer, so the image itself is neither copied nor returned.
struct Decoded {
  CCImage image;
  bool ok = false;
  std::string log;
};

// An unreadable fixture is recorded as a failure under its name, but the decode still runs, so
// callers test ok themselves. The name serves the messages and the path; the decoder sees bytes
// and format alone.
void decodeFile(const std::string& name, CCImage::EImageFormat format, Decoded* out) {
  Bytes bytes = readBytes(imageFixture(name));
  EXPECT_FALSE(bytes.empty()) << name;
  // Capturing starts after the fixture is read, so the log holds what was printed from here on.
  CapturedStdout captured;
  out->ok = out->image.initWithImageData(bytes.data(), int(bytes.size()), format);
  out->log = captured.text();
}

// The 4 x 2 picture of the fixtures, premultiplied as the platform decoder
// hands images with alpha: red, green, blue, white / half red, clear, black, grey.
const Rgba kPremultipliedPicture[8] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255},
                                       {128, 0, 0, 128}, {0, 0, 0, 0},     {0, 0, 0, 255},   {128, 128, 128, 255}};

// The interlaced, 16-bit and TIFF variants must end as the same eight pixels. The TIFF is also
// passed as kFmtPng, so its decoding rests on its content and not on that argument.
TEST(ImageDecode, PicturesWithAlphaComePremultiplied) {
  for (const char* name : {"rgba.png", "interlaced.png", "rgba16.png", "rgba.tif"}) {
    Decoded d;
    decodeFile(name, CCImage::kFmtPng, &d);
    ASSERT_TRUE(d.ok) << name << ": " << d.log;
    EXPECT_EQ(d.image.getWidth(), 4) << name;
    EXPECT_EQ(d.image.getHeight(), 2) << name;
    EXPECT_EQ(d.image.getBitsPerComponent(), 8) << name;
    EXPECT_TRUE(d.image.hasAlpha()) << name;
    EXPECT_TRUE(d.image.isPremultipliedAlpha()) << name;
    // Width times height times four bytes a pixel, 32 in all, with no padding between rows.
    EXPECT_EQ(d.image.getDataLen(), 4 * 2 * 4) << name;
    // Index i runs row by row: 5 is column 1, row 1, the clear pixel. A tolerance of 1 leaves room
    // for rounding when colour is multiplied by alpha.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(pixelNear(&d.image, i % 4, i / 4, kPremultipliedPicture[i], 1)) << name;
  }
}

TEST(ImageDecode, OpaquePicturesKeepTheirColoursAndFullAlpha) {
  Decoded d;
  decodeFile("rgb.png", CCImage::kFmtUnKnown, &d);
  ASSERT_TRUE(d.ok) << d.log;
  EXPECT_TRUE(d.image.hasAlpha());  // every image here reports alpha
  EXPECT_FALSE(d.image.isPremultipliedAlpha());
  // Without alpha in the file there is nothing to multiply by, so this pixel is full red where
  // rgba.png gives (128, 0, 0, 128).
  EXPECT_TRUE(pixelNear(&d.image, 0, 1, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(pixelNear(&d.image, 1, 1, {0, 0, 0, 255}, 0));
  EXPECT_TRUE(pixelNear(&d.image, 3, 1, {128, 128, 128, 255}, 0));

  Decoded gray;
  decodeFile("gray.png", CCImage::kFmtUnKnown, &gray);
  ASSERT_TRUE(gray.ok) << gray.log;
  for (int i = 0; i < 8; ++i) {
    // Grey must be spread equally over the three colour channels, with alpha filled in as 255.
    Rgba p = pixelAt(&gray.image, i % 4, i / 4);
    EXPECT_TRUE(p.r == p.g && p.g == p.b && p.a == 255) << i;
  }
  // White and black check that the ends of the grey scale are neither shifted nor inverted.
  EXPECT_TRUE(pixelNear(&gray.image, 3, 0, {255, 255, 255, 255}, 0));
  EXPECT_TRUE(pixelNear(&gray.image, 2, 1, {0, 0, 0, 255}, 0));
}

// 16 x 16 quadrants red, green / blue, white; lossy formats are read at the
// quadrant centres with a tolerance.
TEST(ImageDecode, QuadrantPicturesInEveryFormat) {
  struct Case {
    const char* name;
    int tolerance;
    bool premultiplied;
  };
  // The first element names Case so that the list's type can be deduced; the rest can then be bare
  // braces. Tolerance is 0 where the format is lossless.
  for (auto [name, tolerance, premultiplied] : {Case{"palette.png", 0, false},
                                                {"quad.jpg", 12, false},
                                                {"progressive.jpg", 12, false},
                                                {"cmyk.jpg", 24, false},
                                                {"rgb.tif", 0, false},
                                                {"lossy.webp", 16, false}}) {
    Decoded d;
    decodeFile(name, CCImage::kFmtUnKnown, &d);
    ASSERT_TRUE(d.ok) << name << ": " << d.log;
    EXPECT_EQ(d.image.getWidth(), 16) << name;
    EXPECT_EQ(d.image.getHeight(), 16) << name;
    EXPECT_EQ(d.image.isPremultipliedAlpha(), premultiplied) << name;
    // Quadrants meet between columns 7 and 8, and rows likewise. Samples at 3 and 12 lie four
    // pixels from the neighbouring colour, so bleeding at the edge does not reach them.
    EXPECT_TRUE(pixelNear(&d.image, 3, 3, {255, 0, 0, 255}, tolerance)) << name;
    EXPECT_TRUE(pixelNear(&d.image, 12, 3, {0, 255, 0, 255}, tolerance)) << name;
    EXPECT_TRUE(pixelNear(&d.image, 3, 12, {0, 0, 255, 255}, tolerance)) << name;
    EXPECT_TRUE(pixelNear(&d.image, 12, 12, {255, 255, 255, 255}, tolerance)) << name;
  }
}

// Unlike the PNG path, WebP leaves colour unmultiplied: half-transparent red stays (255, 0, 0,
// 128) instead of becoming (128, 0, 0, 128). Running with kFmtUnKnown as well shows that the data
// is recognised without being named.
TEST(ImageDecode, WebpKeepsStraightAlpha) {
  for (CCImage::EImageFormat format : {CCImage::kFmtWebp, CCImage::kFmtUnKnown}) {
    Decoded d;
    decodeFile("lossless.webp", format, &d);
    ASSERT_TRUE(d.ok) << d.log;
    EXPECT_FALSE(d.image.isPremultipliedAlpha());
    EXPECT_TRUE(pixelNear(&d.image, 0, 1, {255, 0, 0, 128}, 0));
    EXPECT_TRUE(pixelNear(&d.image, 3, 0, {255, 255, 255, 255}, 0));
  }
}

// Data decoded in memory says nothing itself: its caller, which knows the
// file or the call, says the fault it notes in its one line.
TEST(ImageDecode, DamagedDataIsRefusedWithWhyItIsNoImage) {
  for (const char* name :
       {"truncated.png", "badcrc.png", "huge.png", "notanimage.png", "truncated.jpg", "shortscan.jpg", "zeroheight.jpg",
        "truncated.tif", "lyingstrip.tif", "truncated.webp", "garbage.webp"}) {
    Decoded d;
    // WebP names are passed with their own format, so the WebP decoder itself has to refuse them;
    // the others go through recognition by content.
    decodeFile(name, std::strstr(name, ".webp") ? CCImage::kFmtWebp : CCImage::kFmtUnKnown, &d);
    // A refusal must leave the image empty, print nothing and keep a reason that whyNotDecoded
    // returns.
    EXPECT_FALSE(d.ok) << name;
    EXPECT_EQ(d.image.getData(), nullptr) << name;
    EXPECT_EQ(d.image.getWidth(), 0) << name;
    EXPECT_EQ(d.log, "") << name;
    EXPECT_FALSE(d.image.whyNotDecoded().empty()) << name;
  }
}

TEST(ImageDecode, EveryPrefixOfAFileIsRefusedOrDecodedWithoutOverrun) {
  for (const char* name : {"rgba.png", "quad.jpg", "rgba.tif", "lossless.webp"}) {
    Bytes whole = readBytes(imageFixture(name));
    // Lengths start at 1 because an empty buffer is refused by another test, and stop one short of
    // the whole file. Some prefixes may still decode; those must then have pixels.
    for (size_t length = 1; length < whole.size(); ++length) {
      // An exact-size copy lets the sanitizer see any read past the end.
      Bytes prefix(whole.begin(), whole.begin() + long(length));
      CCImage image;
      CapturedStdout quiet;
      if (image.initWithImageData(prefix.data(), int(prefix.size()))) {
        EXPECT_NE(image.getData(), nullptr);
      }
    }
  }
}

// Seeded random damage: flipped bytes and cut tails must give a clean refusal
// or an image, never a read outside the (exact-size) buffer.
TEST(ImageDecode, SeededMutationsAreRefusedOrDecodedSafely) {
  // The seed is fixed and the standard defines this generator's sequence, so a failing round can
  // be repeated. One generator serves the whole list: adding a file or another draw changes the
  // damage done to everything after it.
  std::mt19937 random(20261213);
  for (const char* name : {"rgba.png", "interlaced.png", "palette.png", "quad.jpg", "progressive.jpg", "cmyk.jpg",
                           "rgba.tif", "rgb.tif", "lossless.webp", "lossy.webp"}) {
    Bytes whole = readBytes(imageFixture(name));
    for (int round = 0; round < 150; ++round) {
      Bytes damaged = whole;
      // One to four flips. The XOR value is 1 to 255, never 0, so a flip does change its byte,
      // though a second flip on the same byte can undo it.
      int flips = 1 + int(random() % 4);
      for (int i = 0; i < flips; ++i)
        damaged[random() % damaged.size()] ^= static_cast<unsigned char>(1 + random() % 255);
      // About one round in three also cuts the tail. The new length is between 1 and the full
      // size, so the data never becomes empty.
      if (random() % 3 == 0) damaged.resize(1 + random() % damaged.size());
      CCImage image;
      CapturedStdout quiet;
      bool ok = image.initWithImageData(damaged.data(), int(damaged.size()));
      // Checked both ways: success without pixels fails, and so do pixels left behind after a
      // refusal.
      EXPECT_EQ(ok, image.getData() != nullptr) << name << " round " << round;
    }
  }
}

// PNG bytes decode under the JPEG, PNG, TIFF and unknown arguments alike, whereas kFmtWebp binds
// the call to the WebP decoder and makes it fail.
TEST(ImageDecode, FormatArgumentChoosesOnlyWebpAndRaw) {
  Bytes png = readBytes(imageFixture("rgba.png"));
  for (CCImage::EImageFormat format : {CCImage::kFmtJpg, CCImage::kFmtPng, CCImage::kFmtTiff, CCImage::kFmtUnKnown}) {
    CCImage image;
    EXPECT_TRUE(image.initWithImageData(png.data(), int(png.size()), format)) << format;
  }
  CCImage webp;
  CapturedStdout quiet;
  EXPECT_FALSE(webp.initWithImageData(png.data(), int(png.size()), CCImage::kFmtWebp));

  CCImage none;
  // Null data, a zero length and a negative length are each refused, the last because the length
  // is a signed int.
  EXPECT_FALSE(none.initWithImageData(nullptr, 10));
  EXPECT_FALSE(none.initWithImageData(png.data(), 0));
  EXPECT_FALSE(none.initWithImageData(png.data(), -5));
}

TEST(ImageDecode, RawDataIsCopiedAndKeepsThePremultipliedFlag) {
  unsigned char pixels[2 * 3 * 4];
  // The largest value is 23 * 7 = 161, which fits a byte, so all 24 bytes differ and a swapped
  // channel or row would show.
  for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<unsigned char>(i * 7);
  CCImage image;
  ASSERT_TRUE(image.initWithImageData(pixels, sizeof pixels, CCImage::kFmtRawData, 2, 3, 8));
  EXPECT_EQ(image.getWidth(), 2);
  EXPECT_EQ(image.getHeight(), 3);
  EXPECT_TRUE(image.hasAlpha());
  EXPECT_FALSE(image.isPremultipliedAlpha());
  // The image must own a copy, as the caller's block may go away first.
  ASSERT_NE(image.getData(), pixels);
  EXPECT_EQ(std::memcmp(image.getData(), pixels, sizeof pixels), 0);
  // Column 1, row 2 begins at byte (2 * 2 + 1) * 4 = 20, and 20 * 7 = 140.
  EXPECT_TRUE(pixelNear(&image, 1, 2, {140, 147, 154, 161}, 0));

  CCImage raw;
  // A length of 0 is accepted here, while initWithImageData below refuses 8 bytes for the same 2 x
  // 3 picture.
  EXPECT_TRUE(raw.initWithRawData(pixels, 0, 2, 3, 8, true));
  EXPECT_FALSE(raw.isPremultipliedAlpha());  // the argument is not stored

  CCImage bad;
  CapturedStdout captured;
  EXPECT_FALSE(bad.initWithRawData(pixels, 0, 0, 3, 8));
  EXPECT_NE(bad.whyNotDecoded().find("raw image of 0 x 3 pixels has no pixels"), std::string::npos);
  EXPECT_FALSE(bad.initWithRawData(pixels, 0, 2, 0, 8));
  // A block shorter than the size it claims is refused rather than over-read.
  EXPECT_FALSE(bad.initWithImageData(pixels, 8, CCImage::kFmtRawData, 2, 3, 8));
  // Six pixels of four bytes need 24 bytes, and 8 were given.
  EXPECT_NE(bad.whyNotDecoded().find("too short"), std::string::npos);
  EXPECT_EQ(bad.getData(), nullptr);
  // Its caller, which knows the call, says the fault.
  EXPECT_EQ(captured.text(), "");
}

// Columns run from 1 to the width and rows from 1 to the height, so (4, 2) is the last pixel of
// the 4 x 2 picture and 0 is already outside.
TEST(ImageDecode, ColourLookupCountsFromOneAndAnswersClearOutside) {
  Decoded d;
  decodeFile("rgba.png", CCImage::kFmtPng, &d);
  ASSERT_TRUE(d.ok);
  ccColor4B topLeft = d.image.getColor4B(1, 1);
  EXPECT_EQ(topLeft.r, 255);
  EXPECT_EQ(topLeft.a, 255);
  ccColor4B bottomRight = d.image.getColor4B(4, 2);
  EXPECT_EQ(bottomRight.r, 128);
  ccColor4F half = d.image.getColor4F(1.9f, 2.2f);  // truncated to (1, 2)
  EXPECT_NEAR(half.r, 128 / 255.0f, 1e-6);
  EXPECT_NEAR(half.a, 128 / 255.0f, 1e-6);
  // One step past each edge, then negative, huge and NaN coordinates. Converting a float beyond
  // int's range, or NaN, to int is undefined in C++, so these cannot simply be truncated first and
  // compared afterwards.
  for (auto [x, y] : {std::pair{0.0f, 1.0f},
                      {1.0f, 0.0f},
                      {5.0f, 1.0f},
                      {1.0f, 3.0f},
                      {-3.0f, -3.0f},
                      {1e9f, 1e9f},
                      {1e30f, 1.0f},
                      {1.0f, -1e30f},
                      {std::nanf(""), 1.0f}}) {
    ccColor4B c = d.image.getColor4B(x, y);
    // The channels are unsigned, so a sum of 0 means that all four are 0.
    EXPECT_EQ(c.r + c.g + c.b + c.a, 0) << x << "," << y;
  }
  CCImage empty;
  EXPECT_EQ(empty.getColor4B(1, 1).a, 0);
}

unsigned char* countingReader(const char* path, const char* mode, unsigned long* size);
// Kept at file scope because the reader is handed over as a plain function with no object to count
// in.
int readerCalls = 0;

// Counts the call and passes it on to getFileData, so the bytes are those an ordinary load would
// get.
unsigned char* countingReader(const char* path, const char* mode, unsigned long* size) {
  ++readerCalls;
  return CCFileUtils::sharedFileUtils()->getFileData(path, mode, size);
}

TEST(ImageDecode, FilesAreReadThroughTheResourceReader) {
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  std::vector<std::string> saved = files->getSearchPaths();
  // An empty name gives the fixtures folder with its trailing slash, so bare file names resolve
  // from here on.
  files->addSearchPath(imageFixture("").c_str());

  CCImage plain;
  EXPECT_TRUE(plain.initWithImageFile("rgba.png"));
  EXPECT_EQ(plain.getWidth(), 4);

  readerCalls = 0;
  // Both loading calls must go through the installed reader, once each. It is removed again before
  // the missing files are tried, so those take the default route.
  CCFileUtils::setResourceDataReader(countingReader);
  CCImage viaReader;
  EXPECT_TRUE(viaReader.initWithImageFile("lossless.webp", CCImage::kFmtWebp));
  CCImage threadSafe;
  EXPECT_TRUE(threadSafe.initWithImageFileThreadSafe(imageFixture("quad.jpg").c_str(), CCImage::kFmtJpg));
  CCFileUtils::setResourceDataReader(nullptr);
  EXPECT_EQ(readerCalls, 2);

  // Loading by name does print its fault, unlike decoding from memory, since here the file's name
  // is known.
  CapturedStdout captured;
  CCImage missing;
  EXPECT_FALSE(missing.initWithImageFile("no-such-image.png"));
  EXPECT_FALSE(missing.initWithImageFileThreadSafe("/no/such/image.png"));
  EXPECT_NE(captured.text().find("image \"no-such-image.png\" cannot be read: it is missing"), std::string::npos);
  files->setSearchPaths(saved);
}

TEST(ImageDecode, AMissingImageSaysWhereItsNameWasLookedFor) {
  ScratchFolder root, extra;
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  std::vector<std::string> saved = files->getSearchPaths();
  HostSettings::shared().set("resource.root", root.path(""));
  files->addSearchPath(extra.path("").c_str());

  CapturedStdout captured;
  CCImage missing;
  EXPECT_FALSE(missing.initWithImageFile("res/images/nothing.png"));
  const std::string log = captured.text();
  // The folder comes without a trailing slash unless it is the root, while the message shows one:
  // "/tmp" is expected as "/tmp/", but "/" stays as it is.
  const std::string current = CCFileUtils::currentFolder();
  // The order is part of the check: resource root, then the added search path, then the current
  // folder.
  EXPECT_NE(log.find("image \"res/images/nothing.png\" cannot be read: it is missing (looked for in \"" +
                     root.path("") + "\", \"" + extra.path("") + "\" and the current folder \"" + current +
                     (current == "/" ? "" : "/") + "\")"),
            std::string::npos)
      << log;

  files->setSearchPaths(saved);
  HostSettings::shared().clear();
}

}  // namespace
}  // namespace cocos2d::testing
