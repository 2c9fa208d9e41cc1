// CCHTTPRequest with a native delegate against a loopback peer.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/network/CCHTTPRequest.h"
#include "tests/extensions/network/LoopbackServer.h"
#include "tests/support/CapturedStdout.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/LogText.h"
#include "tests/support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

using extra::CCHTTPRequest;

// Joins the callbacks into one comma-separated text, so that comparing it with "completed" checks
// the kind of outcome and also that it was told once: a second call would give
// "completed,completed". The status is read during the callback and is that of the latest one.
class RecordingDelegate : public extra::CCHTTPRequestDelegate {
 public:
  void onRequestCompleted(CCHTTPRequest* request) override { record("completed", request); }
  void onRequestFailed(CCHTTPRequest* request) override { record("failed", request); }
  std::string calls;
  int status = 0;

 private:
  void record(const char* name, CCHTTPRequest* request) {
    calls += calls.empty() ? name : std::string(",") + name;
    status = request->getResponseStatusCode();
  }
};

class HTTPRequest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own pool holds the autoreleased requests. TearDown pops it while the delegate,
    // the context and the server still exist, since members are destroyed only after TearDown.
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    previous_ = DirectorContext::installed();
    DirectorContext::install(&context_);
    // The port stays 0 when the server process could not be started or did not print one. A fatal
    // failure here skips the test body, but TearDown still runs, which is why the pool and
    // previous_ are set first.
    ASSERT_NE(server_.port(), 0);
  }
  void TearDown() override {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    DirectorContext::install(previous_);
  }

  // Runs frames until the request has told its delegate and let go of itself.
  bool finish(CCHTTPRequest* request) {
    // Both conditions are needed, because the request's extra reference may go a frame after the
    // delegate was told. The one reference left is the pool's. The result is false once the
    // default bound of 30 seconds has passed.
    return context_.runFramesUntil([&] { return !delegate_.calls.empty() && request->retainCount() == 1; });
  }

  ScratchFolder folder_;
  // Built from folder_, so it must be declared after it. Destruction runs in reverse, which ends
  // the server process before the folder object goes.
  LoopbackServer server_{folder_.path("")};
  SchedulerContext context_;
  DirectorContext* previous_ = nullptr;
  RecordingDelegate delegate_;
};

TEST_F(HTTPRequest, DelegateHearsTheOutcome) {
  CCHTTPRequest* request = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/missing").c_str());
  EXPECT_EQ(request->getRequestUrl(), server_.url("/missing"));
  ASSERT_TRUE(request->start());
  // A started request keeps its set-up.
  request->setRequestUrl("http://127.0.0.1:1/elsewhere");
  EXPECT_EQ(request->getRequestUrl(), server_.url("/missing"));
  EXPECT_FALSE(request->start());
  ASSERT_TRUE(finish(request));
  // An HTTP error status is still a completed transfer; "failed" is kept for one that did not end
  // properly, as with the redirect below.
  EXPECT_EQ(delegate_.calls, "completed");
  EXPECT_EQ(delegate_.status, 404);

  // Without this, finish() would find its first condition already met by the earlier request.
  delegate_.calls.clear();
  CCHTTPRequest* redirected = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/to-file").c_str());
  ASSERT_TRUE(redirected->start());
  ASSERT_TRUE(finish(redirected));
  EXPECT_EQ(delegate_.calls, "failed");
  EXPECT_EQ(redirected->getState(), extra::kCCHTTPRequestStateFailed);
}

TEST_F(HTTPRequest, CancelledBeforeStartStaysCancelledAndTellsNoDelegate) {
  CCHTTPRequest* request = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/slow").c_str());
  request->cancel();
  // Starting still succeeds, but the state set by cancel() must outlast it.
  ASSERT_TRUE(request->start());
  // finish() would not do here, since it waits for a delegate call that must not come.
  ASSERT_TRUE(context_.runFramesUntil([&] { return request->retainCount() == 1; }));
  EXPECT_EQ(request->getState(), extra::kCCHTTPRequestStateCancelled);
  EXPECT_EQ(delegate_.calls, "");
}

TEST_F(HTTPRequest, NullPostDataIsTheEmptyText) {
  CCHTTPRequest* request =
      CCHTTPRequest::createWithUrl(&delegate_, server_.url("/echo").c_str(), extra::kCCHTTPRequestMethodPOST);
  request->addPOSTValue("field", "value");
  // Null data replaces the field added before it, and the length of 5 must not cause a read
  // through the null pointer.
  request->setPOSTData(nullptr, 5);
  ASSERT_TRUE(request->start());
  ASSERT_TRUE(finish(request));
  EXPECT_EQ(delegate_.calls, "completed");
  EXPECT_EQ(request->getResponseString(), "");
}

TEST_F(HTTPRequest, UpdateBeforeStartTellsNothing) {
  CCHTTPRequest* request = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/missing").c_str());
  // Calls by hand what the scheduler calls on each frame. On an idle request it must neither tell
  // an outcome nor spoil the later start.
  request->update(0);
  EXPECT_EQ(delegate_.calls, "");
  ASSERT_TRUE(request->start());
  ASSERT_TRUE(finish(request));
  EXPECT_EQ(delegate_.calls, "completed");
}

