/*
 * Pins the engine's version string, compared by content, not by pointer.
 */
#include <gtest/gtest.h>

#include "cocos2dx/base/ccVersion.h"

TEST(EngineVersion, IsTheVarnoweVersionString) { EXPECT_STREQ(cocos2d::ccEngineVersion(), "Varnowe 2.2.6"); }
