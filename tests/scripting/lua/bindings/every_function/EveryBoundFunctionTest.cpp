// Every bound function, as the packages and the declarations of what is
// written by hand list it (the build's lua_api_calls.lua), called by one rule
// rather than by cases written for it: a binding added later is called too.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/every_function/BoundCallsTest.h"

namespace cocos2d::testing {
namespace {

class EveryBoundFunction : public BoundCallsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(BoundCallsTest::SetUp());
    run(kCalls);
  }

  // Calls prepared with their arguments beforehand, so that what making an
  // object logs stays out of what the calls log.
  static constexpr const char* kCalls = R"(
    prepared = {}
    function prepare(form, position, given, count)
      for _ = 1, count do
        local arguments, why = bound.arguments(form, position, given, true)
        if not arguments then return why end
        prepared[#prepared + 1] = {form = form, arguments = arguments}
      end
      return ""
    end
    function callPrepared()
      local shown = {}
      for _, call in ipairs(prepared) do shown[#shown + 1] = bound.call(call.form, call.arguments) end
      prepared = {}
      return table.concat(shown, "\n")
    end
    -- Each case hears its lines as the first calls of a run do.
    function forgetWhatWasSaid() debug.getregistry()["varnowe.said"] = nil end
  )";

  // The results of count calls, one a line, and what they logged; "" and a
  // failure when the arguments cannot be made.
  struct Outcome {
    std::string results;
    std::string log;
  };
  Outcome calls(const std::string& form, int position, const char* given, int count) {
    const std::string why =
        eval("prepare(" + form + ", " + std::to_string(position) + ", " + given + ", " + std::to_string(count) + ")");
    if (!why.empty()) {
      ADD_FAILURE() << eval("bound.title(" + form + ")") << ": " << why;
      return {};
    }
    CapturedStdout log;
    const int top = lua_gettop(L);
    std::string results = "<error>";
    if (runAsHost(L, "return callPrepared()") == 0) results = lua_tostring(L, -1);
    lua_settop(L, top);
    // Every call is made from the same line of BoundCalls.lua, which each line ends with.
    static const std::regex place(" \\(called from [^)]*\\)$");
    std::istringstream lines(asTheGuideShowsIt(log.text()));
    std::string said;
    for (std::string line; std::getline(lines, line);) said += std::regex_replace(line, place, "") + "\n";
    return {results, said};
  }
};

std::string repeated(const std::string& line, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += (i > 0 ? "\n" : "") + line;
  return lines;
}

// What a call that reads nil as "" must do as with "": the same results and
// lines, counts and ids aside (calls on a shared object add up), and without
// the lines a socket's own thread logs whenever it gets to them (the guide's
// reading may have taken their "WebSocket: " for a prefix).
std::string asComparable(const std::string& text) {
  static const std::regex numbers("[0-9]+");
  std::istringstream lines(text);
  std::string kept;
  // Written from another thread, such a line can land inside another or
  // leave an empty one behind.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.find("cannot connect to ") == std::string::npos) kept += line + "\n";
  return std::regex_replace(kept, numbers, "#");
}

// What a call answers, one result a line, as its row's outcome says: "answers
// nil", "answers false", "answers 0xFEEDBAB", "does nothing", "keeps the
// current one"; "goes on without it" makes an object of the class.
std::string answerOf(const std::string& outcome, const std::string& made) {
  if (outcome == "does nothing" || outcome == "keeps the current one") return "none";
  if (outcome == "goes on without it") return "a " + made;
  const std::string answer = outcome.substr(outcome.find(' ') + 1);
  if (answer == "nil" || answer == "false") return answer;
  return std::to_string(std::stoul(answer, nullptr, 0));
}

// nil in each text place of every form, twice: a file, a folder or a resource
// (a marked parameter) is not used, the call answers as its row says and one
// line names the function and the argument, and "" too where the mark says so,
// in a line of its own after nil's;
// an image the function does without reaches it as none, said the same way,
// and the call goes on; any other text reads nil as "", or refuses it with the
// argument error, as its row says. A marked parameter with a default takes it
// for nil, as when it is left out, without a line; a marked place whose nil
// another form takes as an object gives what its row says that form does,
// with the marked place's line.
TEST_F(EveryBoundFunction, NilInEachTextPlaceDoesWhatItsRowSays) {
  const int count = static_cast<int>(number("#bound.texts"));
  ASSERT_GT(count, 300);
  for (int i = 1; i <= count; ++i) {
    const std::string form = "bound.texts[" + std::to_string(i) + "].form";
    const std::string argument = "bound.texts[" + std::to_string(i) + "].argument";
    const int position = static_cast<int>(number("bound.texts[" + std::to_string(i) + "].position"));
    const std::string title = eval("bound.title(" + form + ")");
    const std::string name = eval(argument + ".name");
    const std::string kind = eval(argument + ".nil_kind");
    const std::string made = eval(form + ".class");
    const std::string where = title + " (" + name + ", form of " + eval("#" + form + ".arguments") + ")";
    const std::string objectFormOutcome = eval("tostring(" + argument + ".object_form_outcome)");
    run("forgetWhatWasSaid()");
    if (eval(argument + ".takes_default") == "true") {
      calls(form, position, "bound.leftOut", 1);
      const Outcome leftOut = calls(form, position, "bound.leftOut", 2);
      const Outcome given = calls(form, position, "nil", 2);
      EXPECT_EQ(asComparable(given.results), asComparable(leftOut.results)) << where;
      EXPECT_EQ(asComparable(given.log), asComparable(leftOut.log)) << where;
    } else if (objectFormOutcome != "nil") {
      const Outcome given = calls(form, position, "nil", 2);
      EXPECT_EQ(given.results, repeated(answerOf(objectFormOutcome, made), 2)) << where;
      EXPECT_EQ(given.log, title + " was given nil for its " + name + "; it " + objectFormOutcome + "\n") << where;
    } else if (kind == "said") {
      const std::string outcome = eval(form + ".outcome");
      const Outcome given = calls(form, position, "nil", 2);
      EXPECT_EQ(given.results, repeated(answerOf(outcome, made), 2)) << where;
      EXPECT_EQ(given.log, title + " was given nil for its " + name + "; it " + outcome + "\n") << where;
      if (eval(argument + ".empty_said") == "true") {
        const Outcome again = calls(form, position, "''", 2);
        EXPECT_EQ(again.results, repeated(answerOf(outcome, made), 2)) << where;
        EXPECT_EQ(again.log, title + " was given \"\" for its " + name + "; it " + outcome + "\n")
            << where << ": \"\" after nil is a line of its own";
      }
    } else if (kind == "none") {
      // Every such image of the form is nil, so that the engine, given none,
      // says nothing of its own: each is said once over both calls.
      const std::string outcome = eval(form + ".none_outcome");
      std::string lines;
      for (int at = 1; at <= static_cast<int>(number("#" + form + ".arguments")); ++at) {
        const std::string other = form + ".arguments[" + std::to_string(at) + "]";
        if (eval(other + ".nil_kind") == "none")
          lines += title + " was given nil for its " + eval(other + ".name") + "; it " + outcome + "\n";
      }
      const Outcome given = calls(form, position, "nil", 2);
      EXPECT_EQ(given.log, lines) << where;
      EXPECT_EQ(given.results, repeated(answerOf(outcome, made), 2)) << where;
    } else if (kind == "empty") {
      calls(form, position, "''", 1);
      const Outcome empty = calls(form, position, "''", 2);
      const Outcome given = calls(form, position, "nil", 2);
      EXPECT_EQ(asComparable(given.results), asComparable(empty.results)) << where;
      EXPECT_EQ(asComparable(given.log), asComparable(empty.log)) << where;
    } else if (kind == "refused") {
      const Outcome given = calls(form, position, "nil", 2);
      EXPECT_EQ(given.results.rfind("error: ", 0), 0u) << where << "\n" << given.results;
      EXPECT_NE(given.results.find("error in function '" + eval(form + ".name") + "'."), std::string::npos)
          << where << "\n"
          << given.results;
    } else {
      // A null text that means something of its own: its row's note says what.
      calls(form, position, "nil", 2);
    }
    if (kind == "said" && eval(argument + ".empty_said") == "true") {
      const std::string outcome = eval(form + ".outcome");
      run("forgetWhatWasSaid()");
      const Outcome empty = calls(form, position, "''", 2);
      EXPECT_EQ(empty.results, repeated(answerOf(outcome, made), 2)) << where;
      EXPECT_EQ(empty.log, title + " was given \"\" for its " + name + "; it " + outcome + "\n") << where;
    }
  }
}

// The rows of a function in the reference: under its class's heading, or
// any row of the name for a package's own function.
std::vector<std::string> rowsOf(const std::string& reference, const std::string& className,
                                const std::string& function) {
  std::vector<std::string> rows;
  std::istringstream lines(reference);
  bool inClass = className.empty();
  for (std::string row; std::getline(lines, row);) {
    if (!className.empty() && row.rfind("### ", 0) == 0) inClass = row == "### " + className;
    if (inClass && row.rfind("| `" + function + "` |", 0) == 0) rows.push_back(row);
  }
  return rows;
}

// Whether a row of the list says of the argument what nil does.
bool aRowSays(const std::vector<std::string>& rows, const std::string& argument, const std::string& outcome) {
  const std::regex said("nil for [^|]*`" + argument + "`[^|]* " + outcome);
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return std::regex_search(row, said); });
}

