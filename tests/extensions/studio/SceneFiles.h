#pragma once

// Scene files for the scene tests: a fixture over a scratch folder that is the
// only search path, and builders of binary scenes whose members sit at the
// positions the scene editor writes them.

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "extensions/editor_files/CsbWriter.h"
#include "extensions/studio/actions/ActionManager.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/SceneReader.h"
#include "support/EngineTest.h"
#include "support/ScratchFolder.h"

namespace scenetest {

using csbtest::Node;

inline Node pad(int index) { return csbtest::text("pad" + std::to_string(index), ""); }

// Fills positions up to (not including) position with placeholders, taking
// the given nodes first.
inline void fillTo(std::vector<Node>& children, std::vector<Node>& pending, size_t position) {
  while (children.size() < position) {
    if (!pending.empty()) {
      children.push_back(pending.front());
      pending.erase(pending.begin());
    } else {
      children.push_back(pad(static_cast<int>(children.size())));
    }
  }
}

// A game object: 1 "classname", 12 "gameobjects", 13 "components"; the
// properties fill the positions between.
inline Node gameObject(const std::string& className, std::vector<Node> properties, std::vector<Node> components = {},
                       std::vector<Node> children = {}) {
  std::vector<Node> members{csbtest::text("name", "object"), csbtest::text("classname", className)};
  fillTo(members, properties, 12);
  members.push_back(csbtest::array("gameobjects", std::move(children)));
  members.push_back(csbtest::array("components", std::move(components)));
  for (Node& extra : properties) members.push_back(std::move(extra));
  return csbtest::element(std::move(members), "GameObject");
}

// The root object: 11 "gameobjects", 13 "Triggers", 15 the components list
// under the given name.
inline Node sceneRoot(std::vector<Node> properties, std::vector<Node> children, std::vector<Node> triggers = {},
                      std::vector<Node> components = {}, const std::string& componentsName = "components") {
  std::vector<Node> members;
  fillTo(members, properties, 11);
  members.push_back(csbtest::array("gameobjects", std::move(children)));
  fillTo(members, properties, 13);
  members.push_back(csbtest::array("Triggers", std::move(triggers)));
  fillTo(members, properties, 15);
  members.push_back(csbtest::array(componentsName, std::move(components)));
  for (Node& extra : properties) members.push_back(std::move(extra));
  return csbtest::element(std::move(members), "Scene");
}

inline Node number(const std::string& name, const std::string& value) { return csbtest::key(name, 'T', value); }

// A component object: 1 "classname", 2 "name", then fileData (path,
// plistFile, resourceType) at fileDataPosition and further members at their
// positions.
inline Node component(const std::string& className, const std::string& name, size_t fileDataPosition,
                      const std::string& path, const std::string& plist, int resourceType,
                      std::vector<std::pair<size_t, Node>> more = {}) {
  std::vector<Node> members{csbtest::text("id", ""), csbtest::text("classname", className),
                            csbtest::text("name", name)};
  auto place = [&](size_t position, Node node) {
    while (members.size() < position) members.push_back(pad(static_cast<int>(members.size())));
    if (members.size() == position) {
      members.push_back(std::move(node));
    } else {
      members[position] = std::move(node);
    }
  };
  place(fileDataPosition, csbtest::object("fileData", {csbtest::text("path", path), csbtest::text("plistFile", plist),
                                                       number("resourceType", std::to_string(resourceType))}));
  for (auto& [position, node] : more) place(position, std::move(node));
  return csbtest::element(std::move(members), "Component");
}

// The editor starts its files with a version text, and the scene reader takes
// only files whose first byte is not zero.
inline std::vector<unsigned char> csbBytes(const Node& root) {
  std::vector<unsigned char> bytes = csbtest::write(root, true).bytes;
  const char version[] = "1.2.0.0";
  std::copy(version, version + sizeof version - 1, bytes.begin());
  return bytes;
}

class SceneTest : public cocos2d::testing::EngineTest {
 protected:
  SceneTest() : EngineTest(64, 48) {}

  void SetUp() override {
    CocosDenshion::OpenALDevice::setKind(CocosDenshion::OpenALDevice::Kind::Null);
    EngineTest::SetUp();
    cocos2d::CCFileUtils* files = cocos2d::CCFileUtils::sharedFileUtils();
    savedPaths_ = files->getSearchPaths();
    files->setSearchPaths({folder.path("")});
  }

  void TearDown() override {
    cocos2d::extension::SceneReader::purge();
    cocostudio::ActionManager::purge();
    cocostudio::GUIReader::purge();
    cocos2d::CCFileUtils::sharedFileUtils()->setSearchPaths(savedPaths_);
    EngineTest::TearDown();
    CocosDenshion::OpenALDevice::clearKind();
  }

  std::string put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    return folder.write(name, cocos2d::testing::bytesOf(text));
  }
  std::string put(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    return folder.write(name, bytes);
  }

  cocos2d::extension::SceneReader* reader() { return cocos2d::extension::SceneReader::sharedSceneReader(); }

  cocos2d::testing::ScratchFolder folder;

 private:
  std::vector<std::string> savedPaths_;
};

}  // namespace scenetest
