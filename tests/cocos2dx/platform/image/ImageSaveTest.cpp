/*
 * Checks what CCImage::saveToFile writes by reading the bytes back, looking at their signature and
 * decoding them again. makePicture supplies a small picture with known colours, and each test
 * writes into its own ScratchFolder. Covered are the choice between PNG and JPEG, the treatment of
 * alpha, the replacing of old files and the reporting of failures.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "ImageTestSupport.h"
#include "cocos2dx/platform/CCImage.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// The first four of the eight signature bytes are enough to tell PNG from JPEG.
const unsigned char kPngSignature[4] = {0x89, 'P', 'N', 'G'};
const unsigned char kJpegSignature[3] = {0xFF, 0xD8, 0xFF};

// The size is compared first, so an empty or short file gives false and is not read past its end.
bool startsWith(const Bytes& bytes, const unsigned char* prefix, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), prefix, length) == 0;
}

// 8 x 8 opaque quadrants red, green / blue, white plus one half-transparent pixel.
void makePicture(CCImage* image) {
  unsigned char pixels[8 * 8 * 4];
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      unsigned char* p = pixels + (y * 8 + x) * 4;
      bool right = x >= 4, bottom = y >= 4;
      // True top left and bottom right, since white needs red as well; false in the green and blue
      // quadrants.
      p[0] = (!right || bottom) && !(bottom && !right) ? 255 : 0;
      p[1] = right ? 255 : 0;
      p[2] = bottom ? 255 : 0;
      p[3] = 255;
      if (bottom && right) p[0] = p[1] = p[2] = 255;
    }
  // Byte 3 is the alpha of pixel (0,0). Its red stays 255, above its alpha of 100, which a
  // properly premultiplied colour could not be.
  pixels[3] = 100;  // top-left pixel
  // A failed ASSERT leaves this helper but not the test that called it, which would go on with an
  // empty picture.
  ASSERT_TRUE(image->initWithRawData(pixels, sizeof pixels, 8, 8, 8));
}

TEST(ImageSave, PngKeepsAlphaOnlyWhenAskedAndReadsBack) {
  ScratchFolder folder;
  CCImage picture;
  makePicture(&picture);

  std::string withAlpha = folder.path("alpha.png");
  ASSERT_TRUE(picture.saveToFile(withAlpha.c_str(), false));
  Bytes bytes = readBytes(withAlpha);
  ASSERT_TRUE(startsWith(bytes, kPngSignature, 4));
  // Signature (8), chunk length (4), chunk type (4), width (4), height (4) and bit depth (1) come
  // first, so the colour type is byte 25.
  EXPECT_EQ(bytes[25], 6) << "colour type RGBA";
  CCImage back;
  ASSERT_TRUE(back.initWithImageData(bytes.data(), int(bytes.size())));
  // The block counts as premultiplied: red above its alpha is stored as full red.
  EXPECT_TRUE(pixelNear(&back, 0, 0, {100, 0, 0, 100}, 1));
  EXPECT_TRUE(pixelNear(&back, 5, 1, {0, 255, 0, 255}, 0));

  std::string opaque = folder.path("opaque.png");
  // Without the second argument alpha is dropped: the pixel with alpha 100 comes back as opaque
  // full red.
  ASSERT_TRUE(picture.saveToFile(opaque.c_str()));
  bytes = readBytes(opaque);
  EXPECT_EQ(bytes[25], 2) << "colour type RGB";
  CCImage rgb;
  ASSERT_TRUE(rgb.initWithImageData(bytes.data(), int(bytes.size())));
  EXPECT_TRUE(pixelNear(&rgb, 0, 0, {255, 0, 0, 255}, 0));
  EXPECT_TRUE(pixelNear(&rgb, 2, 6, {0, 0, 255, 255}, 0));
  EXPECT_TRUE(pixelNear(&rgb, 7, 7, {255, 255, 255, 255}, 0));
}

// Decoding multiplies colour by alpha, so saving has to divide it out again. Otherwise half red
// would go from 128 to about 64 after one round.
TEST(ImageSave, DecodedPicturesWithAlphaRoundTripUnchanged) {
  ScratchFolder folder;
  Bytes original = readBytes(imageFixture("rgba.png"));
  CCImage first;
  ASSERT_TRUE(first.initWithImageData(original.data(), int(original.size())));
  ASSERT_TRUE(first.isPremultipliedAlpha());
  std::string path = folder.path("again.png");
  // Each round saves the picture decoded in the round before, so errors add up over three rounds;
  // the result is then compared with the first picture.
  CCImage* current = &first;
  CCImage copies[3];
  for (CCImage& copy : copies) {
    ASSERT_TRUE(current->saveToFile(path.c_str(), false));
    Bytes saved = readBytes(path);
    ASSERT_TRUE(copy.initWithImageData(saved.data(), int(saved.size())));
    current = &copy;
  }
  // Had the file stored premultiplied colour, half-transparent red would darken
  // by half on every round.
  for (int i = 0; i < 8; ++i) {
    Rgba want = pixelAt(&first, i % 4, i / 4);
    EXPECT_TRUE(pixelNear(current, i % 4, i / 4, want, 1)) << i;
  }
}

TEST(ImageSave, NameDecidesPngOrJpeg) {
  ScratchFolder folder;
  CCImage picture;
  makePicture(&picture);
  struct Case {
    const char* name;
    bool png;
  };
  // The match is case-sensitive and not tied to the end of the name: "shot.png.bak" is a PNG,
  // while "shot.PNG" and a name without an extension become JPEG.
  for (auto [name, png] :
       {Case{"shot.png", true}, {"shot.png.bak", true}, {"shot.PNG", false}, {"shot.jpg", false}, {"shot", false}}) {
    std::string path = folder.path(name);
    ASSERT_TRUE(picture.saveToFile(path.c_str(), false)) << name;
    Bytes bytes = readBytes(path);
    EXPECT_EQ(startsWith(bytes, kPngSignature, 4), png) << name;
    EXPECT_EQ(startsWith(bytes, kJpegSignature, 3), !png) << name;
    if (!png) {
      CCImage back;
      ASSERT_TRUE(back.initWithImageData(bytes.data(), int(bytes.size())));
      EXPECT_TRUE(pixelNear(&back, 1, 6, {0, 0, 255, 255}, 8)) << name;
    }
  }
}

TEST(ImageSave, ReplacesAnOldFileWholeAndLeavesNoTemporaryBehind) {
  ScratchFolder folder;
  // The old file is longer than the new one, so a tail left over from it would show in the size.
  std::string path = folder.write("shot.png", bytesOf(std::string(5000, 'x')));
  CCImage picture;
  makePicture(&picture);
  ASSERT_TRUE(picture.saveToFile(path.c_str()));
  Bytes bytes = readBytes(path);
  EXPECT_TRUE(startsWith(bytes, kPngSignature, 4));
  EXPECT_LT(bytes.size(), 5000u);
  int entries = 0;
  for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder.path(""))) ++entries;
  // A single entry means that no helper file stays beside the picture.
  EXPECT_EQ(entries, 1);
}

TEST(ImageSave, FailuresAreReportedNotClaimedAsSuccess) {
  ScratchFolder folder;
  CapturedStdout captured;
  CCImage empty;
  EXPECT_FALSE(empty.saveToFile(folder.path("empty.png").c_str()));
  CCImage picture;
  makePicture(&picture);
  // The parent folder does not exist, so the file cannot be created there.
  EXPECT_FALSE(picture.saveToFile(folder.path("missing-folder/shot.png").c_str()));
  EXPECT_FALSE(picture.saveToFile(nullptr));
  std::string log = captured.text();
  EXPECT_NE(log.find("no pixels"), std::string::npos) << log;
  EXPECT_NE(log.find("cannot write image"), std::string::npos) << log;
  // An empty image must not even leave an empty file.
  EXPECT_FALSE(std::filesystem::exists(folder.path("empty.png")));
}

}  // namespace
}  // namespace cocos2d::testing