// nil in each object place of every form, twice, the form's other objects
// being objects of their classes: what the call does is what the form's row
// says. A needed object is not used, the call answers as its row says and one
// line names the function and the argument; one the function goes on
// without, or keeps, is said the same way; one that means none is taken
// without a line; one refused raises the argument error, or the engine's own
// error where the row says so.
TEST_F(EveryBoundFunction, NilInEachObjectPlaceDoesWhatItsRowSays) {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const int count = static_cast<int>(number("#bound.objects"));
  ASSERT_GT(count, 300);
  int checked = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string place = "bound.objects[" + std::to_string(i) + "]";
    const std::string form = place + ".form";
    const std::string argument = place + ".argument";
    const int position = static_cast<int>(number(place + ".position"));
    const std::string title = eval("bound.title(" + form + ")");
    const std::string name = eval(argument + ".name");
    const std::string kind = eval(argument + ".nil_object");
    const std::string where = title + " (" + name + ", form of " + eval("#" + form + ".arguments") + ")";
    // A form whose object or other arguments cannot be made is not called.
    if (eval("select(2, bound.arguments(" + form + ", " + std::to_string(position) + ", nil, true)) or ''") != "")
      continue;
    run("forgetWhatWasSaid()");
    const Outcome given = calls(form, position, "nil", 2);
    const std::string className = eval("tostring(" + form + ".class)");
    const std::vector<std::string> rows = rowsOf(reference, className == "nil" ? "" : className, eval(form + ".name"));
    // A form whose other arguments cannot be given (a value scripts cannot
    // make) fails in its argument check, whatever this place holds.
    const int counted = position + (className == "nil" ? 0 : 1);
    const size_t refused = given.results.find("error in function '");
    if (refused != std::string::npos &&
        given.results.find("argument #" + std::to_string(counted) + " is 'nil'", refused) == std::string::npos)
      continue;
    ++checked;
    if (kind == "said") {
      const std::string outcome = eval(form + ".outcome");
      EXPECT_EQ(given.results, repeated(answerOf(outcome, eval(form + ".class")), 2)) << where;
      EXPECT_EQ(given.log, title + " was given nil for its " + name + "; it " + outcome + "\n") << where;
      EXPECT_TRUE(aRowSays(rows, name, outcome + ", said once in the log")) << where;
    } else if (kind == "none") {
      const std::string outcome = eval(form + ".none_outcome");
      EXPECT_EQ(given.results.find("error"), std::string::npos) << where << "\n" << given.results;
      if (outcome == "keeps the current one") {
        EXPECT_EQ(given.results, repeated("none", 2)) << where;
      }
      if (outcome == "goes on without it") {
        EXPECT_EQ(given.results.find("nil"), std::string::npos) << where;
      }
      EXPECT_EQ(given.log.rfind(title + " was given nil for its " + name + "; it " + outcome + "\n", 0), 0u)
          << where << "\n"
          << given.log;
      EXPECT_TRUE(aRowSays(rows, name, outcome + ", said once in the log")) << where;
    } else if (kind == "meansnone" || kind == "nullable") {
      EXPECT_EQ(given.results.find("error"), std::string::npos) << where << "\n" << given.results;
      EXPECT_EQ(given.log.find("was given nil"), std::string::npos) << where << "\n" << given.log;
      if (kind == "meansnone") {
        EXPECT_TRUE(aRowSays(rows, name, "means none")) << where;
      }
    } else if (kind == "refused") {
      EXPECT_NE(given.results.find("error in function '" + eval(form + ".name") + "'.\n     argument #" +
                                   std::to_string(counted) + " is 'nil'; 'value' expected."),
                std::string::npos)
          << where << "\n"
          << given.results;
      EXPECT_TRUE(aRowSays(rows, name, "raises the argument error")) << where;
    } else if (kind == "raises") {
      EXPECT_EQ(given.results.rfind("error: ", 0), 0u) << where << "\n" << given.results;
      EXPECT_TRUE(aRowSays(rows, name, "raises an error")) << where;
    } else {
      ADD_FAILURE() << where << ": no rule for " << kind;
    }
  }
  EXPECT_GT(checked, count / 2);
}

