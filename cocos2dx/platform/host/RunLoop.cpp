/*
 * Drives the engine's frames: a refresh calls the sources, then the display links, then the
 * sources again, and only then advances the refresh count. run() repeats this, sleeping between
 * refreshes when the loop is paced and going straight on when it is not. The loop shares ownership
 * of its links, but holds sources as plain pointers that must be removed before they die. Both
 * lists are copied before they are walked, so callbacks may change them.
 */
#include "cocos2dx/platform/host/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cocos2dx/script/ScriptListenerRun.h"

namespace cocos2d {

namespace {

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::shared_ptr<DisplayLink> DisplayLink::create(std::function<void()> callback) {
  return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(callback)));
}

DisplayLink::DisplayLink(std::function<void()> callback) : callback_(std::move(callback)) {}

void DisplayLink::setFrameInterval(int interval) {
  interval = interval < 1 ? 1 : interval;
  // A new rate counts from the change, as a new link would.
  if (interval != frameInterval_) refreshesSinceTick_ = 0;
  frameInterval_ = interval;
}

void DisplayLink::addToRunLoop(RunLoop& loop) {
  if (!valid_ || loop_) return;
  loop_ = &loop;
  refreshesSinceTick_ = 0;
  loop.addLink(shared_from_this());
}

void DisplayLink::invalidate() {
  valid_ = false;
  if (loop_) {
    RunLoop* loop = loop_;
    loop_ = nullptr;
    // May release the last reference to this link, so loop_ is cleared beforehand and no member is
    // touched afterwards.
    loop->removeLink(this);
  }
}

void DisplayLink::refresh() {
  if (!valid_ || !loop_) return;
  if (++refreshesSinceTick_ < frameInterval_) return;
  // Cleared before the callback, so that a tickOnNextRefresh() made inside it is kept.
  refreshesSinceTick_ = 0;
  if (callback_) callback_();
}

RunLoop& RunLoop::main() {
  static auto* loop = new RunLoop();
  return *loop;
}

void RunLoop::addLink(std::shared_ptr<DisplayLink> link) { links_.push_back(std::move(link)); }

void RunLoop::removeLink(DisplayLink* link) {
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [link](const std::shared_ptr<DisplayLink>& l) { return l.get() == link; }),
               links_.end());
}

void RunLoop::addSource(RunLoopSource* source) {
  if (source && std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void RunLoop::removeSource(RunLoopSource* source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

std::size_t RunLoop::linkCount() const { return links_.size(); }

void RunLoop::tellSources(void (RunLoopSource::*call)(std::uint64_t), std::uint64_t index) {
  // A snapshot, because a source or a tick may add or remove others.
  dueSources_.assign(sources_.begin(), sources_.end());
  // Looked up again before the call, because an earlier source may have removed this one and its
  // pointer may be dead.
  for (RunLoopSource* source : dueSources_)
    if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) (source->*call)(index);
  dueSources_.clear();
}

void RunLoop::refresh() {
  // Touches, timers and the director's drawing: one frame for the listeners.
  ScriptListenerRun::Frame frame;
  std::uint64_t index = refreshCount_;
  tellSources(&RunLoopSource::beforeRefresh, index);
  dueLinks_.assign(links_.begin(), links_.end());
  for (const std::shared_ptr<DisplayLink>& link : dueLinks_) link->refresh();
  dueLinks_.clear();
  tellSources(&RunLoopSource::afterRefresh, index);
  ++refreshCount_;
}

std::uint64_t RunLoop::run(std::int64_t maxRefreshes) {
  quitRequested_ = false;
  std::uint64_t ran = 0;
  // Back-dates the start by the refreshes already run: with a count of 120 it lies 2 s ago, so the
  // next refresh is due at once.
  if (paced_ && pacedStart_ < 0) pacedStart_ = monotonicSeconds() - refreshCount_ * kRefreshPeriod;
  while (!quitRequested_ && (maxRefreshes < 0 || ran < static_cast<std::uint64_t>(maxRefreshes))) {
    if (paced_) {
      double due = pacedStart_ + refreshCount_ * kRefreshPeriod;
      double wait = due - monotonicSeconds();
      // After a long stall, skip the missed refreshes instead of racing through them.
      if (wait < -0.25)
        pacedStart_ += -wait;
      else if (wait > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    refresh();
    ++ran;
  }
  return ran;
}

double RunLoop::now() const {
  if (paced_ && pacedStart_ >= 0) return monotonicSeconds() - pacedStart_;
  return refreshCount_ * kRefreshPeriod;
}

void RunLoop::reset() {
  // Links stay valid and are only detached, so they can be added again.
  for (const std::shared_ptr<DisplayLink>& link : links_) link->loop_ = nullptr;
  links_.clear();
  sources_.clear();
  refreshCount_ = 0;
  quitRequested_ = false;
  pacedStart_ = -1;
}

}  // namespace cocos2d
