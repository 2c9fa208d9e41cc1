// An edit box being typed into, holding a text of 100 to 1,000,000
// characters: the time of one key (and of one backspace), which should not
// grow with the text, and the resident size over 20,000 keys typed onto
// 100,000 characters, which should stay flat. Each key redraws the box's
// label, as a player's typing does; the host field alone, without a box or
// its labels, takes a key and a backspace on a text of 100,000 or 1,000,000
// characters, each asking its delegate with the text's length. Then a placeholder of 100, 1,000 or 10,000
// characters given to an idle box: the time to show it, which should not grow
// with it either.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/platform/ios/CustomUITextField.h"
#include "extensions/controls/CCEditBox.h"
#include "tests/support/HeadlessGL.h"

namespace {

using namespace cocos2d;
using namespace cocos2d::extension;

// Pages resident now, in kilobytes (the second number of /proc/self/statm).
double residentKilobytes() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1024;
}

// "w1 w2 w3 ..." cut to length characters: a chat line pasted many times.
std::string wordsOfLength(size_t length) {
  std::string text;
  for (int i = 1; text.size() < length; ++i) text += "w" + std::to_string(i) + " ";
  text.resize(length);
  return text;
}

// A box of 300 x 40 points holding the text, its keyboard open.
class TypedBox {
 public:
  explicit TypedBox(const std::string& text) {
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    box_ = CCEditBox::create(CCSize(300, 40));
    box_->retain();
    box_->setText(text.c_str());
    box_->touchDownAction(nullptr, CCControlEventTouchUpInside);
  }
  ~TypedBox() {
    box_->getImpl()->closeKeyboard();
    box_->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }
  void closeKeyboard() { box_->getImpl()->closeKeyboard(); }
  bool ok() const { return gl_.ok() && box_ != nullptr && box_->getImpl()->isEditing(); }
  void type(const char* key) { gl_.view()->hostTextInput(key); }
  void backspace() { gl_.view()->hostDeleteBackward(); }
  void setText(const std::string& text) { box_->setText(text.c_str()); }
  void setPlaceHolder(const std::string& text) { box_->setPlaceHolder(text.c_str()); }
  size_t length() { return std::char_traits<char>::length(box_->getText()); }

 private:
  HeadlessGL gl_{320, 480};
  CCEditBox* box_ = nullptr;
};

const char* const kKeys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", " "};

// Every 50 keys the text goes back to its length, outside the timing.
void keysOnText(benchmark::State& state, bool backspace) {
  const std::string text = wordsOfLength(size_t(state.range(0)));
  TypedBox box(text);
  if (!box.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  int keys = 0;
  for (auto _ : state) {
    if (keys == 50) {
      state.PauseTiming();
      box.setText(text);
      keys = 0;
      state.ResumeTiming();
    }
    if (backspace)
      box.backspace();
    else
      box.type(kKeys[keys % 10]);
    ++keys;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EditBoxKey(benchmark::State& state) { keysOnText(state, false); }
BENCHMARK(BM_EditBoxKey)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_EditBoxBackspace(benchmark::State& state) { keysOnText(state, true); }
BENCHMARK(BM_EditBoxBackspace)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// Two placeholders of the length, in turn, so each is drawn anew.
void BM_EditBoxPlaceholder(benchmark::State& state) {
  const std::string placeholders[2] = {wordsOfLength(size_t(state.range(0))),
                                       "x" + wordsOfLength(size_t(state.range(0)) - 1)};
  TypedBox box("");
  if (!box.ok()) {
    state.SkipWithError("no headless GL");
    return;
  }
  box.closeKeyboard();
  int turn = 0;
  for (auto _ : state) box.setPlaceHolder(placeholders[turn++ % 2]);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditBoxPlaceholder)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A key then a backspace, so the text keeps its length.
void BM_TextFieldKey(benchmark::State& state) {
  UITextFieldDelegate allowsEverything;
  CustomUITextField field;
  field.setDelegate(&allowsEverything);
  field.setText(wordsOfLength(size_t(state.range(0))));
  for (auto _ : state) {
    field.insertText("a");
    field.deleteBackward();
  }
  benchmark::DoNotOptimize(field.length());
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_TextFieldKey)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// 20,000 keys onto 100,000 characters: the resident size after the first
// 1,000 keys and after the last, and the growth per 1,000 keys between.
void BM_EditBoxResidentWhileTyping(benchmark::State& state) {
  constexpr int kKeysTyped = 20000;
  for (auto _ : state) {
    TypedBox box(wordsOfLength(size_t(state.range(0))));
    if (!box.ok()) {
      state.SkipWithError("no headless GL");
      return;
    }
    for (int i = 0; i < 1000; ++i) box.type(kKeys[i % 10]);
    const double first = residentKilobytes();
    for (int i = 1000; i < kKeysTyped; ++i) box.type(kKeys[i % 10]);
    const double last = residentKilobytes();
    state.counters["rss_after_1000_keys_MB"] = first / 1024;
    state.counters["rss_after_20000_keys_MB"] = last / 1024;
    state.counters["growth_per_1000_keys_KB"] = (last - first) / ((kKeysTyped - 1000) / 1000.0);
    state.counters["text_characters"] = double(box.length());
  }
}
BENCHMARK(BM_EditBoxResidentWhileTyping)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