// A name holding a NUL byte in each place of a file, a folder or a resource
// (a marked text), twice: refused as the mark refuses nil, the engine never
// reading the name cut short ("image.png" is there to be read), and one line
// over both calls names the function and the argument. An image the function
// does without reaches it as none; its other such images are nil, each said.
TEST_F(EveryBoundFunction, ANameHoldingANulByteIsRefusedInEveryMarkedPlace) {
  const int count = static_cast<int>(number("#bound.texts"));
  for (int i = 1; i <= count; ++i) {
    const std::string form = "bound.texts[" + std::to_string(i) + "].form";
    const std::string argument = "bound.texts[" + std::to_string(i) + "].argument";
    const std::string kind = eval(argument + ".nil_kind");
    if (kind != "said" && kind != "none") continue;
    const int position = static_cast<int>(number("bound.texts[" + std::to_string(i) + "].position"));
    const std::string title = eval("bound.title(" + form + ")");
    const std::string name = eval(argument + ".name");
    const std::string where = title + " (" + name + ", form of " + eval("#" + form + ".arguments") + ")";
    const bool none = kind == "none" && eval(argument + ".takes_default") != "true";
    const std::string outcome = eval(form + (none ? ".none_outcome" : ".outcome"));
    std::string lines;
    for (int at = 1; at <= static_cast<int>(number("#" + form + ".arguments")); ++at) {
      const std::string other = form + ".arguments[" + std::to_string(at) + "]";
      if (at == position)
        lines += title + " was given a name holding a NUL byte for its " + name + "; it " + outcome + "\n";
      else if (none && eval(other + ".nil_kind") == "none")
        lines += title + " was given nil for its " + eval(other + ".name") + "; it " + outcome + "\n";
    }
    run("forgetWhatWasSaid()");
    const Outcome given = calls(form, position, "'image.png\\0.txt'", 2);
    EXPECT_EQ(given.results, repeated(answerOf(outcome, eval(form + ".class")), 2)) << where;
    EXPECT_EQ(given.log, lines) << where;
  }
}

