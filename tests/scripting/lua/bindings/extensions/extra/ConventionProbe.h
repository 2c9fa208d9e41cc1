#pragma once

#include <string>

namespace cocos2d::testing {

struct ProbeValue {
  int x = 0;
  int bump() { return ++x; }
};

// A second base, reached from scripts through the cast getter.
class ProbeSecondBase {
 public:
  virtual ~ProbeSecondBase() = default;
  int secondValue = 40;
  int second() const { return secondValue + 2; }
};

// Bound by ConventionProbe.pkg: one of each kind of parameter and result that
// extension units generate.
class ConventionProbe : public ProbeValue, public ProbeSecondBase {
 public:
  ConventionProbe() = default;
  explicit ConventionProbe(int start) : value(start) {}

  int value = 0;
  ProbeValue point;

  static int twice(int n) { return 2 * n; }
  int takeNumber(int n) { return n + 1; }
  bool takeBool(bool b) { return !b; }
  int takeValue(ProbeValue v) { return v.x; }
  int over(int a) { return a; }
  int over(int a, int b) { return a + b; }
  const ConventionProbe* asConst() const { return this; }
  const ProbeValue* constPoint() const { return &point; }
  int mutate() { return ++value; }
  int peek() const { return value; }
  // Both texts come back to the script after the count.
  int split(std::string& head, std::string& tail) {
    const std::string whole = head;
    const std::size_t at = whole.find(' ');
    head = whole.substr(0, at);
    tail = at == std::string::npos ? std::string() : whole.substr(at + 1);
    return int(whole.size());
  }
  void shout(std::string& text) {
    for (char& c : text) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
};

}  // namespace cocos2d::testing
