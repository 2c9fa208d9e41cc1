/*
 * Writes particle property lists into a scratch folder, loads them as quad particle systems, and
 * checks the fields, textures and log lines that result. The tests build a list from PlistEntry
 * rows, write it with writeList and hand the path to create, or hand a parsed dictionary to
 * initWithDictionary. Images come either from files beside the list or from base64 data inside it,
 * and the shared texture cache links one load to the next. Many log lines are given once per file,
 * so tests that look for such a line use a fresh file name for each case, while tests of the
 * silence load one path twice or more.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ParticleFixture.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/particles/CCParticleBatchNode.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/particles/ccFirePngData.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// Adds list writing and a small valid list to the shared particle fixture. The scratch folder
// scratch_ comes from the base class, and the paths that the log lines are compared with are built
// from it.
class ParticleLoad : public ParticleTest {
 protected:
  // HostSettings is one object for the whole process, so the inflate limit that a single test sets
  // would still hold for the tests after it. Removing it here, and not at the end of that test,
  // also covers a test that stops early on a failed ASSERT.
  void TearDown() override {
    HostSettings::shared().remove("inflate.max.bytes");
    ParticleTest::TearDown();
  }

  // Writes the entries as a property list and returns the path to load it by. The parent folder is
  // made first, so a name such as "fx/a.plist" works without any other preparation. Writing the
  // same name again replaces the list, which is how some loops reuse one file.
  std::string writeList(const std::string& name, const std::vector<PlistEntry>& entries) {
    std::filesystem::create_directories(std::filesystem::path(scratch_.path(name)).parent_path());
    return scratch_.write(name, bytesOf(plistXml(entries)));
  }

  // Gives the two keys that a list needs to hold particles that live: 10 particles with a life of
  // 2 seconds, so the emission rate is 10 / 2 = 5 a second. It names no texture and no blend
  // factors, so a test that counts log lines has to add those itself or expect the lines about
  // them.
  static std::vector<PlistEntry> minimal(std::vector<PlistEntry> more = {}) {
    std::vector<PlistEntry> entries = {{"maxParticles", "integer", "10"}, {"particleLifespan", "real", "2"}};
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
  }

  // Copies the built-in PNG into a byte vector, so that tests can write it as a file or deflate it
  // into a list.
  static Bytes firePng() { return Bytes(kFirePngData, kFirePngData + kFirePngDataLength); }
};

TEST_F(ParticleLoad, EveryKeyReachesItsField) {
  // Related keys get different values here: a start differs from its end and a value from its
  // variance. A loader that mixed up such a pair would then show a wrong number instead of passing
  // by chance.
  const std::string path = writeList("all.plist", {{"maxParticles", "integer", "42"},
                                                   {"angle", "real", "30"},
                                                   {"angleVariance", "real", "5"},
                                                   {"duration", "real", "-1"},
                                                   {"blendFuncSource", "integer", "770"},
                                                   {"blendFuncDestination", "integer", "1"},
                                                   {"startColorRed", "real", "0.1"},
                                                   {"startColorGreen", "real", "0.2"},
                                                   {"startColorBlue", "real", "0.3"},
                                                   {"startColorAlpha", "real", "0.4"},
                                                   {"startColorVarianceRed", "real", "0.01"},
                                                   {"startColorVarianceGreen", "real", "0.02"},
                                                   {"startColorVarianceBlue", "real", "0.03"},
                                                   {"startColorVarianceAlpha", "real", "0.04"},
                                                   {"finishColorRed", "real", "0.5"},
                                                   {"finishColorGreen", "real", "0.6"},
                                                   {"finishColorBlue", "real", "0.7"},
                                                   {"finishColorAlpha", "real", "0.8"},
                                                   {"finishColorVarianceRed", "real", "0.05"},
                                                   {"finishColorVarianceGreen", "real", "0.06"},
                                                   {"finishColorVarianceBlue", "real", "0.07"},
                                                   {"finishColorVarianceAlpha", "real", "0.08"},
                                                   {"startParticleSize", "real", "11"},
                                                   {"startParticleSizeVariance", "real", "2"},
                                                   {"finishParticleSize", "real", "-1"},
                                                   {"finishParticleSizeVariance", "real", "3"},
                                                   {"sourcePositionx", "real", "100"},
                                                   {"sourcePositiony", "real", "200"},
                                                   {"sourcePositionVariancex", "real", "7"},
                                                   {"sourcePositionVariancey", "real", "8"},
                                                   {"rotationStart", "real", "15"},
                                                   {"rotationStartVariance", "real", "1"},
                                                   {"rotationEnd", "real", "45"},
                                                   {"rotationEndVariance", "real", "2"},
                                                   {"emitterType", "integer", "0"},
                                                   {"gravityx", "real", "3"},
                                                   {"gravityy", "real", "-9"},
                                                   {"speed", "real", "60"},
                                                   {"speedVariance", "real", "6"},
                                                   {"radialAcceleration", "real", "12"},
                                                   {"radialAccelVariance", "real", "1.5"},
                                                   {"tangentialAcceleration", "real", "-4"},
                                                   {"tangentialAccelVariance", "real", "0.5"},
                                                   {"rotationIsDir", "true", ""},
                                                   {"particleLifespan", "real", "3"},
                                                   {"particleLifespanVariance", "real", "0.25"},
                                                   // Radius keys are not read in gravity mode.
                                                   {"maxRadius", "real", "99"}});
  // create returns null when a load fails, so the pointer is asserted before the fields are read.
  CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->getTotalParticles(), 42u);
  EXPECT_FLOAT_EQ(system->getAngle(), 30);
  EXPECT_FLOAT_EQ(system->getAngleVar(), 5);
  // A duration of -1 is the library's mark for a system that emits without end, and it has to come
  // through unchanged.
  EXPECT_FLOAT_EQ(system->getDuration(), -1);
  EXPECT_EQ(system->getBlendFunc().src, 770u);
  EXPECT_EQ(system->getBlendFunc().dst, 1u);
  // The pair 770 and 1 is GL_SRC_ALPHA and GL_ONE, which is what counts as additive blending.
  EXPECT_TRUE(system->isBlendAdditive());
  // Two channels of each colour are compared, chosen so that red, green, blue and alpha each come
  // up at least once among the four colours.
  const ccColor4F start = system->getStartColor(), startVar = system->getStartColorVar();
  const ccColor4F end = system->getEndColor(), endVar = system->getEndColorVar();
  EXPECT_FLOAT_EQ(start.r, 0.1f);
  EXPECT_FLOAT_EQ(start.a, 0.4f);
  EXPECT_FLOAT_EQ(startVar.g, 0.02f);
  EXPECT_FLOAT_EQ(startVar.a, 0.04f);
  EXPECT_FLOAT_EQ(end.b, 0.7f);
  EXPECT_FLOAT_EQ(end.a, 0.8f);
  EXPECT_FLOAT_EQ(endVar.r, 0.05f);
  EXPECT_FLOAT_EQ(endVar.a, 0.08f);
  EXPECT_FLOAT_EQ(system->getStartSize(), 11);
  EXPECT_FLOAT_EQ(system->getStartSizeVar(), 2);
  // The end size of -1 is also a mark and not a length: in this library it means that the particle
  // keeps its start size. The loader must store it as it stands and not clamp it to 0.
  EXPECT_FLOAT_EQ(system->getEndSize(), -1);
  EXPECT_FLOAT_EQ(system->getEndSizeVar(), 3);
  // The lower-case x and y keys place the node, not the emission origin.
  EXPECT_FLOAT_EQ(system->getPosition().x, 100);
  EXPECT_FLOAT_EQ(system->getPosition().y, 200);
  // The list gives 100 for x, so a 0 here shows that the value went to the node's position alone
  // and was not applied a second time as an offset of the emitter.
  EXPECT_FLOAT_EQ(system->getSourcePosition().x, 0);
  EXPECT_FLOAT_EQ(system->getPosVar().x, 7);
  EXPECT_FLOAT_EQ(system->getPosVar().y, 8);
  EXPECT_FLOAT_EQ(system->getStartSpin(), 15);
  EXPECT_FLOAT_EQ(system->getStartSpinVar(), 1);
  EXPECT_FLOAT_EQ(system->getEndSpin(), 45);
  EXPECT_FLOAT_EQ(system->getEndSpinVar(), 2);
  EXPECT_EQ(system->getEmitterMode(), kCCParticleModeGravity);
  EXPECT_FLOAT_EQ(system->getGravity().x, 3);
  EXPECT_FLOAT_EQ(system->getGravity().y, -9);
  EXPECT_FLOAT_EQ(system->getSpeed(), 60);
  EXPECT_FLOAT_EQ(system->getSpeedVar(), 6);
  EXPECT_FLOAT_EQ(system->getRadialAccel(), 12);
  EXPECT_FLOAT_EQ(system->getRadialAccelVar(), 1.5f);
  EXPECT_FLOAT_EQ(system->getTangentialAccel(), -4);
  EXPECT_FLOAT_EQ(system->getTangentialAccelVar(), 0.5f);
  EXPECT_TRUE(system->getRotationIsDir());
  // The list does give a "maxRadius" of 99. The field still holds 0 because "emitterType" 0
  // selects gravity mode.
  EXPECT_FLOAT_EQ(system->getStartRadius(), 0);
  EXPECT_FLOAT_EQ(system->getLife(), 3);
  EXPECT_FLOAT_EQ(system->getLifeVar(), 0.25f);
  // No key gives the rate. It is derived as "maxParticles" / "particleLifespan", here 42 / 3 = 14
  // particles a second, which keeps the pool about full when particles live their mean life.
  EXPECT_FLOAT_EQ(system->getEmissionRate(), 14);
  EXPECT_EQ(system->getTexture(), nullptr);
  // The system remembers the path it was loaded from, exactly as it was passed in.
  EXPECT_EQ(system->getPlistFile(), path);
}

TEST_F(ParticleLoad, RadiusModeTakesMaxRadiusAsStartAndMinRadiusAsEnd) {
  // The names turn round on the way in: "maxRadius" is where a particle starts and "minRadius" is
  // where it ends. The list also holds a "speed", a gravity mode key, to show that it is passed
  // over.
  const std::string path = writeList("radius.plist", minimal({{"emitterType", "integer", "1"},
                                                              {"maxRadius", "real", "80"},
                                                              {"maxRadiusVariance", "real", "4"},
                                                              {"minRadius", "real", "10"},
                                                              {"rotatePerSecond", "real", "90"},
                                                              {"rotatePerSecondVariance", "real", "9"},
                                                              {"speed", "real", "77"}}));
  CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->getEmitterMode(), kCCParticleModeRadius);
  EXPECT_FLOAT_EQ(system->getStartRadius(), 80);
  EXPECT_FLOAT_EQ(system->getStartRadiusVar(), 4);
  EXPECT_FLOAT_EQ(system->getEndRadius(), 10);
  // The list gives no variance for the inner radius, so the end variance stays at 0 and does not
  // pick up the 4 given for "maxRadiusVariance".
  EXPECT_FLOAT_EQ(system->getEndRadiusVar(), 0);
  EXPECT_FLOAT_EQ(system->getRotatePerSecond(), 90);
  EXPECT_FLOAT_EQ(system->getRotatePerSecondVar(), 9);
  // The 77 in the list is ignored, as speed belongs to gravity mode.
  EXPECT_FLOAT_EQ(system->getSpeed(), 0);
}

// Types 0 and 1 are the two known modes, so 2 is the first value past them. The load is refused
// with a line that names the key, and does not fall back to a default mode.
TEST_F(ParticleLoad, UnknownEmitterTypeFails) {
  CapturedStdout log;
  const std::string path = writeList("bad.plist", minimal({{"emitterType", "integer", "2"}}));
  EXPECT_EQ(CCParticleSystemQuad::create(path.c_str()), nullptr);
  EXPECT_NE(log.text().find("emitterType"), std::string::npos);
}

TEST_F(ParticleLoad, RotationIsDirReadsAsAFlag) {
  // One way of writing the flag: the plist element type, its text, and what the loader should make
  // of the two together.
  struct Case {
    const char* type;
    const char* text;
    bool expected;
  };
  // The element types "true" and "false" carry their value in the tag and have no text. Among the
  // strings, "false", "0" and the empty one count as off, while "true", "1" and "yes" count as on.
  // Merely having the key is therefore not enough to switch the flag on.
  for (auto [type, text, expected] : {Case{"string", "false", false},
                                      {"string", "0", false},
                                      {"string", "", false},
                                      {"false", "", false},
                                      {"string", "true", true},
                                      {"string", "1", true},
                                      {"string", "yes", true},
                                      {"true", "", true},
                                      {"integer", "1", true}}) {
    // The same file is rewritten for each case, so the results can differ only if create reads the
    // list from disk each time.
    const std::string path = writeList("flag.plist", minimal({{"rotationIsDir", type, text}}));
    CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
    ASSERT_NE(system, nullptr) << type << " " << text;
    EXPECT_EQ(system->getRotationIsDir(), expected) << type << " " << text;
  }
}

TEST_F(ParticleLoad, ParticleCountsOutsideTheBoundAreRefused) {
  // The bound is 262144, so 262145 is the smallest count refused from above. The others test
  // conversions: -1 would become 4294967295 if it were cast to an unsigned 32-bit value,
  // -2147483648 is the lowest 32-bit integer, and 1000000000000 does not fit in 32 bits at all.
  for (const char* count : {"-1", "-2147483648", "4294967295", "1000000000000", "262145"}) {
    // The capture lives for one pass of the loop, so a line printed for one count cannot satisfy
    // the check for the next.
    CapturedStdout log;
    const std::string path = writeList("count.plist", {{"maxParticles", "integer", count}});
    EXPECT_EQ(CCParticleSystemQuad::create(path.c_str()), nullptr) << count;
    EXPECT_NE(log.text().find("maxParticles"), std::string::npos) << count;
  }
  CapturedStdout log;
  // The direct constructor path keeps the same bound as the list does. The argument is the largest
  // 32-bit value, so a size computed from it could overflow if the count were not checked before
  // the buffers are made.
  EXPECT_EQ(CCParticleSystemQuad::createWithTotalParticles(0xffffffffu), nullptr);
  EXPECT_NE(log.text().find("particles"), std::string::npos);
  // The bound itself is allowed. Only a count above it is refused.
  CCParticleSystemQuad* largest = CCParticleSystemQuad::createWithTotalParticles(CCParticleSystem::kMaxParticles);
  ASSERT_NE(largest, nullptr);
  // Growing past the bound leaves the system at the count it had. The call does not clamp or
  // shrink, and the system stays usable.
  largest->setTotalParticles(CCParticleSystem::kMaxParticles + 1);
  EXPECT_EQ(largest->getTotalParticles(), CCParticleSystem::kMaxParticles);
}

// A value that is no number is read as the number it begins with, or as 0,
// with one line a file naming each such value as the file writes it; a
// number written as a text is a number.
TEST_F(ParticleLoad, ValuesThatAreNotNumbersAreNamedOncePerFile) {
  // The line has a singular and a plural form, and a list with one bad value must use the
  // singular. Both forms end in "with, or as 0: ", the piece that the loop below counts, so one
  // search serves for either.
  const std::string one = "a value that is not a number, and is read as the number it begins with, or as 0: ";
  const std::string several = "values that are not numbers, and are read as the numbers they begin with, or as 0: ";
  struct Case {
    const char* name;
    std::vector<PlistEntry> entries;
    std::string line;  // after the list's name; empty for none
    int mode;
  };
  // Where several values are named, they come in alphabetical order of their keys and not in file
  // order: "comma.plist" writes speed, angle, gravityx and expects angle, gravityx, speed. In
  // "texts.plist" the text " 1 ", with spaces round it, and "-2.5e1", which is -25, are whole
  // numbers and so give no line.
  const Case cases[] = {
      {"radius.plist", minimal({{"emitterType", "string", "radius"}}), one + "\"emitterType\" is \"radius\", read as 0",
       kCCParticleModeGravity},
      {"far.plist", minimal({{"emitterType", "integer", "1"}, {"maxRadius", "string", "far"}}),
       one + "\"maxRadius\" is \"far\", read as 0", kCCParticleModeRadius},
      // The parser reads a <real> of "0,8" as 0; the line quotes the file.
      {"comma.plist", minimal({{"speed", "real", "0,8"}, {"angle", "string", "12 degrees"}, {"gravityx", "dict", ""}}),
       several + "\"angle\" is \"12 degrees\", read as 12; \"gravityx\" is a dictionary, read as 0; \"speed\" is "
                 "\"0,8\", read as 0",
       kCCParticleModeGravity},
      {"texts.plist", minimal({{"emitterType", "string", " 1 "}, {"maxRadius", "string", "-2.5e1"}}), "",
       kCCParticleModeRadius},
      // Keys of the other emitter type are not read.
      {"unread.plist", minimal({{"maxRadius", "string", "far"}}), "", kCCParticleModeGravity},
  };
  for (const Case& c : cases) {
    const std::string path = writeList(c.name, c.entries);
    // The list is loaded twice without being changed. The first load must print the line and the
    // second must be silent, yet both must give the same emitter mode.
    for (int time = 0; time < 2; ++time) {
      CapturedStdout log;
      CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
      ASSERT_NE(system, nullptr) << c.name;
      EXPECT_EQ(system->getEmitterMode(), c.mode) << c.name;
      // True just for the first load of a list that has something to say; an empty line in the
      // table means silence on both loads.
      const bool said = !c.line.empty() && time == 0;
      EXPECT_EQ(occurrences(log.text(), "with, or as 0: "), said ? 1 : 0)
          << c.name << " read " << time + 1 << " times\n"
          << log.text();
      if (said) {
        // The whole line is compared, from the quoted path to the closing note, so the wording,
        // the order of the values and the line break are all fixed here.
        EXPECT_NE(log.text().find("Cocos2d: Particle list " + cocos2d::ccQuoted(path) + ": " + c.line +
                                  " (said once per file)\n"),
                  std::string::npos)
            << log.text();
      }
    }
  }
  // The cases above check only what is said about a value. This one checks that the number at its
  // beginning really reaches the field: "12 degrees" gives 12.
  const std::string path = writeList("angle.plist", minimal({{"angle", "string", "12 degrees"}}));
  CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
  ASSERT_NE(system, nullptr);
  EXPECT_FLOAT_EQ(system->getAngle(), 12);
}

// The lines that quote a value quote it as the file writes it.
TEST_F(ParticleLoad, LinesQuoteValuesAsTheFileWritesThem) {
  // The entries of one list and the pieces of text that loading it must print, in the order they
  // must appear.
  struct Case {
    std::vector<PlistEntry> entries;
    std::vector<std::string> lines;
  };
  const std::string life = "its \"particleLifespan\" is \"0,8\": every particle dies in the frame it is born";
  int lists = 0;
  // The first count, 3e5, is 300000 and so lies above 262144, but the line has to show "3e5" and
  // not the converted number. The second reads as 0 and the line quotes "0,8". The third expects
  // two lines, first the one about the unreadable number and then the one about what it does to
  // the particles.
  for (const Case& c : {Case{{{"maxParticles", "real", "3e5"}}, {"\"maxParticles\" \"3e5\" is outside 0 to 262144"}},
                        {{{"maxParticles", "integer", "0,8"}, {"particleLifespan", "real", "1"}},
                         {"its \"maxParticles\" is \"0,8\": it holds no particles"}},
                        {{{"maxParticles", "integer", "10"}, {"particleLifespan", "real", "0,8"}},
                         {"\"particleLifespan\" is \"0,8\", read as 0 (said once per file)", life}}}) {
    CapturedStdout log;
    // The counter gives each case a file name of its own, so a line already said for one list
    // cannot be held back for the next. The returned system is not looked at, since the text alone
    // matters here.
    CCParticleSystemQuad::create(writeList("quoted" + std::to_string(++lists) + ".plist", c.entries).c_str());
    size_t from = 0;
    for (const std::string& line : c.lines) {
      // Each search starts where the last piece was found, which makes the order count. After a
      // miss the position stays where it was, so one lost line does not make the later ones fail
      // too.
      const size_t at = log.text().find(line, from);
      EXPECT_NE(at, std::string::npos) << line << " in\n" << log.text();
      from = at == std::string::npos ? from : at;
    }
  }
}

TEST_F(ParticleLoad, MissingLifespanMakesTheRateInfinite) {
  // With no "particleLifespan" the life reads as 0 and the rate becomes 5 / 0, which is infinity
  // in floating point. The list must still load, and the update below must come to an end in spite
  // of that rate.
  const std::string path = writeList("nolife.plist", {{"maxParticles", "integer", "5"}});
  CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
  ASSERT_NE(system, nullptr);
  EXPECT_TRUE(std::isinf(system->getEmissionRate()));
  // Every update fills the pool; each particle dies in that same update.
  system->update(1.0f / 60);
  EXPECT_EQ(system->getParticleCount(), 0u);
}

TEST_F(ParticleLoad, UnreadableListFailsWithALogLine) {
  CapturedStdout log;
  // Nothing was written under this name, so the file cannot be opened.
  EXPECT_EQ(CCParticleSystemQuad::create(scratch_.path("none.plist").c_str()), nullptr);
  // This file can be opened but stops after a key, with no value and no closing tags, so it is the
  // parser that has to give up.
  scratch_.write("broken.plist", bytesOf("<plist><dict><key>maxParticles</key>"));
  EXPECT_EQ(CCParticleSystemQuad::create(scratch_.path("broken.plist").c_str()), nullptr);
  EXPECT_NE(log.text().find("none.plist"), std::string::npos);
}

TEST_F(ParticleLoad, EmbeddedImagesInflateFromGzipAndZlib) {
  // These are zlib's window sizes: 15 writes a zlib header, and 15 + 16 = 31 writes a gzip header.
  // Lists in either form have to load without saying which one they use.
  for (int windowBits : {31, 15}) {
    // The image is 4 by 2 and not square, so a width and height that were swapped would show.
    const std::string data = base64(deflated(solidPng(4, 2, 0, 255, 0, 255), windowBits));
    const std::string path = writeList(
        "embedded.plist", minimal({{"textureFileName", "string", "green.png"}, {"textureImageData", "string", data}}));
    CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
    ASSERT_NE(system, nullptr) << windowBits;
    ASSERT_NE(system->getTexture(), nullptr) << windowBits;
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4u);
    EXPECT_EQ(system->getTexture()->getPixelsHigh(), 2u);
    // The texture is cached under the name "green.png", which both passes use. Without this the
    // second pass would find the first one's texture and never try to inflate the zlib form.
    CCTextureCache::sharedTextureCache()->removeAllTextures();
  }
}

TEST_F(ParticleLoad, BadEmbeddedImagesFailTheLoad) {
  // The description also serves as the file name, so each one must be different and valid as part
  // of a path.
  struct Case {
    const char* what;
    std::string data;
  };
  const Bytes png = solidPng(2, 2, 1, 2, 3, 255);
  const Bytes gzip = deflated(png, 31);
  // Each case breaks a different step. Base64 works in groups of four, so the fifth character is
  // left with six bits, less than one byte. The second is a PNG that was never deflated. The third
  // inflates well but gives text. The fourth loses its last 20 bytes, among them the 8-byte gzip
  // trailer with its checksum and length.
  for (const Case& c : {Case{"single leftover character", "QUJDR"},
                        {"not compressed", base64(png)},
                        {"not an image", base64(deflated(bytesOf("plain text, not pixels"), 15))},
                        {"cut stream", base64(Bytes(gzip.begin(), gzip.end() - 20))}}) {
    CapturedStdout log;
    // A list's line is said once per file: each case is a list of its own.
    const std::string path =
        writeList(std::string(c.what) + ".plist", minimal({{"textureImageData", "string", c.data}}));
    // Broken image data refuses the whole list, unlike a texture file that cannot be found, with
    // which the system still loads.
    EXPECT_EQ(CCParticleSystemQuad::create(path.c_str()), nullptr) << c.what;
    EXPECT_FALSE(log.text().empty()) << c.what;
  }
}

TEST_F(ParticleLoad, EmbeddedImagesObeyTheInflateLimit) {
  // The limit counts bytes after inflating. It is set before the load and taken away again in
  // TearDown.
  HostSettings::shared().set("inflate.max.bytes", "4096");
  // A valid image followed by 8 KiB of zeros: the stream inflates past the limit.
  Bytes big = solidPng(4, 4, 9, 9, 9, 255);
  // Zeros compress to almost nothing, so the stream in the list is small while its content is over
  // 8192 bytes, at least twice the limit of 4096. A check on the compressed size would let it
  // pass.
  big.resize(big.size() + 8192, 0);
  CapturedStdout log;
  const std::string path =
      writeList("bomb.plist", minimal({{"textureImageData", "string", base64(deflated(big, 31))}}));
  EXPECT_EQ(CCParticleSystemQuad::create(path.c_str()), nullptr);
  // The message has to name the limit, so that the failure can be told from a damaged stream or an
  // image that does not decode.
  EXPECT_NE(log.text().find("size limit"), std::string::npos);
}

TEST_F(ParticleLoad, UnnamedEmbeddedImagesDoNotShareOneTexture) {
  // The two images differ in size as well as colour, so the width alone tells which one a system
  // was given.
  const std::string red = base64(deflated(solidPng(2, 2, 255, 0, 0, 255), 31));
  const std::string blue = base64(deflated(solidPng(4, 4, 0, 0, 255, 255), 31));
  CCParticleSystemQuad* first =
      CCParticleSystemQuad::create(writeList("a.plist", minimal({{"textureImageData", "string", red}})).c_str());
  CCParticleSystemQuad* second =
      CCParticleSystemQuad::create(writeList("b.plist", minimal({{"textureImageData", "string", blue}})).c_str());
  // This list has another name but the same image data as the first, so a shared texture shows
  // that the data decides and not the file it came in.
  CCParticleSystemQuad* third =
      CCParticleSystemQuad::create(writeList("c.plist", minimal({{"textureImageData", "string", red}})).c_str());
  ASSERT_TRUE(first && second && third);
  ASSERT_TRUE(first->getTexture() && second->getTexture());
  EXPECT_NE(first->getTexture(), second->getTexture());
  EXPECT_EQ(second->getTexture()->getPixelsWide(), 4u);
  // The same image is decoded once.
  EXPECT_EQ(first->getTexture(), third->getTexture());
}

TEST_F(ParticleLoad, ANamedEmbeddedImageIsCachedUnderItsName) {
  const std::string data = base64(deflated(solidPng(2, 2, 255, 0, 0, 255), 15));
  CCParticleSystemQuad* first = CCParticleSystemQuad::create(
      writeList("a.plist", minimal({{"textureFileName", "string", "spark.png"}, {"textureImageData", "string", data}}))
          .c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->getTexture(), nullptr);
  // The key is the list's folder joined with the name. No file of that name is ever written, so
  // the texture can only have come from the embedded data.
  EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(scratch_.path("spark.png").c_str()),
            first->getTexture());
  // A later list naming the same file needs no image data at all.
  CCParticleSystemQuad* second =
      CCParticleSystemQuad::create(writeList("b.plist", minimal({{"textureFileName", "string", "spark.png"}})).c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getTexture(), first->getTexture());
}

TEST_F(ParticleLoad, TextureFileNamesResolveAgainstTheListsFolder) {
  // Two images share the name, one in the scratch folder and one in "fx". The width of 2 marks the
  // one beside the list.
  scratch_.write("fire.png", firePng());
  std::filesystem::create_directories(scratch_.path("fx"));
  scratch_.write("fx/fire.png", solidPng(2, 2, 0, 0, 255, 255));
  // The folder "sub" does not exist. It is dropped from the name and the list's own folder takes
  // its place, so "sub/fire.png" in "fx/a.plist" becomes "fx/fire.png".
  const std::vector<PlistEntry> entries = minimal({{"textureFileName", "string", "sub/fire.png"}});

  CCParticleSystemQuad* inFolder = CCParticleSystemQuad::create(writeList("fx/a.plist", entries).c_str());
  ASSERT_NE(inFolder, nullptr);
  ASSERT_NE(inFolder->getTexture(), nullptr);
  EXPECT_EQ(inFolder->getTexture()->getPixelsWide(), 2u);  // fx/fire.png

  // Loaded by a bare name, or through the one-argument form, the name's own
  // folder is dropped: the embedded image is then cached under "fire.png".
  CCDictionary* dictionary = CCDictionary::createWithContentsOfFileThreadSafe(
      writeList("b.plist", minimal({{"textureFileName", "string", "sub/fire.png"},
                                    {"textureImageData", "string", base64(deflated(firePng(), 31))}}))
          .c_str());
  ASSERT_NE(dictionary, nullptr);
  auto* bare = new CCParticleSystemQuad();
  // The one-argument form is given no folder, so there is nothing to put before the bare file
  // name.
  EXPECT_TRUE(bare->initWithDictionary(dictionary));
  ASSERT_NE(bare->getTexture(), nullptr);
  EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("fire.png"), bare->getTexture());
  EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey("sub/fire.png"), nullptr);
  // Both objects are owned by this test and not by a pool: one was made with new, and the
  // thread-safe dictionary call hands its result over to the caller. Each is therefore released by
  // hand.
  bare->release();
  dictionary->release();
}

TEST_F(ParticleLoad, AMissingTextureFileWithoutImageDataStillLoads) {
  CapturedStdout log;
  // The file name leads nowhere and there is no "textureImageData" to fall back on. The load still
  // succeeds and leaves the texture null, so callers of create must not take a system for one that
  // can draw. The capture keeps the log line out of the test output.
  CCParticleSystemQuad* system =
      CCParticleSystemQuad::create(writeList("a.plist", minimal({{"textureFileName", "string", "gone.png"}})).c_str());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->getTexture(), nullptr);
}

TEST_F(ParticleLoad, ABatchedSystemIgnoresTheTextureKeys) {
  // The system starts with 4 particles and joins the batch before the list is read. The list asks
  // for 10, which is just what the batch was created to hold.
  CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(4);
  CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(whiteTexture(), 10);
  ASSERT_NE(batch, nullptr);
  batch->addChild(system);
  // The image really exists where the list looks for it, so a null texture below means that the
  // key was passed over and not that the file was missing.
  scratch_.write("fire.png", firePng());
  CCDictionary* dictionary = CCDictionary::createWithContentsOfFileThreadSafe(
      writeList("a.plist", minimal({{"textureFileName", "string", "fire.png"}})).c_str());
  ASSERT_NE(dictionary, nullptr);
  // This form takes the folder as a prefix that is put straight before the file name, which is why
  // the slash is added.
  EXPECT_TRUE(system->initWithDictionary(dictionary, (scratch_.path("") + "/").c_str()));
  EXPECT_EQ(system->getTexture(), nullptr);
  // The run in the atlas follows the list's count.
  EXPECT_EQ(system->getTotalParticles(), 10u);
  // The atlas held 4 quads for this child before. Reading the list has to resize the child's run
  // as well as its own count, or the quads of the children that follow would no longer sit at
  // their indices.
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 10u);
  dictionary->release();
}

TEST_F(ParticleLoad, BlendRules) {
  CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(1);
  // No texture: nothing to derive.
  system->setBlendAdditive(false);
  EXPECT_EQ(system->getBlendFunc().src, unsigned(GL_ONE));
  EXPECT_EQ(system->getBlendFunc().dst, unsigned(GL_ONE_MINUS_SRC_ALPHA));

  // A texture without premultiplied alpha turns the default into straight alpha.
  CCTexture2D* plain = whiteTexture();
  ASSERT_FALSE(plain->hasPremultipliedAlpha());
  system->setTexture(plain);
  EXPECT_EQ(system->getBlendFunc().src, unsigned(GL_SRC_ALPHA));
  EXPECT_EQ(system->getBlendFunc().dst, unsigned(GL_ONE_MINUS_SRC_ALPHA));
  // The flag goes with the factors: when GL_SRC_ALPHA already scales the colour by its alpha,
  // scaling it in the vertex colours too would darken the particle twice.
  EXPECT_FALSE(system->getOpacityModifyRGB());

  system->setBlendAdditive(true);
  EXPECT_TRUE(system->isBlendAdditive());
  // Leaving additive mode does not go back to the GL_ONE default. The factors are worked out again
  // from the texture, which gives GL_SRC_ALPHA.
  system->setBlendAdditive(false);
  EXPECT_EQ(system->getBlendFunc().src, unsigned(GL_SRC_ALPHA));
  EXPECT_FALSE(system->isBlendAdditive());

  // An equal value re-derives nothing.
  system->setOpacityModifyRGB(true);
  system->setBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
  EXPECT_TRUE(system->getOpacityModifyRGB());
  system->setBlendFunc({GL_ONE, GL_ONE});
  EXPECT_FALSE(system->getOpacityModifyRGB());
  EXPECT_EQ(system->getBlendFunc().dst, unsigned(GL_ONE));
}

// A list that loads but cannot draw says why, once for each cause and file;
// one that draws says nothing.
TEST_F(ParticleLoad, ListsThatDrawNothingSaySoOncePerFile) {
  // The cases that name this texture find it, so they have no texture line and their counts cover
  // just the cause under test.
  scratch_.write("spark.png", firePng());
  const PlistEntry texture{"textureFileName", "string", "spark.png"};
  struct Case {
    const char* what;
    std::vector<PlistEntry> entries;
    // Two loads are made for each case, so a count of 1 proves both that the line was printed and
    // that the second load kept quiet.
    int lines;                       // lines about the list, each said once for two loads
    std::vector<std::string> parts;  // what they say, in order
  };
  // The rate in a line can be checked by hand: 5 / 0 is inf and 5 / -1 is -5. A life of 0 with a
  // variance of 1 still gives some particles a life above 0, so that line does not say that
  // nothing is drawn. In the last case both the count and the life are 0, yet only the count and
  // the texture get a line. The path built inside the table must match the file name made from
  // that case's description.
  const std::vector<Case> cases = {
      {"drawing", minimal({texture}), 0, {}},
      {"no count", {{"particleLifespan", "real", "2"}, texture}, 1, {"\"maxParticles\" is missing, which reads as 0"}},
      {"count 0", {{"maxParticles", "integer", "0"}, texture}, 1, {"\"maxParticles\" is \"0\": it holds no particles"}},
      {"no life",
       {{"maxParticles", "integer", "5"}, texture},
       1,
       {"will draw nothing: its \"particleLifespan\" is missing, which reads as 0: every particle dies in the frame it "
        "is born, and the emission rate, \"maxParticles\" / \"particleLifespan\", is inf"}},
      {"negative life",
       {{"maxParticles", "integer", "5"}, {"particleLifespan", "real", "-1"}, texture},
       1,
       {"\"particleLifespan\" is \"-1\": every particle dies", "is -5 (said once per file)"}},
      {"life from the variance",
       {{"maxParticles", "integer", "5"}, {"particleLifespanVariance", "real", "1"}, texture},
       1,
       {ccQuoted(scratch_.path("life from the variance.plist")) +
            ": its \"particleLifespan\" is missing, which reads as 0: the emission rate",
        "are drawn"}},
      {"no texture", minimal(), 1, {"it has no texture: \"textureFileName\" is missing and there is no"}},
      {"texture not found",
       minimal({{"textureFileName", "string", "sub/gone.png"}}),
       1,
       {"\"textureFileName\" \"sub/gone.png\" is looked for as " + ccQuoted(scratch_.path("gone.png"))}},
      {"count and texture",
       {{"maxParticles", "integer", "0"}, {"particleLifespan", "real", "0"}},
       2,
       {"\"maxParticles\" is \"0\"", "it has no texture"}},
  };
  for (const Case& c : cases) {
    // As particle editors write it: a list without it is said of on its own.
    std::vector<PlistEntry> entries = c.entries;
    entries.push_back({"blendFuncSource", "integer", "770"});
    const std::string path = writeList(std::string(c.what) + ".plist", entries);
    CapturedStdout log;
    // Drawing nothing is not a failure: both loads must give a system.
    ASSERT_NE(CCParticleSystemQuad::create(path.c_str()), nullptr) << c.what;
    ASSERT_NE(CCParticleSystemQuad::create(path.c_str()), nullptr) << c.what;
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, "Particle list " + cocos2d::ccQuoted(path)), c.lines) << c.what << "\n" << text;
    size_t at = 0;
    for (const std::string& part : c.parts) {
      // The pieces are searched for from the place of the last one, so they must appear in order.
      at = text.find(part, at);
      EXPECT_NE(at, std::string::npos) << c.what << ": " << part << "\n" << text;
      // After a miss the position is the end marker, and no later search could succeed from there.
      // Stopping reports the one piece that is missing and not the rest of them too.
      if (at == std::string::npos) break;
    }
  }
}

// A list without "blendFuncSource" reads it as GL_ZERO: the line says what
// that does with the destination factor the list gives, once per file.
TEST_F(ParticleLoad, AListWithoutBlendSourceSaysWhatItReadsAsOncePerFile) {
  scratch_.write("spark.png", firePng());
  struct Case {
    const char* what;
    std::vector<PlistEntry> more;
    // The part of the line that depends on the destination factor; null means that the list gives
    // a source and must not be told anything about it.
    const char* says;
  };
  const PlistEntry texture{"textureFileName", "string", "spark.png"};
  // With a source factor of GL_ZERO the result is the background times the destination factor. For
  // 771, GL_ONE_MINUS_SRC_ALPHA, a particle of opacity 0.5 leaves half of the background. For 1
  // the background stays as it was. For a missing destination, read as 0, the result is black.
  const std::vector<Case> cases = {
      {"over",
       {texture, {"blendFuncDestination", "integer", "771"}},
       "with \"blendFuncDestination\" \"771\", only darken what is under them by their opacity"},
      {"added",
       {texture, {"blendFuncDestination", "integer", "1"}},
       "with \"blendFuncDestination\" \"1\", leave what is under them as it was: they show nothing"},
      {"neither", {texture}, "with \"blendFuncDestination\" missing, which reads as 0, paint their squares black"},
      {"given", {texture, {"blendFuncSource", "integer", "770"}, {"blendFuncDestination", "integer", "1"}}, nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = writeList(std::string(c.what) + ".plist", minimal(c.more));
    CapturedStdout log;
    ASSERT_NE(CCParticleSystemQuad::create(path.c_str()), nullptr) << c.what;
    // The second load prints nothing more, but its factors are checked below, since keeping quiet
    // must not change what is read.
    CCParticleSystemQuad* again = CCParticleSystemQuad::create(path.c_str());
    ASSERT_NE(again, nullptr) << c.what;
    const std::string text = log.text();
    if (c.says == nullptr) {
      EXPECT_EQ(text.find("blendFuncSource"), std::string::npos) << text;
      // There is no line to compare in this case, and the string built below would need the text
      // that is null here.
      continue;
    }
    // A missing key is read as 0 and does not leave the system's default source factor in place.
    EXPECT_EQ(again->getBlendFunc().src, unsigned(GL_ZERO)) << c.what;
    const std::string line = "Particle list " + cocos2d::ccQuoted(path) +
                             ": its \"blendFuncSource\" is missing, which reads as 0 (GL_ZERO), so its particles "
                             "add none of their own colour and, " +
                             c.says + "; 770 (GL_SRC_ALPHA) or 1 (GL_ONE) shows them (said once per file)";
    EXPECT_EQ(occurrences(text, line), 1) << c.what << "\n" << text;
  }
}

// A list whose image is missing says so once however often it is made, and
// finds the image once it is there.
TEST_F(ParticleLoad, AMissingImageIsSaidOncePerFileAndFoundWhenItComes) {
  const std::string path = writeList(
      "burst.plist", minimal({{"textureFileName", "string", "spark.png"}, {"blendFuncSource", "integer", "770"}}));
  CapturedStdout log;
  // Games make the same effect again and again, and a log line for each one would bury the rest.
  // Three loads have to give one line about the image and one about the list.
  for (int burst = 0; burst < 3; ++burst) {
    CCParticleSystemQuad* system = CCParticleSystemQuad::create(path.c_str());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTexture(), nullptr);
  }
  // The text is taken before the image is written, so the load that succeeds adds nothing to the
  // counts.
  const std::string text = log.text();
  EXPECT_EQ(occurrences(text, "image " + cocos2d::ccQuoted(scratch_.path("spark.png")) + " cannot be read"), 1) << text;
  EXPECT_EQ(occurrences(text, "it has no texture"), 1) << text;

  scratch_.write("spark.png", firePng());
  // The missing image was not remembered as missing: with the same path and the same process, the
  // file is looked for again as soon as a list asks for it.
  CCParticleSystemQuad* found = CCParticleSystemQuad::create(path.c_str());
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found->getTexture(), nullptr);
}

// A batched system draws with its batch node's texture: no texture line.
TEST_F(ParticleLoad, ABatchedListWithoutTextureSaysNothingOfIt) {
  CCParticleSystemQuad* system = CCParticleSystemQuad::createWithTotalParticles(4);
  CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(whiteTexture(), 10);
  ASSERT_NE(batch, nullptr);
  batch->addChild(system);
  CapturedStdout log;
  // The list has neither a texture nor a "blendFuncSource". For a system on its own each of them
  // gives a line that begins with "Particle list", so this one search shows that a batched system
  // is spared both.
  EXPECT_TRUE(system->initWithFile(writeList("batched.plist", minimal()).c_str()));
  EXPECT_EQ(log.text().find("Particle list"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