TEST_F(HTTPRequest, TheFinalEventWithoutASchedulerStillEndsTheSelfReference) {
  CCHTTPRequest* request = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/missing").c_str());
  ASSERT_TRUE(request->start());
  // The worker's end shows in the results; no frame runs meanwhile.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (request->getResponseStatusCode() != 404 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  // The worker has stored its result by now, yet the delegate has heard nothing, because outcomes
  // are told from a frame's update.
  ASSERT_EQ(request->getResponseStatusCode(), 404);
  EXPECT_EQ(delegate_.calls, "");
  // Starting needs an installed scheduler, so the context is taken away only now. Its scheduler
  // still holds the request and is driven by hand, so the final update runs with no installed
  // scheduler to unschedule from.
  DirectorContext::install(nullptr);
  context_.runFrames(1);
  EXPECT_EQ(delegate_.calls, "completed");
  DirectorContext::install(&context_);
  // The scheduler lets go of it at its next update.
  context_.runFrames(1);
  EXPECT_EQ(request->retainCount(), 1u);
}

// A scheduler that drops the request's update while the transfer runs (the
// director purged) leaves nothing else holding it: it goes with its last
// owner, and its worker, told by the state, ends on its own.
TEST_F(HTTPRequest, ARequestItsSchedulerDropsGoesWithItsLastOwner) {
  CCHTTPRequest* request = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/slow").c_str());
  ASSERT_TRUE(request->start());
  // One frame passes with the transfer under way before the scheduler drops its updates.
  context_.runFrames(1);
  context_.getScheduler()->unscheduleAll();
  EXPECT_EQ(request->retainCount(), 1u) << "only the autorelease pool holds it";
  // Popping the pool gives up the last reference, so request must not be used from here on. The
  // new pool is there for TearDown to pop.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  // This frame would reach the request if the scheduler still had an update for it.
  context_.runFrames(1);
  EXPECT_EQ(delegate_.calls, "");
}

// A response is saved only into a regular file, as files are read only from
// one: a FIFO at the path, with or without a reader, and a folder are
// refused at once with one line each, and a regular file takes the body.
TEST_F(HTTPRequest, AResponseIsSavedOnlyIntoARegularFile) {
  CCHTTPRequest* request = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/missing").c_str());
  ASSERT_TRUE(request->start());
  ASSERT_TRUE(finish(request));
  ASSERT_EQ(request->getResponseString(), "missing");

  // read tells whether the test itself holds the FIFO open for reading during the save.
  struct Case {
    const char* what;
    std::string path;
    bool read;
    const char* why;
  };
  const Case cases[] = {
      {"a FIFO", folder_.path("alone.fifo"), false, "it is not a regular file"},
      {"a FIFO being read", folder_.path("read.fifo"), true, "it is not a regular file"},
      {"a folder", folder_.path("folder"), false, "it is a folder"},
  };
  std::filesystem::create_directory(folder_.path("folder"));
  for (const Case& c : cases) {
    if (c.path.find(".fifo") != std::string::npos) {
      ASSERT_EQ(mkfifo(c.path.c_str(), 0600), 0) << c.path;
    }
    // With O_NONBLOCK, opening for reading returns at once though nobody writes yet; a plain open
    // would wait for a writer and hang the test.
    const int reader = c.read ? ::open(c.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    CapturedStdout log;
    {
      // Opening a FIFO for writing can block until a reader comes, so the save runs under a
      // ten-second watchdog, and a true finish() means that it waited.
      FifoWatchdog watchdog(c.path, std::chrono::seconds(10), FifoWatchdog::Call::kWrites);
      EXPECT_EQ(request->saveResponseData(c.path.c_str()), 0u) << c.what;
      EXPECT_FALSE(watchdog.finish()) << c.what << ": waited for a reader";
    }
    const std::string text = log.text();
    EXPECT_EQ(occurrences(text, "CCHTTPRequest.saveResponseData: cannot write " + ccQuoted(c.path) + ": " + c.why), 1)
        << c.what << "\n"
        << text;
    if (reader >= 0) ::close(reader);
  }
  const std::string saved = folder_.path("saved.txt");
  // The temporary stream closes at the end of the statement, so the 24 characters are on disk
  // before the save. The 7 bytes of "missing" must replace them all, with no tail of the old text
  // left behind.
  std::ofstream(saved) << "an older and longer text";
  EXPECT_EQ(request->saveResponseData(saved.c_str()), 7u);
  EXPECT_EQ(readText(saved), "missing");
}

TEST_F(HTTPRequest, NoSchedulerNoStart) {
  DirectorContext::install(nullptr);
  CCHTTPRequest* request = CCHTTPRequest::createWithUrl(&delegate_, server_.url("/missing").c_str());
  // The refusal leaves the request idle, not failed, and the delegate is not needed to learn of
  // it.
  EXPECT_FALSE(request->start());
  EXPECT_EQ(request->getState(), extra::kCCHTTPRequestStateIdle);
  // Put back so that TearDown releases the request with the context in place, as in the other
  // tests.
  DirectorContext::install(&context_);
}

}  // namespace
}  // namespace cocos2d::testing