// Every form the API renames over the engine function it calls, given nil for
// self: its self error names the script's function, or the engine's where the
// API renames it so (marked in its package); a function on the class, given
// no class, names the script's function in its argument error.
TEST_F(EveryBoundFunction, RenamedFunctionsNameTheirFunctionAsTheApiDoes) {
  const int count = static_cast<int>(number("#bound.renamed"));
  ASSERT_GT(count, 15);
  for (int i = 1; i <= count; ++i) {
    const std::string form = "bound.renamed[" + std::to_string(i) + "]";
    const std::string where = eval("bound.title(" + form + ")") + " (" + eval(form + ".engine_name") + ")";
    if (eval(form + ".on_class") == "true") {
      EXPECT_NE(eval("bound.call(" + form + ", {n = 1, 5})")
                    .find("error: error in function '" + eval(form + ".name") + "'.\n     argument #1 is 'number'"),
                std::string::npos)
          << where;
      continue;
    }
    const std::string named = eval(form + (eval(form + ".engine_named") == "true" ? ".engine_name" : ".name"));
    const std::string why = eval("prepare(" + form + ", 0, nil, 1)");
    ASSERT_EQ(why, "") << where;
    run("prepared[1].arguments[1] = nil");
    EXPECT_EQ(eval("callPrepared()"), "error: invalid 'self' in function '" + named + "'") << where;
  }
}

}  // namespace
}  // namespace cocos2d::testing
