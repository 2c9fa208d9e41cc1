/*
 * Checks the exact bytes that the two log functions write to standard output. Each test captures
 * the output, logs, then compares the captured text with the expected lines, including the prefix
 * and the newline. The size tests pin down where each function cuts long text, and the last test
 * logs from several threads and takes the output apart line by line.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "support/CapturedStdout.h"

using cocos2d::CCLog;
using cocos2d::CCLuaLog;

TEST(Log, WritesPrefixedFormattedLine) {
  CapturedStdout out;
  CCLog("%s has %d lives", "player", 3);
  EXPECT_EQ(out.text(), "Cocos2d: player has 3 lives\n");
}

TEST(Log, CutsMessageTo16383Characters) {
  const std::string longText(20000, 'x');
  CapturedStdout out;
  CCLog("%s", longText.c_str());
  EXPECT_EQ(out.text(), "Cocos2d: " + std::string(16383, 'x') + "\n");
}

TEST(Log, ShortMessageAfterLongOneLeavesNoTail) {
  const std::string longText(5000, 'y');
  CapturedStdout out;
  CCLog("%s", longText.c_str());
  CCLog("ok");
  EXPECT_EQ(out.text(), "Cocos2d: " + longText + "\nCocos2d: ok\n");
}

TEST(LuaLog, PrintsTextsUpTo64KBWhole) {
  // The lengths cover the empty text, one beyond the 16383 characters where CCLog cuts, and
  // exactly 64 * 1024 = 65536, the longest text printed whole.
  for (size_t length : {size_t{0}, size_t{20000}, size_t{65536}}) {
    const std::string text(length, 'a');
    CapturedStdout out;
    CCLuaLog(text.c_str());
    EXPECT_EQ(out.text(), "Cocos2d: " + text + "\n") << length;
  }
}

TEST(LuaLog, LongerTextIsCutAfterWarningLine) {
  std::string text(70000, 'b');
  text[16383] = 'c';  // last byte kept
  text[16384] = 'd';  // first byte cut
  CapturedStdout out;
  CCLuaLog(text.c_str());
  // The warning carries the prefix twice, while the cut text follows on a line with no prefix. The
  // actual size is 70000 / 1024 = 68.36. The cut keeps 16384 bytes, indexes 0 to 16383, which is
  // one more than CCLog keeps.
  const std::string expected =
      "Cocos2d: Cocos2d: [WARNING] log too long, max size is 16.00KB, actual size is 68.36KB\n" +
      text.substr(0, 16384) + "\n";
  EXPECT_EQ(out.text(), expected);
}

TEST(LuaLog, NullTextPrintsEmptyLine) {
  CapturedStdout out;
  CCLuaLog(nullptr);
  EXPECT_EQ(out.text(), "Cocos2d: \n");
}

TEST(Log, LinesFromSeveralThreadsStayWhole) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  CapturedStdout out;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread writes a letter of its own, so a line mixed from two threads can be recognised
      // by its content.
      const std::string body(300, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) {
        if (i % 2 == 0) {
          CCLog("%s", body.c_str());
        } else {
          CCLuaLog(body.c_str());
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  const std::string text = out.text();

  int lineCount = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    // The prefix takes 9 characters and the body 300. ASSERT stops the test here, because the
    // checks below index into the line.
    ASSERT_EQ(line.size(), 9u + 300u) << line;
    ASSERT_EQ(line.substr(0, 9), "Cocos2d: ");
    // Searches from the first body character for one that differs from it; finding none means that
    // the whole body came from one thread.
    EXPECT_EQ(line.find_first_not_of(line[9], 9), std::string::npos) << line;
    ++lineCount;
    start = end + 1;
  }
  EXPECT_EQ(lineCount, kThreads * kLines);
}
