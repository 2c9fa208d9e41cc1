/*
 * Runs the player as a separate process on a small game written to a scratch folder, then judges
 * it by its exit status and its combined output. A child process is needed because the subject is
 * what happens while the process shuts down, which a player inside the test could not show. The
 * game's files are each shaped to draw one particular message, and the script meets most of them
 * twice, so the counts in the log show whether a message is repeated.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// A game that meets each line the engine says once, twice over, and leaves a
// finger down, a skeleton playing and another's animation states pooled. The
// application's destructor ends the audio stack while the process exits; what
// it and every other shared object reach then must still be there.
const char* const kMain = R"(
local audio = SimpleAudioEngine:sharedEngine()
local scene = CCScene:create()
for _ = 1, 2 do
  audio:playEffect(nil)
  audio:preloadEffect("")
  audio:playEffect("sounds/none.wav")
  scene:addChild(CCParticleSystemQuad:create("empty.plist"))
  CCAnimationCache:sharedAnimationCache():addAnimationsWithFile("animations.plist")
  CCLabelBMFont:create("x", "xml.fnt")
  scene:addChild(CCLabelTTF:create("x", "No Such Font", 12))
  CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo("hero.json")
  CCNode:create():addComponent(nil)
  CCFileUtils:sharedFileUtils():getFileData("nothing.bin")
end
local runner = CCDragonBones:createByFiles("bones/skeleton.xml", "bones/texture.xml", "runner", "", "runner")
runner:gotoAndPlay("run")
scene:addChild(runner)
CCDragonBones:createByName("runner", "", "runner"):gotoAndPlay("run")
CCDirector:sharedDirector():runWithScene(scene)
print("main ran")
)";

// Well formed, with a particle count of zero as its only oddity, so the file is read through to
// the check on maxParticles.
const char* const kEmptyParticles = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>0</integer>
<key>particleLifespan</key><real>1</real>
</dict></plist>
)";

// The frames entry is a string where a list belongs. The rest of the file is in order, so the
// loader gets as far as that entry.
const char* const kAnimations = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>properties</key><dict><key>format</key><integer>2</integer></dict>
<key>animations</key><dict>
<key>walk</key><dict><key>frames</key><string>not a list</string></dict>
</dict>
</dict></plist>
)";

// Only the bone's transform leaves out scX and scY; the display and both key frames carry them, so
// the message can name just the bone. The animation lasts 12 frames at 24 a second, half a second,
// and is still playing when the player stops after 4 frames.
const char* const kSkeleton = R"(<dragonBones name="runner" version="2.3" frameRate="24">
  <armature name="runner">
    <bone name="body"><transform x="0" y="0"/></bone>
    <skin name="">
      <slot name="body" parent="body" z="0">
        <display name="body" type="image"><transform x="0" y="0" scX="1" scY="1" pX="4" pY="4"/></display>
      </slot>
    </skin>
    <animation name="run" duration="12" scale="1" loop="0">
      <timeline name="body" scale="1">
        <frame duration="6"><transform x="0" y="0" scX="1" scY="1"/></frame>
        <frame duration="6"><transform x="0" y="-6" scX="1" scY="1"/></frame>
      </timeline>
    </animation>
  </armature>
</dragonBones>
)";

// The region's name matches the display "body" in the skeleton, and its 8 by 8 size covers the
// whole texture written below.
const char* const kAtlas = R"(<TextureAtlas name="runner" imagePath="texture.png">
  <SubTexture name="body" x="0" y="0" width="8" height="8"/>
</TextureAtlas>
)";

TEST(PlayerExit, AGameThatMetEachLineSaidOnceExitsCleanly) {
  const char* player = std::getenv("VARNOWE_PLAYER");
  // Stops the test here, as building the command from a null pointer would be undefined.
  ASSERT_NE(player, nullptr) << "VARNOWE_PLAYER is not set";
  ScratchFolder folder;
  // Made first, because the skeleton, the atlas and the texture are all saved beneath it.
  std::filesystem::create_directories(folder.path("bones"));
  folder.write("main.lua", bytesOf(kMain));
  folder.write("empty.plist", bytesOf(kEmptyParticles));
  folder.write("animations.plist", bytesOf(kAnimations));
  folder.write("xml.fnt", bytesOf("<?xml version=\"1.0\"?>\n<font><info face=\"x\"/></font>\n"));
  folder.write("hero.json", bytesOf(R"({"armature_data":[{"name":"hero","bone_data":[{"name":"body"}]}]})"));
  folder.write("bones/skeleton.xml", bytesOf(kSkeleton));
  folder.write("bones/texture.xml", bytesOf(kAtlas));
  // 256 bytes of 255: an opaque white square of 8 by 8 pixels.
  std::vector<unsigned char> rgba(8 * 8 * 4, 255);
  // This image lives on the stack, so it must not be released as a heap-made one would be.
  CCImage image;
  ASSERT_TRUE(image.initWithRawData(rgba.data(), int(rgba.size()), 8, 8, 8, true));
  ASSERT_TRUE(image.saveToFile(folder.path("bones/texture.png").c_str(), false));
  // The finger goes down and never up.
  const std::string input = folder.write("input.txt", bytesOf("1 began 1 100 100\n"));
  const std::string settings = folder.write("settings.conf", bytesOf("audio.device = null\n"));

  const std::string output = folder.path("output.txt");
  // The order of the redirections matters: standard output goes to the file first, and 2>&1 then
  // sends standard error to the same place. The paths stand in single quotes, so they may hold
  // spaces but no single quote. The frame limit makes the player quit by itself.
  const std::string command = "'" + std::string(player) + "' --headless --frames 4 --root '" + folder.path("") +
                              "' --settings '" + settings + "' --input '" + input + "' >'" + output + "' 2>&1";
  // Waits for the child to end, so the log read next includes whatever was printed during
  // shutdown. A crash gives a non-zero status just as a failing exit code does.
  const int status = std::system(command.c_str());
  const std::string log = readText(output);
  EXPECT_EQ(status, 0) << log;
  // Searched for as well as the status, since some runtime checkers print a report and let the
  // process still exit with 0.
  for (const char* report : {"Sanitizer", "runtime error:", "double free"})
    EXPECT_EQ(log.find(report), std::string::npos) << log;

  // The last statement of the script: without it, an error halfway through could pass for messages
  // that were never due.
  EXPECT_NE(log.find("main ran\n"), std::string::npos) << log;
  // Exactly one each: 0 means the case was not reported, 2 that the second pass of the script's
  // loop reported it again.
  for (const char* line : {
           "SimpleAudioEngine:playEffect was given nil for its filePath",
           "SimpleAudioEngine:preloadEffect was given \"\" for its filePath",
           "audio: no sound file \"sounds/none.wav\"",
           "\"maxParticles\" is \"0\": it holds no particles",
           "\"frames\" that is not an array",
           "is a font file in the XML form",
           "font \"No Such Font\" is not installed",
           "under the older rules",
           "bone \"body\" of armature \"runner\" has a transform without scX and scY",
           "CCNode:addComponent was given nil",
           "CCFileUtils:getFileData: file \"nothing.bin\" cannot be read: it is missing",
       })
    EXPECT_EQ(occurrences(log, line), 1) << line << "\n" << log;
  EXPECT_EQ(occurrences(log, "cannot decode \"sounds/none.wav\""), 0) << "a missing sound is one line\n" << log;
}

}  // namespace
}  // namespace cocos2d::testing
