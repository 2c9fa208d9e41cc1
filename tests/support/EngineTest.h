#pragma once

// A test over the engine brought up headless through its session: the
// director with a view of width x height pixels (one pixel per point), ended
// and taken down with everything else after each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "support/HeadlessGL.h"

namespace cocos2d::testing {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest(int width, int height) : width_(width), height_(height) {}

  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(width_, height_, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    director_ = gl_->director();
  }

  void TearDown() override {
    gl_.reset();
    director_ = nullptr;
  }

  // Plays an input script through the view from the next refresh on, one
  // frame at a time, to its end.
  void play(const std::string& text) {
    InputScript script;
    ASSERT_TRUE(script.loadText(text));
    InputScriptPlayer player(script, gl_->view());
    player.start(RunLoop::main());
    while (!player.finished()) RunLoop::main().runFrames(1);
    player.stop();
  }

  std::unique_ptr<HeadlessGL> gl_;
  CCDirector* director_ = nullptr;

 private:
  int width_;
  int height_;
};

}  // namespace cocos2d::testing
