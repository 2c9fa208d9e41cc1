/*
 * Writes small scene files into a scratch folder, loads them with CCBReader and checks the
 * resulting node tree, the animation managers and the log. Files that nest others are built in two
 * steps: nestedFile makes a node that carries the wanted name, and document turns that name into a
 * string reference of the writer producing the file. Nested names are looked up under the reader's
 * root path, which is why most nesting tests load through rooted(). Failures come in two grades:
 * some make the whole load return null, others drop one node or property and keep the rest.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BuilderTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCBSequence.h"
#include "extensions/builder_reader/CCBValue.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;
using namespace scene_file;

// A document of a single node, whose tag tells a test which file was really loaded.
Bytes taggedNode(int tag, const std::string& className = "CCNode") {
  Writer writer;
  return writer.file(Node(className, {{kCCBPropTypeInteger, "tag", s(tag)}}));
}

// Makes a placeholder node for another scene file. Its result has to go through document(), since
// until then the file reference is empty and the name sits in assignmentName.
Node nestedFile(const std::string& name, std::vector<Property> more = {}) {
  Writer dummy;
  Node file("CCBFile");
  file.properties = std::move(more);
  // Added after the caller's properties because document() fills in the last property of the node.
  file.properties.emplace_back(kCCBPropTypeCCBFile, "ccbFile", Bytes{});
  // The value is a string ref: filled in by the writer that writes the file.
  file.assignmentName = name;
  return file;
}

// Writes a document whose CCBFile nodes name their files through assignmentName (see nestedFile).
Bytes document(Writer& writer, Node root) {
  // The walk keeps pointers into the tree held by the root parameter. They stay valid because no
  // child list grows or shrinks during the walk, only property values and names change.
  std::vector<Node*> pending{&root};
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (node->className == "CCBFile") {
      node->properties.back().value = writer.ref(node->assignmentName);
      // Emptied so that the borrowed name is not written out as the node's own assignment name.
      node->assignmentName.clear();
    }
    for (Node& child : node->children) pending.push_back(&child);
  }
  return writer.file(root);
}

// Adds a subfolder to the scratch folder and a reader whose root path is that scratch folder.
class Reader : public BuilderTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up ends this one as well, so no folder is created under a
    // path that was not prepared.
    ASSERT_NO_FATAL_FAILURE(BuilderTest::SetUp());
    std::filesystem::create_directories(path("sub"));
  }
  // Nested names are joined to this root path, so "sub/panel" inside a file means the scratch
  // folder's sub/panel, wherever the outer file lies.
  CCBReader* rooted() {
    CCBReader* r = reader();
    r->setCCBRootPath((path("") + "/").c_str());
    return r;
  }
};

// The comparison is case-sensitive: "menu.CCBI" does not count as having the extension, so it
// becomes "menu.CCBI.ccbi" and finds the file with tag 2. "menu" and "menu.ccbi" both reach tag 1.
TEST_F(Reader, NamesGetTheExtensionOnlyWhenTheyLackIt) {
  write("menu.ccbi", taggedNode(1));
  write("menu.CCBI.ccbi", taggedNode(2));
  struct Case {
    const char* name;
    int tag;
  };
  for (const Case& c : {Case{"menu", 1}, {"menu.ccbi", 1}, {"menu.CCBI", 2}}) {
    CCNode* node = load(c.name);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->getTag(), c.tag) << c.name;
  }
  CapturedStdout log;
  EXPECT_EQ(load("absent"), nullptr);
  EXPECT_EQ(reader()->load(""), nullptr);
  EXPECT_EQ(reader()->load(nullptr), nullptr);
  EXPECT_NE(log.text().find("absent.ccbi"), std::string::npos) << "a missing file logs its name";
}

// The nested root takes over the placeholder's position, tag and visibility. Its own tag 7 gives
// way to 3, and its own hidden state gives way to the placeholder, which says nothing about
// visibility and so is visible.
TEST_F(Reader, NestedFilesTakeThePlaceOfTheirNodeAndEveryDocumentRootHoldsItsManager) {
  Writer panel;
  Node panelRoot("CCSprite", {{kCCBPropTypeInteger, "tag", s(7)}, {kCCBPropTypeCheck, "visible", byte(0)}});
  panelRoot.children = {Node("CCNode")};
  write("sub/panel.ccbi", panel.file(panelRoot));
  Writer top;
  // The name ends in .ccb, while the file on disk ends in .ccbi: the extension is replaced before
  // the lookup.
  Node holder = nestedFile("sub/panel.ccb",
                           {{kCCBPropTypePosition, "position", position(5, 6, 0)}, {kCCBPropTypeInteger, "tag", s(3)}});
  write("top.ccbi", document(top, Node("CCNode", {}, {holder, Node("CCNode")})));

  CCBReader* r = rooted();
  CCNode* root = r->load(path("top").c_str());
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->getChildrenCount(), 2u);
  auto* nested = dynamic_cast<CCSprite*>(root->getChildren()->objectAtIndex(0));
  ASSERT_NE(nested, nullptr) << "the nested root stands where the CCBFile node was";
  EXPECT_EQ(text(nested->getPosition()), text(5, 6));
  EXPECT_EQ(nested->getTag(), 3) << "the CCBFile node's tag";
  EXPECT_TRUE(nested->isVisible());

  // A document's manager hangs on its root node as the user object. The nested document has its
  // own, different from the outer one, and ordinary children carry none.
  auto* manager = dynamic_cast<CCBAnimationManager*>(root->getUserObject());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager, r->getAnimationManager());
  auto* nestedManager = dynamic_cast<CCBAnimationManager*>(nested->getUserObject());
  ASSERT_NE(nestedManager, nullptr);
  EXPECT_NE(nestedManager, manager);
  EXPECT_EQ(nestedManager->getRootNode(), nested);
  EXPECT_EQ(static_cast<CCNode*>(root->getChildren()->objectAtIndex(1))->getUserObject(), nullptr);
  EXPECT_EQ(static_cast<CCNode*>(nested->getChildren()->objectAtIndex(0))->getUserObject(), nullptr);
}

// A percentage size needs a container. At the top of the document that is the size given to
// load(), so 50% of 100 x 60 is 50 x 30. Below a parent it is the parent's size, so 50% of 200 x
// 100 is 100 x 50 and the size given to load() plays no part.
TEST_F(Reader, ANestedFileAtTheRootIsSizedByTheRootContainer) {
  Writer panel;
  write("panel.ccbi", panel.file(Node("CCNode", {{kCCBPropTypeSize, "contentSize", cat({f(50), f(50), u(1)})}})));
  Writer top;
  write("top.ccbi", document(top, nestedFile("panel")));
  Writer inside;
  Node parent("CCNode", {{kCCBPropTypeSize, "contentSize", cat({f(200), f(100), u(0)})}}, {nestedFile("panel")});
  write("inside.ccbi", document(inside, parent));

  CCNode* atRoot = rooted()->load(path("top").c_str(), nullptr, CCSize(100, 60));
  ASSERT_NE(atRoot, nullptr);
  EXPECT_EQ(text(atRoot->getContentSize()), text(50, 30));
  auto* manager = dynamic_cast<CCBAnimationManager*>(atRoot->getUserObject());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->getRootNode(), atRoot) << "the document's root is the node handed out";

  CCNode* nestedInside = rooted()->load(path("inside").c_str(), nullptr, CCSize(100, 60));
  ASSERT_NE(nestedInside, nullptr);
  EXPECT_EQ(text(static_cast<CCNode*>(nestedInside->getChildren()->objectAtIndex(0))->getContentSize()), text(100, 50));
}

// A cycle makes the whole load fail, whereas a name that leads outside costs just the nested part.
TEST_F(Reader, FilesThatNestThemselvesOrLeaveTheResourcesFail) {
  Writer loop;
  write("loop.ccbi", document(loop, Node("CCNode", {}, {nestedFile("loop.ccbi")})));
  Writer a;
  // A cycle over two files, one of them in a subfolder: a nests sub/b, which nests a again.
  // Comparing a file with its direct parent alone would miss it.
  write("a.ccbi", document(a, nestedFile("sub/b")));
  Writer b;
  write("sub/b.ccbi", document(b, Node("CCNode", {}, {nestedFile("a")})));
  for (const char* name : {"loop", "a"}) {
    CapturedStdout log;
    EXPECT_EQ(rooted()->load(path(name).c_str()), nullptr) << name;
    EXPECT_NE(log.text().find("nests itself"), std::string::npos) << log.text();
  }
  // Three ways out: climbing directly, an absolute path, and a path that enters sub before
  // climbing two levels, which a check of the first part alone would let through.
  for (const char* escape : {"../outside", "/etc/hostname", "sub/../../outside"}) {
    Writer writer;
    write("escape.ccbi", document(writer, Node("CCNode", {}, {nestedFile(escape)})));
    CapturedStdout log;
    CCNode* root = rooted()->load(path("escape").c_str());
    ASSERT_NE(root, nullptr) << escape;
    // The exact type is compared, so the placeholder node itself must still be there, not a node
    // of another class in its place.
    EXPECT_EQ(typeid(*root->getChildren()->objectAtIndex(0)), typeid(CCBFile)) << "nothing was nested";
    EXPECT_NE(log.text().find("leaves the resource folders"), std::string::npos) << escape;
  }
}

// The scratch folder is a resource folder for the life of the scope.
class SearchPathScope {
 public:
  // The old search paths are replaced, not extended, so for this time the given folder is the one
  // search path.
  explicit SearchPathScope(const std::string& folder) : saved_(CCFileUtils::sharedFileUtils()->getSearchPaths()) {
    CCFileUtils::sharedFileUtils()->setSearchPaths({folder});
  }
  ~SearchPathScope() { CCFileUtils::sharedFileUtils()->setSearchPaths(saved_); }
  // Not copyable, because the end of a copy would restore the old paths while the first scope is
  // still in use.
  SearchPathScope(const SearchPathScope&) = delete;
  SearchPathScope& operator=(const SearchPathScope&) = delete;

 private:
  std::vector<std::string> saved_;
};

// Runs the same document twice, once with names that climb but end inside the resource folder and
// once with names that end outside. With root path "ui/", "../red.png" becomes ui/../red.png,
// which is red.png in the resource folder, while "../../red.png" ends one level above it.
TEST_F(Reader, NamesThatClimbAreFollowedWhileTheyStayInsideTheResourceFolders) {
  SearchPathScope resources(path(""));
  std::filesystem::create_directories(path("ui"));
  writeImage("red.png", 12, 8, 255, 0, 0);
  write("panel.ccbi", taggedNode(5, "CCSprite"));
  // The sheet cuts a 6 x 4 frame from the 12 x 8 image, so the content size shows whether a sprite
  // got the frame or the full picture.
  const std::string sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>"
      "<key>half</key><dict><key>frame</key><string>{{0,0},{6,4}}</string><key>offset</key><string>{0,0}</string>"
      "<key>rotated</key><false/><key>sourceSize</key><string>{6,4}</string></dict></dict><key>metadata</key><dict>"
      "<key>format</key><integer>2</integer><key>textureFileName</key><string>red.png</string></dict></dict>"
      "</plist>\n";
  write("sheet.plist", Bytes(sheet.begin(), sheet.end()));
  const std::string font =
      "info face=\"t\" size=8 padding=0,0,0,0 spacing=0,0\n"
      "common lineHeight=8 base=8 scaleW=12 scaleH=8 pages=1 packed=0\n"
      "page id=0 file=\"red.png\"\nchars count=1\n"
      "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n";
  write("font.fnt", Bytes(font.begin(), font.end()));

  // Names are taken under the root path "ui/", sounds as they stand.
  struct Case {
    const char* up;
    const char* soundUp;
    bool inside;
  };
  for (const Case& c : {Case{"../", "ui/../", true}, {"../../", "../", false}}) {
    const std::string up = c.up;
    Writer writer;
    // The sound hangs on a keyframe at 0.5 seconds of the sequence. Sound names do not get the
    // root path in front, so this one has to climb from "ui/" itself to end inside.
    writer.sequence(1, "noise", 0, -1, {}, {{0.5f, std::string(c.soundUp) + "beep.wav"}});
    Node image("CCSprite",
               {{kCCBPropTypeSpriteFrame, "displayFrame", cat({writer.ref(""), writer.ref(up + "red.png")})}});
    Node framed("CCSprite",
                {{kCCBPropTypeSpriteFrame, "displayFrame", cat({writer.ref(up + "sheet.plist"), writer.ref("half")})}});
    Node label("CCLabelBMFont", {{kCCBPropTypeFntFile, "fntFile", writer.ref(up + "font.fnt")}});
    Node particles("CCParticleSystemQuad", {{kCCBPropTypeTexture, "texture", writer.ref(up + "red.png")}});
    // The order of the children fixes the indexes used below: 0 nested file, 1 image, 2 sheet
    // frame, 3 font label, 4 particles.
    write("ui/climbing.ccbi",
          document(writer, Node("CCNode", {}, {nestedFile(up + "panel"), image, framed, label, particles})));
    CapturedStdout log;
    CCBReader* r = reader();
    r->setCCBRootPath("ui/");
    CCNode* root = r->load("ui/climbing");
    const std::string logged = log.text();
    // Even with names that lead outside, the document loads and keeps its five children; each
    // refusal affects only the property concerned.
    ASSERT_NE(root, nullptr) << up;
    ASSERT_EQ(root->getChildrenCount(), 5u) << up;
    auto child = [root](unsigned int index) { return static_cast<CCNode*>(root->getChildren()->objectAtIndex(index)); };
    auto* sound = static_cast<CCBKeyframe*>(
        r->getAnimationManager()->getSequence(0)->getSoundChannel()->getKeyframes()->objectAtIndex(0));
    // The value of a sound keyframe is an array with the file name first. A name that stays inside
    // is stored in its resolved form, "ui/../beep.wav" as "beep.wav"; a refused one is stored
    // empty.
    const std::string soundName =
        static_cast<CCString*>(static_cast<CCArray*>(sound->getValue())->objectAtIndex(0))->getCString();
    if (c.inside) {
      EXPECT_NE(dynamic_cast<CCSprite*>(child(0)), nullptr) << "the nested file";
      EXPECT_EQ(text(child(1)->getContentSize()), text(12, 8)) << "the image";
      EXPECT_EQ(text(child(2)->getContentSize()), text(6, 4)) << "the sheet's frame";
      EXPECT_STREQ(static_cast<CCLabelBMFont*>(child(3))->getFntFile(), "font.fnt");
      EXPECT_NE(static_cast<CCParticleSystemQuad*>(child(4))->getTexture(), nullptr);
      EXPECT_EQ(soundName, "beep.wav");
      EXPECT_EQ(logged.find("resource folders"), std::string::npos) << logged;
    } else {
      EXPECT_EQ(typeid(*child(0)), typeid(CCBFile)) << "nothing nested";
      EXPECT_EQ(text(child(1)->getContentSize()), text(0, 0));
      EXPECT_EQ(text(child(2)->getContentSize()), text(0, 0));
      EXPECT_STREQ(static_cast<CCLabelBMFont*>(child(3))->getFntFile(), "");
      EXPECT_EQ(static_cast<CCParticleSystemQuad*>(child(4))->getTexture(), nullptr);
      EXPECT_EQ(soundName, "");
      // The log quotes each name as the file has it, without the root path, and says which kind of
      // resource was refused.
      for (const char* refused :
           {"scene file \"../../panel\"", "image \"../../red.png\"", "sprite sheet \"../../sheet.plist\"",
            "font \"../../font.fnt\"", "texture \"../../red.png\"", "sound \"../beep.wav\""})
        EXPECT_NE(logged.find(std::string("the ") + refused), std::string::npos) << refused << "\n" << logged;
      EXPECT_NE(logged.find("leaves the resource folders"), std::string::npos) << logged;
    }
  }
}

// The dot in the folder name must not be taken for the start of an extension. Cutting at the last
// dot of the whole name would turn "dir.v2/panel" into "dir" and look for dir.ccbi.
TEST_F(Reader, ANestedNameLosesOnlyTheExtensionOfItsLastPart) {
  std::filesystem::create_directories(path("dir.v2"));
  write("dir.v2/panel.ccbi", taggedNode(8, "CCSprite"));
  Writer writer;
  write("versions.ccbi", document(writer, Node("CCNode", {}, {nestedFile("dir.v2/panel")})));
  CCNode* root = rooted()->load(path("versions").c_str());
  ASSERT_NE(root, nullptr);
  EXPECT_NE(dynamic_cast<CCSprite*>(root->getChildren()->objectAtIndex(0)), nullptr) << "dir.v2/panel.ccbi was nested";
}

// The bound is on files read over the whole load, not on depth or on the children of one file. The
// wide file is just two levels deep but asks for 40 middles and 40 x 40 = 1600 leaves, 1640 reads
// in all.
TEST_F(Reader, NestedFilesReadPerLoadAreBounded) {
  write("leaf.ccbi", taggedNode(1));
  std::vector<Node> leaves(40, nestedFile("leaf"));
  Writer middle;
  write("middle.ccbi", document(middle, Node("CCNode", {}, leaves)));
  std::vector<Node> middles(40, nestedFile("middle"));
  Writer top;
  write("wide.ccbi", document(top, Node("CCNode", {}, middles)));
  CapturedStdout log;
  EXPECT_EQ(rooted()->load(path("wide").c_str()), nullptr);
  EXPECT_NE(log.text().find("nests too many files"), std::string::npos);
  EXPECT_NE(rooted()->load(path("middle").c_str()), nullptr) << "40 are fine";
}

TEST_F(Reader, DeepNestingOfNodesIsBounded) {
  Node deepest("CCNode");
  // Wraps the node from the inside out, giving a chain of kMaxNodeDepth + 5 nodes, a little beyond
  // the limit. All of them are in one file, so the limit on nested files is not involved.
  for (int level = 0; level < CCBReader::kMaxNodeDepth + 4; ++level) deepest = Node("CCNode", {}, {deepest});
  Writer writer;
  write("deep.ccbi", writer.file(deepest));
  CapturedStdout log;
  EXPECT_EQ(load("deep"), nullptr);
  EXPECT_NE(log.text().find("nest too deep"), std::string::npos);
}

// A reader can be used again: strings and manager of the earlier load must not reach into the next
// one, and the earlier tree must keep what it was given.
TEST_F(Reader, ASecondLoadOnOneReaderStartsClean) {
  write("first.ccbi", taggedNode(1));
  Writer second;
  // Puts CCSprite into the second file's string table ahead of the other strings. The first file
  // has no such string, so entries left over from it would make this index name something else and
  // the class check below would fail.
  second.index("CCSprite");
  write("second.ccbi", second.file(Node("CCSprite", {{kCCBPropTypeInteger, "tag", s(2)}})));
  CCBReader* r = reader();
  CCNode* first = r->load(path("first").c_str());
  ASSERT_NE(first, nullptr);
  CCBAnimationManager* firstManager = r->getAnimationManager();
  CCNode* other = r->load(path("second").c_str());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(dynamic_cast<CCSprite*>(other), nullptr) << "the string table starts empty";
  EXPECT_EQ(other->getTag(), 2);
  EXPECT_NE(r->getAnimationManager(), firstManager);
  EXPECT_EQ(first->getUserObject(), firstManager);
  EXPECT_EQ(other->getUserObject(), r->getAnimationManager());
}

// Class names are matched with their case, so "ccnode" has no loader. As the root it makes the
// load return null; as a child it is left out and its parent is still handed out.
TEST_F(Reader, AClassWithoutLoaderIsLoggedAndGivesNoNode) {
  Writer writer;
  write("lower.ccbi", writer.file(Node("ccnode")));
  Writer child;
  write("child.ccbi", child.file(Node("CCNode", {}, {Node("ccnode")})));
  CapturedStdout log;
  EXPECT_EQ(load("lower"), nullptr);
  CCNode* parent = load("child");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  EXPECT_NE(log.text().find("no corresponding node loader for ccnode"), std::string::npos);
}

// Records the outlets it is given.
class Owner : public CCObject, public CCBMemberVariableAssigner {
 public:
  bool assignMemberVariable(CCObject* target, const char* name, CCNode* node) override {
    assigned[name] = node;
    // Accepts an outlet only when it is itself the target, though the node is recorded either way.
    return target == this;
  }
  std::map<std::string, CCNode*> assigned;
};

// Notes each finished node's custom properties, as the loader holds them then.
class Listener : public CCNodeLoaderListener {
 public:
  // Each entry is the node's tag, a colon, then the property names with a space after each. A node
  // without custom properties therefore gives just "5:".
  void nodeLoaded(CCNode* node, CCNodeLoader* loader) override {
    std::string names;
    CCDictionaryElement* element = nullptr;
    CCDICT_FOREACH(loader->getCustomProperties(), element) names += std::string(element->getStrKey()) + " ";
    seen.push_back(std::to_string(node->getTag()) + ":" + names);
  }
  std::vector<std::string> seen;
};

TEST_F(Reader, OutletsGoToTheOwnerAndCustomPropertiesStayWithTheirNode) {
  // opacityBoost is no property the node loader knows, so it ends up among the custom properties.
  Node hero("CCNode", {{kCCBPropTypeInteger, "tag", s(4)}, {kCCBPropTypeFloat, "opacityBoost", f(2)}});
  // Assignment type 2 sends the outlet to the owner; type 1, used in the script test below, sends
  // it to the document root.
  hero.assignmentType = 2;
  hero.assignmentName = "hero";
  Node plain("CCNode", {{kCCBPropTypeInteger, "tag", s(5)}});
  Writer writer;
  write("outlets.ccbi", writer.file(Node("CCNode", {{kCCBPropTypeInteger, "tag", s(1)}}, {hero, plain})));
  auto* owner = new Owner();
  owner->autorelease();
  Listener listener;
  auto* r = new CCBReader(CCNodeLoaderLibrary::sharedLibrary(), nullptr, nullptr, &listener);
  r->autorelease();
  CCNode* root = r->load(path("outlets").c_str(), owner);
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(owner->assigned.count("hero"), 1u);
  EXPECT_EQ(owner->assigned["hero"]->getTag(), 4);
  EXPECT_EQ(r->getOwner(), owner);
  // Children are reported before their parent, hence 4, 5, 1. The empty list for node 5 shows that
  // the custom properties of node 4 did not carry over.
  EXPECT_EQ(listener.seen, (std::vector<std::string>{"4:opacityBoost ", "5:", "1:"}));

  CapturedStdout log;
  EXPECT_NE(reader()->load(path("outlets").c_str()), nullptr) << "no owner: nothing assigned";
  EXPECT_EQ(log.text(), "");
}

// In a script-controlled document, outlets and callbacks are collected as names for the script to
// connect. The names are spread over two objects: document outlets and keyframe callbacks are on
// the animation manager, owner callbacks on the reader.
TEST_F(Reader, ScriptControlledDocumentsListOutletsAndCallbacksAndPlayOnlyWhenNested) {
  // Both documents get the same settings, including auto-play of sequence 0, so the difference in
  // playback below comes from nesting alone.
  auto moving = [](Writer& writer) {
    writer.scriptControlled = true;
    writer.autoPlaySequenceId = 0;
    writer.sequence(1, "intro", 0, -1, {{0.5f, "onHalf", 1}});
  };
  Writer panel;
  moving(panel);
  Node panelRoot("CCNode");
  panelRoot.controllerName = "PanelController";
  write("panel.ccbi", panel.file(panelRoot));

  Writer top;
  moving(top);
  Node outlet("CCNode");
  outlet.assignmentType = 1;
  outlet.assignmentName = "title";
  // The reference is taken from the writer that later writes this document, as its index has no
  // meaning in another file. Target type 2 means the owner, so the name is expected among the
  // owner callbacks.
  Node button("CCMenuItemImage", {{kCCBPropTypeBlock, "block", cat({top.ref("onPress"), u(2)})}});
  Node root("CCNode", {}, {outlet, button, nestedFile("panel")});
  root.controllerName = "MainController";
  write("script.ccbi", document(top, root));

  CCBReader* r = rooted();
  CCNode* loaded = r->load(path("script").c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->numberOfRunningActions(), 0u) << "a script-controlled document waits for its script";
  // The nested document is the third child, and its root has replaced the placeholder there.
  auto* nested = static_cast<CCNode*>(loaded->getChildren()->objectAtIndex(2));
  EXPECT_GT(nested->numberOfRunningActions(), 0u) << "a nested one plays";

  CCBAnimationManager* manager = r->getAnimationManager();
  EXPECT_EQ(manager->getDocumentControllerName(), "MainController");
  ASSERT_EQ(manager->getDocumentOutletNames()->count(), 1u);
  EXPECT_STREQ(static_cast<CCString*>(manager->getDocumentOutletNames()->objectAtIndex(0))->getCString(), "title");
  ASSERT_EQ(r->getOwnerCallbackNames()->count(), 1u);
  EXPECT_STREQ(static_cast<CCString*>(r->getOwnerCallbackNames()->objectAtIndex(0))->getCString(), "onPress");
  ASSERT_EQ(manager->getKeyframeCallbacks()->count(), 1u);
  // A keyframe callback is listed as its target type, a colon and its name, so type 1 with
  // "onHalf" gives "1:onHalf".
  EXPECT_STREQ(static_cast<CCString*>(manager->getKeyframeCallbacks()->objectAtIndex(0))->getCString(), "1:onHalf");
  ASSERT_NE(r->getNodesWithAnimationManagers(), nullptr);
  // Two entries, one for the outer document and one for the nested panel. Nodes and managers are
  // kept in separate lists of equal length.
  EXPECT_EQ(r->getNodesWithAnimationManagers()->count(), 2u);
  EXPECT_EQ(r->getAnimationManagersForNodes()->count(), 2u);
}

}  // namespace
}  // namespace cocos2d::testing
