/*
 * Checks the shared configuration as a store of named settings that is filled from several
 * sources. Construction puts in the engine's own values, setObject adds or replaces single ones,
 * GPU facts arrive from a filled struct or a live GL context, and a plist file can add more. The
 * typed getters then read the same store and fall back to the caller's default. The fixture
 * replaces the singleton around each test, because settings would otherwise leak from one test
 * into the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccVersion.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// Counts calls of the reload hook. The hook takes no arguments, so the count has to live outside
// it, and SetUp sets it back to zero.
int reloads = 0;
void countReload() { ++reloads; }

class Configuration : public ::testing::Test {
 protected:
  // The purge comes before the singleton is fetched, so config_ points to a newly built object
  // that holds just the construction settings. The pool pushed first collects the autoreleased
  // values the tests create.
  void SetUp() override {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    CCConfiguration::purgeSharedConfiguration();
    config_ = CCConfiguration::sharedConfiguration();
    reloads = 0;
    CCConfiguration::setDefaultsReloader(countReload);
  }
  void TearDown() override {
    // The hook is process-wide state, so it is taken out again before other tests can load a file
    // and trigger it.
    CCConfiguration::setDefaultsReloader(nullptr);
    CCConfiguration::purgeSharedConfiguration();
    CCFileUtils::purgeFileUtils();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  // Writes a config file and gives back its path. The format argument is the whole value element,
  // so the caller chooses its type as well as its number; data is the complete key and value
  // placed after the metadata.
  std::string configFile(const std::string& format, const std::string& data) {
    return folder_.write("config.plist",
                         bytesOf("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict>"
                                 "<key>format</key>" +
                                 format + "</dict>" + data + "</dict></plist>"));
  }

  ScratchFolder folder_;
  CCConfiguration* config_ = nullptr;
};

TEST_F(Configuration, ConstructionStoresTheEngineSettings) {
  EXPECT_STREQ(config_->getCString("cocos2d.x.version"), ccEngineVersion());
  EXPECT_STREQ(config_->getCString("cocos2d.x.version"), "Varnowe 2.2.6");
  // The key exists and holds text, so the default of 5 is not used: the text is converted, and a
  // failed conversion gives 0.
  EXPECT_EQ(config_->getNumber("cocos2d.x.version", 5), 0.0) << "atof of text starting with a letter";
  // Each default is the opposite of the expected value, so a missing key could not pass.
  EXPECT_FALSE(config_->getBool("cocos2d.x.compiled_with_profiler", true));
  EXPECT_TRUE(config_->getBool("cocos2d.x.compiled_with_gl_state_cache", false));
  EXPECT_EQ(config_->getMaxModelviewStackDepth(), 0);
  EXPECT_FALSE(config_->checkForGLExtension("")) << "no extension string before the GL facts";
  EXPECT_EQ(config_, CCConfiguration::sharedConfiguration());
}

TEST_F(Configuration, TypedGettersAnswerTheirKindsOrTheDefault) {
  config_->setObject("s.num", CCString::create("12.5"));
  config_->setObject("s.false", CCString::create("false"));
  config_->setObject("s.word", CCString::create("yes"));
  config_->setObject("int", CCInteger::create(7));
  config_->setObject("double", CCDouble::create(0.25));
  config_->setObject("float", CCFloat::create(1.5f));
  config_->setObject("bool", CCBool::create(true));
  config_->setObject("null", nullptr);
  // A string answers all three getters: "yes" counts as true and converts to 0, not to the default
  // -1. Integers and doubles answer getNumber alone, a boolean answers getBool alone, and a float
  // answers none of them. A null value behaves like a missing key.
  struct Case {
    const char* key;
    const char* text;
    bool flag;
    double number;
  };
  // Defaults: text "def", flag false, number -1.
  for (const Case& c : std::vector<Case>{
           {"s.num", "12.5", true, 12.5},
           {"s.false", "false", false, 0},
           {"s.word", "yes", true, 0},
           {"int", "def", false, 7},
           {"double", "def", false, 0.25},
           {"float", "def", false, -1},
           {"bool", "def", true, -1},
           {"missing", "def", false, -1},
           {"null", "def", false, -1},
       }) {
    EXPECT_STREQ(config_->getCString(c.key, "def"), c.text) << c.key;
    EXPECT_EQ(config_->getBool(c.key, false), c.flag) << c.key;
    EXPECT_EQ(config_->getNumber(c.key, -1), c.number) << c.key;
  }
  EXPECT_TRUE(config_->getBool("missing", true));
  EXPECT_EQ(config_->getObject("missing"), nullptr);
  CCObject* replacement = CCString::create("2");
  // setObject overwrites, even with a value of another kind; loading a file, tested further down,
  // does not.
  config_->setObject("int", replacement);
  EXPECT_EQ(config_->getObject("int"), replacement);
}

TEST_F(Configuration, AppliedGPUFactsSetFlagsAndSettings) {
  CCConfiguration::GPUInfo info;
  info.vendor = "Vendor";
  info.renderer = "Renderer";
  info.version = "OpenGL ES 2.0";
  // The flags come from searching this text. PVRTC is left out so that one flag stays false, while
  // NPOT support is reported although no extension here mentions it.
  info.extensions = "GL_OES_vertex_array_object GL_EXT_discard_framebuffer GL_IMG_texture_format_BGRA888";
  info.maxTextureSize = 4096;
  info.maxTextureUnits = 16;
  info.maxSamplesAllowed = 4;
  config_->applyGPUInfo(info);

  EXPECT_EQ(config_->getMaxTextureSize(), 4096);
  EXPECT_EQ(config_->getMaxTextureUnits(), 16);
  EXPECT_TRUE(config_->supportsNPOT());
  EXPECT_FALSE(config_->supportsPVRTC());
  EXPECT_TRUE(config_->supportsBGRA8888());
  EXPECT_TRUE(config_->supportsDiscardFramebuffer());
  EXPECT_TRUE(config_->supportsShareableVAO());
  // A part of an extension name is enough, since the check is a substring search.
  EXPECT_TRUE(config_->checkForGLExtension("discard_frame"));
  EXPECT_FALSE(config_->checkForGLExtension("GL_IMG_texture_compression_pvrtc"));

  // The same facts are also stored as settings, so code that knows just the key names can read
  // them.
  EXPECT_EQ(config_->getNumber("gl.max_texture_size"), 4096.0);
  EXPECT_EQ(config_->getNumber("gl.max_samples_allowed"), 4.0);
  EXPECT_STREQ(config_->getCString("gl.renderer"), "Renderer");
  struct Flag {
    const char* key;
    bool value;
  };
  for (const Flag& f : std::vector<Flag>{{"gl.supports_NPOT", true},
                                         {"gl.supports_PVRTC", false},
                                         {"gl.supports_BGRA8888", true},
                                         {"gl.supports_discard_framebuffer", true},
                                         {"gl.supports_vertex_array_object", true}})
    EXPECT_EQ(config_->getBool(f.key, !f.value), f.value) << f.key;
}

TEST_F(Configuration, GatheringFromARealContextStoresItsFacts) {
  // The context has to exist before gatherGPUInfo, which queries whichever context is current.
  HeadlessGL gl(16, 16);
  ASSERT_TRUE(gl.ok());
  config_->gatherGPUInfo();
  GLint maxTexture = 0;
  // The expected limit is asked from the driver itself, because it differs between machines.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  EXPECT_EQ(config_->getMaxTextureSize(), maxTexture);
  EXPECT_GT(config_->getMaxTextureUnits(), 0);
  EXPECT_STREQ(config_->getCString("gl.vendor"), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
  EXPECT_TRUE(config_->getBool("gl.supports_NPOT"));
  // GL keeps an error flag until it is read, so one check at the end covers the queries above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no query raised a GL error";
}

TEST_F(Configuration, ConfigFileAddsNewSettingsAndKeepsExistingOnes) {
  // Set before the load, so the "slow" in the file meets an existing key and loses.
  config_->setObject("game.speed", CCString::create("fast"));
  // The format number is accepted as a string here; the integer form appears among the rejected
  // files, where other parts are at fault.
  std::string path = configFile("<string>1</string>",
                                "<key>data</key><dict>"
                                "<key>cocos2d.x.version</key><string>hacked</string>"
                                "<key>cocos2d.x.fps</key><integer>30</integer>"
                                "<key>cocos2d.x.texture.pixel_format_for_png</key><string>rgba4444</string>"
                                "<key>cocos2d.x.display_fps</key><true/>"
                                "<key>game.speed</key><string>slow</string>"
                                "</dict>");
  config_->loadConfigFile(path.c_str());
  EXPECT_STREQ(config_->getCString("cocos2d.x.version"), "Varnowe 2.2.6") << "an existing setting wins";
  EXPECT_STREQ(config_->getCString("game.speed"), "fast");
  EXPECT_EQ(config_->getNumber("cocos2d.x.fps", 60), 30.0);
  EXPECT_STREQ(config_->getCString("cocos2d.x.texture.pixel_format_for_png"), "rgba4444");
  EXPECT_TRUE(config_->getBool("cocos2d.x.display_fps"));
  // One accepted file causes one reload, however many settings it adds.
  EXPECT_EQ(reloads, 1) << "the director re-reads its defaults";
}

TEST_F(Configuration, RejectedConfigFilesChangeNothing) {
  // Holds a valid setting, so a file wrongly accepted for its metadata would leave new.key behind.
  const std::string data = "<key>data</key><dict><key>new.key</key><string>v</string></dict>";
  struct Case {
    const char* what;
    std::string path;
  };
  std::vector<Case> cases;
  // Writes one broken file and records it under its description. The file name is the description
  // with spaces turned into underscores, while the failure message keeps the readable form.
  auto add = [&](const char* what, const std::string& format, const std::string& body) {
    std::string name = std::string(what) + ".plist";
    for (char& ch : name)
      if (ch == ' ') ch = '_';
    folder_.write(name, bytesOf("<plist><dict>" + format + body + "</dict></plist>"));
    cases.push_back({what, folder_.path(name)});
  };
  add("format 2", "<key>metadata</key><dict><key>format</key><integer>2</integer></dict>", data);
  add("no metadata", "", data);
  add("metadata not a dictionary", "<key>metadata</key><string>1</string>", data);
  add("no format", "<key>metadata</key><dict></dict>", data);
  // The metadata is valid in this case and the next, so the data part alone causes the refusal.
  add("no data", "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>", "");
  add("data not a dictionary", "<key>metadata</key><dict><key>format</key><integer>1</integer></dict>",
      "<key>data</key><array/>");
  cases.push_back({"missing file", folder_.path("missing.plist")});
  cases.push_back({"not a plist", folder_.write("garbage.plist", bytesOf("garbage"))});
  for (const Case& c : cases) {
    config_->loadConfigFile(c.path.c_str());
    EXPECT_EQ(config_->getObject("new.key"), nullptr) << c.what;
  }
  config_->loadConfigFile(nullptr);
  // Covers all nine loads, the null path included. It is the telling check for the two files
  // without usable data, which could not have added new.key anyway.
  EXPECT_EQ(reloads, 0);
}

TEST_F(Configuration, PurgeGivesAFreshSingleton) {
  config_->setObject("transient", CCString::create("x"));
  CCConfiguration::purgeSharedConfiguration();
  // The purge gives up the old object, so config_ must be fetched again before use. The stored
  // value is then gone, while the engine's version returns through construction.
  config_ = CCConfiguration::sharedConfiguration();
  EXPECT_EQ(config_->getObject("transient"), nullptr);
  EXPECT_NE(config_->getObject("cocos2d.x.version"), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
