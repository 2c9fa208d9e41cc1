#pragma once

// A test of the accelerometer over the simulated source: a fresh source and
// run loop for each test, on any free port so parallel test binaries never
// share one.

#include <gtest/gtest.h>

#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/platform/host/AccelerometerSimulation.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d::testing {

class SimulatedAccelerometerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AccelerometerSimulation::purge();
    RunLoop::main().reset();
    HostSettings::shared().set("accelerometer.port", "0");
  }
  void TearDown() override {
    accelerometer_.setDelegate(nullptr);
    AccelerometerSimulation::purge();
    HostSettings::shared().remove("accelerometer.port");
    RunLoop::main().reset();
  }

  CCAccelerometer accelerometer_;
};

}  // namespace cocos2d::testing
