#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace cocos2d {

class RunLoop;

// The display link: calls its callback on every frameInterval-th refresh of
// the display while it is added to a run loop and not invalidated.
// The run loop keeps a link alive while it is added, so a link may be
// replaced and dropped by its owner from inside its own callback.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
 public:
  static std::shared_ptr<DisplayLink> create(std::function<void()> callback);

  // Ticks of the display per call; values below 1 count as 1 (every refresh).
  void setFrameInterval(int interval);
  int frameInterval() const { return frameInterval_; }
  // The next refresh ticks, whatever the interval; the interval counts from there.
  void tickOnNextRefresh() { refreshesSinceTick_ = frameInterval_ - 1; }

  // A link is in at most one run loop; adding it again does nothing.
  void addToRunLoop(RunLoop& loop);
  // Takes the link out of its run loop for good: no later tick calls back,
  // not even one that is already due in the current refresh.
  void invalidate();
  bool isValid() const { return valid_; }
  bool isInRunLoop() const { return loop_ != nullptr; }

 private:
  friend class RunLoop;
  explicit DisplayLink(std::function<void()> callback);
  // Counts a refresh and fires when frameInterval refreshes have passed.
  void refresh();

  std::function<void()> callback_;
  int frameInterval_ = 1;
  int refreshesSinceTick_ = 0;
  bool valid_ = true;
  RunLoop* loop_ = nullptr;
};

// Something the run loop asks for work before each refresh: the window's
// event pump, an input script.
class RunLoopSource {
 public:
  virtual ~RunLoopSource() = default;
  // refreshIndex counts refreshes from 0 since the loop was created.
  virtual void beforeRefresh(std::uint64_t refreshIndex) = 0;
  // After the refresh's links ticked, on the same clock reading.
  virtual void afterRefresh(std::uint64_t refreshIndex) { (void)refreshIndex; }
};

// The main thread's run loop, the engine's only clock. Refreshes come at 60 Hz:
// either paced by the real clock (a window) or on a virtual clock that runs
// as fast as possible and advances exactly 1/60 s per refresh (headless runs,
// deterministic).
class RunLoop {
 public:
  static constexpr double kRefreshPeriod = 1.0 / 60.0;

  static RunLoop& main();

  void setPaced(bool paced) { paced_ = paced; }
  bool isPaced() const { return paced_; }

  // One refresh: sources first, then every live link due in it, then the
  // sources again (afterRefresh).
  void refresh();
  // Runs refreshes until quit is requested or, when maxRefreshes >= 0, that
  // many have run; paced loops sleep to the next refresh. Returns the number run.
  std::uint64_t run(std::int64_t maxRefreshes = -1);
  // Shorthand for run(count) in tests.
  void runFrames(int count) { run(count); }
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Seconds since the loop started: refreshes / 60 on the virtual clock, the
  // monotonic clock when paced.
  double now() const;
  std::uint64_t refreshCount() const { return refreshCount_; }

  void addSource(RunLoopSource* source);
  void removeSource(RunLoopSource* source);
  std::size_t linkCount() const;

  // Drops links, sources and counters; for tests that need a fresh clock.
  void reset();

 private:
  friend class DisplayLink;
  void addLink(std::shared_ptr<DisplayLink> link);
  void removeLink(DisplayLink* link);
  void tellSources(void (RunLoopSource::*call)(std::uint64_t), std::uint64_t index);

  bool paced_ = false;
  bool quitRequested_ = false;
  std::uint64_t refreshCount_ = 0;
  double pacedStart_ = -1;
  std::vector<std::shared_ptr<DisplayLink>> links_;
  std::vector<std::shared_ptr<DisplayLink>> dueLinks_;
  std::vector<RunLoopSource*> sources_;
  std::vector<RunLoopSource*> dueSources_;
};

}  // namespace cocos2d
