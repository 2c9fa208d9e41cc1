/*
 * Loads PVR texture files of both header versions, plain and gz- or ccz-wrapped, and checks what
 * reaches GL. Whole files go through CCTexture2D::initWithPVRFile, after which the texture is
 * drawn over the headless view and its pixels compared with known colours. Tests of level tables
 * and damaged bytes work on CCTexturePVR directly: they parse a buffer, upload the levels where
 * the parse succeeded, then release the object. The premultiplied alpha switch, the GPU facts and
 * the search paths are shared state, so a test that changes one has to put it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TextureFixture.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/textures/CCTexturePVR.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

using Pixel = HeadlessGL::Pixel;

class PVRTest : public TextureTest {
 protected:
  void TearDown() override {
    // The switch is static: left on, it would mark the textures of later tests as premultiplied
    // too.
    CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
    TextureTest::TearDown();
  }

  // GL facts of the real context with extensions added or taken away.
  static void pretendExtensions(const std::string& extensions) {
    // The given string becomes the whole extension list, so an empty one reports no extension at
    // all. The size limit still comes from the live context. Callers end with gatherGPUInfo, which
    // reads the real facts again.
    CCConfiguration::GPUInfo info;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    info.maxTextureSize = maxSize;
    info.extensions = extensions;
    CCConfiguration::sharedConfiguration()->applyGPUInfo(info);
  }
};

TEST_F(PVRTest, UncompressedVersion2FilesUploadAndReadBack) {
  struct Case {
    const char* name;
    CCTexture2DPixelFormat format;
    Pixel texels[4];  // top-left, top-right, bottom-left, bottom-right
  };
  // The bottom-right texel shows what narrower formats do to an alpha of 128: four bits keep 128 /
  // 16 = 8, which GL widens to 8 x 17 = 136. Formats without alpha read back 255. A8 reads back as
  // black with its own alpha, I8 as grey with full alpha and AI88 as grey with its own alpha.
  const Case cases[] = {
      {"rgba8888.v2.pvr",
       kCCTexture2DPixelFormat_RGBA8888,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}}},
      {"rgba4444.v2.pvr",
       kCCTexture2DPixelFormat_RGBA4444,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 136}}},
      {"rgba5551.v2.pvr",
       kCCTexture2DPixelFormat_RGB5A1,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 0}}},
      {"rgb565.v2.pvr",
       kCCTexture2DPixelFormat_RGB565,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
      {"rgb888.v2.pvr",
       kCCTexture2DPixelFormat_RGB888,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}},
      {"a8.v2.pvr", kCCTexture2DPixelFormat_A8, {{0, 0, 0, 255}, {0, 0, 0, 128}, {0, 0, 0, 64}, {0, 0, 0, 0}}},
      {"i8.v2.pvr",
       kCCTexture2DPixelFormat_I8,
       {{255, 255, 255, 255}, {128, 128, 128, 255}, {64, 64, 64, 255}, {0, 0, 0, 255}}},
      {"ai88.v2.pvr",
       kCCTexture2DPixelFormat_AI88,
       {{255, 255, 255, 255}, {128, 128, 128, 64}, {64, 64, 64, 128}, {0, 0, 0, 255}}},
      {"metadata.v3.pvr",
       kCCTexture2DPixelFormat_RGBA8888,
       {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}}},
  };
  for (const Case& c : cases) {
    CCTexture2D texture;
    // A failed load ends the test here, because the checks below need a GL name to work on.
    ASSERT_TRUE(texture.initWithPVRFile(fixture(c.name).c_str())) << c.name;
    EXPECT_EQ(texture.getPixelFormat(), c.format) << c.name;
    EXPECT_EQ(texture.getPixelsWide(), 2u);
    EXPECT_EQ(texture.getPixelsHigh(), 2u);
    EXPECT_FLOAT_EQ(texture.getMaxS(), 1);
    EXPECT_FLOAT_EQ(texture.getContentSizeInPixels().width, 2);
    EXPECT_FALSE(texture.hasMipmaps());
    EXPECT_FALSE(texture.hasPremultipliedAlpha());
    // The filter is read from whichever texture is bound, so this one is bound first. It has to be
    // read before drawWhole, which sets the alias filter and would hide the one the load chose.
    ccGLCacheBindTexture2D(texture.getName());
    EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR) << c.name;
    drawWhole(&texture);
    // The index runs in reading order: i = 2 gives column 0 and row 1, the bottom-left texel,
    // looked up at view pixel (4, 3).
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(pixelIs(texel(i % 2, i / 2, 2, 2), c.texels[i], 2)) << c.name << " " << i;
  }
}

TEST_F(PVRTest, MipmappedVersion3FileUploadsEveryLevel) {
  auto* pvr = new CCTexturePVR();
  ASSERT_TRUE(pvr->loadFile(fixture("mipmaps.v3.pvr").c_str()));
  // A 4 x 4 image halves to 2 x 2 and then 1 x 1, hence three levels.
  EXPECT_EQ(pvr->getNumberOfMipmaps(), 3u);
  // The 2 x 2 and 1 x 1 levels are counted as 2 x 2 blocks.
  EXPECT_EQ(pvr->getMipmapLength(0), 64u);
  // At four bytes a pixel the 4 x 4 level takes 64 bytes and the 2 x 2 level 16. The 1 x 1 level
  // also counts 16, though its single pixel fills 4.
  EXPECT_EQ(pvr->getMipmapLength(1), 16u);
  EXPECT_EQ(pvr->getMipmapLength(2), 16u);
  // An index equal to the level count answers 0.
  EXPECT_EQ(pvr->getMipmapLength(3), 0u);
  // The name is copied out before the release, after which the object may no longer be touched.
  GLuint name = pvr->getName();
  pvr->release();
  EXPECT_FALSE(glIsTexture(name)) << "a PVR object that keeps its name deletes it";

  // Set before the load, because the texture takes the switch's value while loading.
  CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
  CCTexture2D texture;
  ASSERT_TRUE(texture.initWithPVRFile(fixture("mipmaps.v3.pvr").c_str()));
  EXPECT_TRUE(texture.hasMipmaps());
  EXPECT_TRUE(texture.hasPremultipliedAlpha());
  EXPECT_TRUE(glIsTexture(texture.getName())) << "the texture took the name over";
  ccGLCacheBindTexture2D(texture.getName());
  EXPECT_EQ(boundTextureParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);

  // Drawn at 16 x 16 the 4 x 4 level (red) is magnified; drawn into a 1 x 1
  // rectangle the smallest level (blue) is chosen.
  glClear(GL_COLOR_BUFFER_BIT);
  // Drawn by hand and not through drawWhole, which would first replace the mipmap filter that was
  // just checked.
  ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
  texture.drawInRect(CCRect(-1, -1, 2, 2));
  EXPECT_TRUE(pixelIs(gl_->pixel(8, 8), {255, 0, 0, 255}));
  glClear(GL_COLOR_BUFFER_BIT);
  // The view spans 2 clip units over 16 pixels, so a side of 2 / 16 = 0.125 covers exactly the
  // bottom-left pixel. Four texels then fall on one pixel along each axis, and log2(4) = 2 picks
  // level 2, the 1 x 1 one.
  texture.drawInRect(CCRect(-1, -1, 2.0f / kSize, 2.0f / kSize));
  EXPECT_TRUE(pixelIs(gl_->pixel(0, 0), {0, 0, 255, 255}));
}

TEST_F(PVRTest, WrappedFilesAreInflatedByName) {
  // The upper-case name checks that the ending is matched whatever its case. Red fills the sampled
  // top-left quarter of both pictures, so one check serves the 4 x 4 and the 2 x 2 image.
  for (const char* name : {"mipmaps.v3.pvr.gz", "mipmaps.v3.pvr.ccz", "MIPMAPS.V3.PVR.CCZ", "rgba8888.v2.pvr.gz"}) {
    CCTexture2D texture;
    EXPECT_TRUE(texture.initWithPVRFile(fixture(name).c_str())) << name;
    drawWhole(&texture);
    EXPECT_EQ(texel(0, 0, 2, 2)[0], 255) << name;
  }
  // Through the search paths, like the texture cache's relative names.
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  // The search paths belong to a shared object, so they are saved here and put back after the
  // load; otherwise later tests would also find files in the fixture folder.
  std::vector<std::string> saved = files->getSearchPaths();
  files->addSearchPath(fixture("").c_str());
  CCTexture2D relative;
  EXPECT_TRUE(relative.initWithPVRFile("mipmaps.v3.pvr.ccz"));
  files->setSearchPaths(saved);
}

// The folders above a file say nothing of how it is stored: a game's own
// folder may well be called "my.cczgame".
TEST_F(PVRTest, OnlyTheFilesOwnNameSaysItIsWrapped) {
  struct Case {
    const char* folder;
    const char* name;
  };
  ScratchFolder scratch;
  // The first three rows put plain files under folders that look wrapped, where inflating them
  // would fail. The next two put a wrapped file under a folder that hints at the other wrapping,
  // so taking the kind from the folder would pick the wrong one.
  for (auto [folder, name] : {Case{"my.cczgame", "mipmaps.v3.pvr"},
                              {"old.gz", "rgba8888.v2.pvr"},
                              {"A.CCZ.GZ", "mipmaps.v3.pvr"},
                              {"my.cczgame", "mipmaps.v3.pvr.gz"},
                              {"old.gz", "mipmaps.v3.pvr.ccz"},
                              {"plain", "MIPMAPS.V3.PVR.CCZ"}}) {
    std::filesystem::create_directories(scratch.path(folder));
    const std::string path = scratch.write(std::string(folder) + "/" + name, readBytes(fixture(name)));
    CCTexture2D texture;
    EXPECT_TRUE(texture.initWithPVRFile(path.c_str())) << folder << "/" << name;
    drawWhole(&texture);
    EXPECT_EQ(texel(0, 0, 2, 2)[0], 255) << folder << "/" << name;
  }
}

TEST_F(PVRTest, PvrtcLoadsOnlyWhenTheGLReportsIt) {
  // Read before the extensions are replaced below, so it tells what the real GL can do. The later
  // branches depend on that, not on the pretended list.
  bool reported = CCConfiguration::sharedConfiguration()->supportsPVRTC();
  {
    CCTexture2D texture;
    CapturedStdout captured;
    // The load must succeed exactly when PVRTC is reported, so the test holds on either kind of
    // GL.
    EXPECT_EQ(texture.initWithPVRFile(fixture("pvrtc4.v2.pvr").c_str()), reported);
    if (!reported) {
      EXPECT_NE(captured.text().find("its pixel type 0x19 is not supported here"), std::string::npos);
    }
  }
  // With PVRTC reported, the level table follows the data length, not the
  // header's count: 512, 128 and then 32 bytes for every level from 8 x 8 down.
  pretendExtensions("GL_IMG_texture_compression_pvrtc");
  // The header is parsed straight from memory, without an upload, so the level table can be
  // checked even where the GL cannot take the data.
  Bytes bytes = readBytes(fixture("pvrtc4.v2.pvr"));
  auto* pvr = new CCTexturePVR();
  ASSERT_TRUE(pvr->parseHeaderV2(bytes.data(), unsigned(bytes.size())));
  EXPECT_EQ(pvr->getFormat(), kCCTexture2DPixelFormat_PVRTC4);
  ASSERT_EQ(pvr->getNumberOfMipmaps(), 6u);
  // At 4 bits a pixel 32 x 32 pixels take 512 bytes and 16 x 16 take 128. From 8 x 8 on the length
  // stays at the 32 byte minimum, which gives six levels down to 1 x 1.
  const unsigned expected[] = {512, 128, 32, 32, 32, 32};
  for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(pvr->getMipmapLength(i), expected[i]) << i;
  pvr->release();

  Bytes v3 = readBytes(fixture("pvrtc4.v3.pvr"));
  auto* pvr3 = new CCTexturePVR();
  EXPECT_TRUE(pvr3->parseHeaderV3(v3.data(), unsigned(v3.size())));
  EXPECT_EQ(pvr3->getFormat(), kCCTexture2DPixelFormat_PVRTC4);
  pvr3->release();

  if (!reported) {
    // The GL itself refuses the compressed data: a failed load, not a crash.
    CCTexture2D texture;
    // The extension is still only pretended here, so the parser lets the file through and the
    // refusal has to come from the upload.
    CapturedStdout captured;
    EXPECT_FALSE(texture.initWithPVRFile(fixture("pvrtc4.v2.pvr").c_str()));
    EXPECT_NE(captured.text().find("GL refused level 0"), std::string::npos);
  }
  CCConfiguration::sharedConfiguration()->gatherGPUInfo();
}

TEST_F(PVRTest, BadFilesAreRefusedWithALogLine) {
  struct Case {
    const char* name;
    const char* log;
  };
  // Each row pairs a damaged or unsupported file with the part of the log line that names the
  // reason, so a refusal for some other reason fails the test.
  for (auto [name, log] : {Case{"lyinglength.v2.pvr", "its data ends inside level 0"},
                           {"shortlevels.v3.pvr", "its data ends inside level 1"},
                           {"metadatapastend.v3.pvr", "its data ends inside level 0"},
                           {"toomanylevels.v3.pvr", "it describes 17 levels"},
                           {"toomanylevels.v2.pvr", "more than 16 levels"},
                           {"zerowidth.v3.pvr", "level of 0 x 4 pixels"},
                           {"unknownformat.v3.pvr", "its pixel format 0x0000000000001234 is not supported"},
                           {"unknownformat.v2.pvr", "its pixel type 0x42 is not supported"},
                           {"bgra8888.v2.pvr", "BGRA8888 data"},
                           {"nolevels.v3.pvr", "holds no image data"},
                           {"notapvr.pvr", "is not a PVR file"},
                           {"truncated.pvr.ccz", "refused: its data is damaged"},
                           {"missing.pvr", "cannot be read: it is missing"}}) {
    // A GL that reports BGRA8888 may take this file, so the refusal is expected only without that
    // support.
    if (std::string(name) == "bgra8888.v2.pvr" && CCConfiguration::sharedConfiguration()->supportsBGRA8888()) continue;
    CCTexture2D texture;
    CapturedStdout captured;
    EXPECT_FALSE(texture.initWithPVRFile(fixture(name).c_str())) << name;
    // A refused load must leave no GL name behind, even when it fails after the file was read.
    EXPECT_EQ(texture.getName(), 0u) << name;
    std::string text = captured.text();
    EXPECT_NE(text.find(log), std::string::npos) << name << " logged: " << text;
  }
}

TEST_F(PVRTest, NonPowerOfTwoVersion2NeedsTheGLsSupport) {
  pretendExtensions("");  // no NPOT reported
  bool npot = CCConfiguration::sharedConfiguration()->supportsNPOT();
  Bytes bytes = readBytes(fixture("rgb888.v2.pvr"));
  // Widen the 2 x 2 header to 3 x 2: only a GL with NPOT support takes it.
  bytes[8] = 3;
  auto* pvr = new CCTexturePVR();
  CapturedStdout captured;
  EXPECT_EQ(pvr->parseHeaderV2(bytes.data(), unsigned(bytes.size())), false);
  // The reason is checked only where NPOT is not reported; the refusal itself is expected either
  // way.
  if (!npot) {
    EXPECT_NE(captured.text().find("non-power-of-two"), std::string::npos);
  }
  pvr->release();
  CCConfiguration::sharedConfiguration()->gatherGPUInfo();
}

// Every prefix of a good file must be refused or read without any read past
// its end (the sanitizer checks each exact-size copy).
TEST_F(PVRTest, EveryPrefixIsSafe) {
  for (const char* name : {"mipmaps.v3.pvr", "rgba8888.v2.pvr", "metadata.v3.pvr"}) {
    Bytes whole = readBytes(fixture(name));
    // Both ends are included: the empty buffer and the whole file.
    for (size_t length = 0; length <= whole.size(); ++length) {
      Bytes prefix(whole.begin(), whole.begin() + long(length));
      auto* pvr = new CCTexturePVR();
      CapturedStdout quiet;
      // Version 3 is tried only after version 2 has refused the same bytes.
      bool parsed =
          pvr->parseHeaderV2(prefix.data(), unsigned(length)) || pvr->parseHeaderV3(prefix.data(), unsigned(length));
      if (parsed) {
        // A prefix that parses must also upload, since the parse has to prove that the levels it
        // lists lie within the buffer.
        EXPECT_TRUE(pvr->uploadLevels()) << name << " " << length;
      }
      pvr->release();
    }
  }
}

// Seeded random damage to headers and data: every file is refused or uploaded
// without GL reading past the buffer.
TEST_F(PVRTest, SeededMutationsAreRefusedOrUploadedSafely) {
  // The fixed seed gives the same 4 x 200 damaged files on every run, so a failure can be
  // repeated.
  std::mt19937 random(1213);
  for (const char* name : {"mipmaps.v3.pvr", "rgba8888.v2.pvr", "metadata.v3.pvr", "rgb565.v2.pvr"}) {
    Bytes whole = readBytes(fixture(name));
    for (int round = 0; round < 200; ++round) {
      Bytes damaged = whole;
      // Mostly the header, where the sizes and counts live.
      int flips = 1 + int(random() % 3);
      for (int i = 0; i < flips; ++i) {
        // Half of the picks fall in the first 52 bytes, the others anywhere in the file.
        size_t at = random() % 2 ? random() % 52 : random() % damaged.size();
        // A quarter of the writes force 0xFF, which makes very large sizes and counts more likely.
        damaged[at] = static_cast<unsigned char>(random() % 4 == 0 ? 0xFF : random() % 256);
      }
      // One file in four is also cut short. The remainder is below the current size, so this can
      // shrink the buffer, even to nothing, but not grow it.
      if (random() % 4 == 0) damaged.resize(random() % damaged.size());
      auto* pvr = new CCTexturePVR();
      CapturedStdout quiet;
      bool parsed = pvr->parseHeaderV2(damaged.data(), unsigned(damaged.size())) ||
                    pvr->parseHeaderV3(damaged.data(), unsigned(damaged.size()));
      // The result is not checked, because either outcome is allowed for damaged data. What counts
      // is that no read leaves the buffer and that no GL error is left pending at the end.
      if (parsed) pvr->uploadLevels();
      pvr->release();
    }
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace cocos2d::testing
