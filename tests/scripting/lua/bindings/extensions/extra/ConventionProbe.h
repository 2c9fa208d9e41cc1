#pragma once

namespace cocos2d::testing {

struct ProbeValue {
  int x = 0;
  int bump() { return ++x; }
};

// Bound by ConventionProbe.pkg: one of each kind of parameter and result that
// extension units generate.
class ConventionProbe {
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
};

}  // namespace cocos2d::testing
