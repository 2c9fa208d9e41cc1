// Every bound function given each mistake its arguments can take, three
// times: a mistake is said once, and never as "(null)".

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "tests/scripting/lua/bindings/every_function/BoundCallsTest.h"

namespace cocos2d::testing {
namespace {

class EveryBoundMistake : public BoundCallsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BoundCallsTest::SetUp());
    ASSERT_NO_FATAL_FAILURE(runChunk("MistakenCalls.lua", "mistakes"));
  }

  void TearDown() override {
    run("mistakes.finish()");
    BoundCallsTest::TearDown();
  }
};

// Functions whose work is to write a line, which they write at every call:
// the log's own functions, the host's message box, and the skeleton's
// listener registration, whose line its page fixes.
const char* const kWriteALineAtEveryCall[] = {"CCLuaLog", "CCMessageBox", "CCDragonBones:registerScriptHandler"};

// More of MistakenCalls.lua's long name (all "n") than a line quotes.
const std::string kPastTheCut(65, 'n');

// The lines of a log, without the lines a socket's own thread logs whenever
// it gets to them, and with their numbers made alike (ids and counts differ
// between calls that make new objects), but for the length of a name cut
// short, which tells two such names apart.
std::vector<std::string> linesOf(const std::string& log) {
  static const std::string kLength = "of its ";
  std::istringstream text(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line.find("cannot connect to ") != std::string::npos) continue;
    std::string alike;
    for (const char c : line) {
      const bool digit = c >= '0' && c <= '9';
      const bool length = alike.size() >= kLength.size() &&
                          (alike.compare(alike.size() - kLength.size(), kLength.size(), kLength) == 0 ||
                           (alike.back() >= '0' && alike.back() <= '9'));
      if (!digit || length)
        alike += c;
      else if (alike.empty() || alike.back() != '#')
        alike += '#';
    }
    lines.push_back(std::move(alike));
  }
  return lines;
}

// Each form given each mistake its arguments can take (MistakenCalls.lua),
// with the same object and arguments three times: every line is said at most
// once over the three calls, whichever call first makes it a mistake (a node
// added once is fine, added again is not), no line says "(null)", and none
// quotes a name of any length whole.
TEST_F(EveryBoundMistake, MadeThreeTimesIsSaidOnceNeverAsNullAndWithItsNamesCut) {
  const int count = static_cast<int>(number("#mistakes.cases"));
  ASSERT_GT(count, 4000);
  int made = 0;
  int failures = 0;
  std::set<std::string> writers;
  for (int i = 1; i <= count; ++i) {
    const std::string index = std::to_string(i);
    const std::string title = eval("mistakes.title(" + index + ")");
    if (!eval("mistakes.prepare(" + index + ")").empty()) continue;
    ++made;
    std::string log;
    {
      CapturedStdout out;
      for (int time = 0; time < 3; ++time) {
        const int top = lua_gettop(L);
        runAsHost(L, "return mistakes.call(" + index + ")");
        lua_settop(L, top);
      }
      log = asTheGuideShowsIt(out.text());
    }
    const std::string function = eval("bound.title(mistakes.cases[" + index + "].form)");
    const bool writes = std::find(std::begin(kWriteALineAtEveryCall), std::end(kWriteALineAtEveryCall), function) !=
                        std::end(kWriteALineAtEveryCall);
    if (writes) writers.insert(function);
    std::map<std::string, int> said;
    std::string again;
    const std::vector<std::string> lines = linesOf(log);
    for (const std::string& line : lines)
      if (++said[line] == 2 && !writes) again += line + "\n";
    const bool null = log.find("(null)") != std::string::npos;
    std::string whole;
    if (!writes)
      for (const std::string& line : lines)
        // The places looked in are listed whole, for the author to find them.
        if (line.substr(0, line.find(" (looked for in ")).find(kPastTheCut) != std::string::npos)
          whole += line.substr(0, 200) + "...\n";
    if (again.empty() && !null && whole.empty()) continue;
    ++failures;
    ADD_FAILURE() << title << (null ? ": a line says \"(null)\"\n" : "") << (again.empty() ? "" : ": said again\n")
                  << again << (whole.empty() ? "" : ": a name quoted whole\n") << whole << "the calls' log:\n"
                  << log.substr(0, 4000);
  }
  EXPECT_EQ(failures, 0) << "of " << made << " cases made";
  EXPECT_GT(made, count / 2);
  // Each function let off is still bound and called.
  EXPECT_EQ(writers.size(), std::size(kWriteALineAtEveryCall));
}

}  // namespace
}  // namespace cocos2d::testing
