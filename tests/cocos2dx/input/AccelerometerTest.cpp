/*
 * Tests the simulated accelerometer, which receives samples as comma-separated text in UDP
 * datagrams and passes them to a CCAccelerometerDelegate. A datagram is parsed, waits in a bounded
 * queue, and reaches the delegate when the main run loop runs a frame, turned to the interface
 * orientation. The tests therefore send first and then step frames with runFramesUntil, since
 * nothing is delivered in between. Setting a delegate starts the listener with the accelerometer
 * settings of that moment, so those must be set before it. The parser, the rotation and the queue
 * are also called directly where a socket would make the result depend on timing.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/platform/host/AccelerometerSimulation.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "support/CapturedStdout.h"
#include "support/SimulatedAccelerometerTest.h"

namespace cocos2d::testing {
namespace {

// Sends one datagram to the loopback address through a socket of its own. True means only that the
// system took the whole text; whether it has arrived is learned by running frames.
bool sendDatagram(int port, const std::string& text) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  // Port and address go out in network byte order: 10552 is 0x2938 and is stored as the bytes 29
  // 38.
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ssize_t sent = ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  ::close(fd);
  // sendto answers -1 on failure, so the size is cast to the signed type and a failure compares as
  // unequal.
  return sent == static_cast<ssize_t>(text.size());
}

// Notes the samples it hears and the thread it hears them on.
class Receiver : public CCAccelerometerDelegate {
 public:
  // Neither vector has a lock: the tests read them on the thread that runs the loop, which is also
  // where samples are expected to arrive.
  std::vector<CCAcceleration> samples;
  std::vector<std::thread::id> threads;
  void didAccelerate(CCAcceleration* sample) override {
    // Stores a copy, so the pointer is not needed after the call.
    samples.push_back(*sample);
    threads.push_back(std::this_thread::get_id());
  }
};

// Runs virtual frames of the main run loop until the receiver holds count
// samples; the wall-clock bound only keeps a lost datagram from hanging the test.
bool runFramesUntil(const Receiver& receiver, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // One frame may deliver several samples, so the receiver can hold more than count on return.
  // Tests that need an exact number check it themselves.
  while (receiver.samples.size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    RunLoop::main().runFrames(1);
    // Virtual frames take almost no real time, so the receiving thread is given a chance to run
    // between them.
    std::this_thread::yield();
  }
  return true;
}

class Accelerometer : public SimulatedAccelerometerTest {
 protected:
  void TearDown() override {
    SimulatedAccelerometerTest::TearDown();
    // The settings are shared by the whole process, so a value left behind would reach the tests
    // that follow.
    HostSettings::shared().remove("accelerometer.listen");
    HostSettings::shared().remove("screen.orientation");
  }
  // Asks the current source each time, because purge leads to a new source that may have another
  // port.
  int port() { return AccelerometerSimulation::getAccelerometer()->boundPort(); }
};

// A field reads as the C conversion reads it: its numeric prefix, or 0 when it
// has none (or is not finite, or past float's range). Only a datagram of fewer than five fields is refused.
TEST(AccelerometerDatagram, FieldsReadAsTheirNumericPrefixAndShortDatagramsAreRefused) {
  struct Case {
    std::string text;
    bool ok;
    double timestamp, x, y, z;
  };
  const std::size_t max = AccelerometerSimulation::kMaxDatagramBytes;
  // The z field's digits run across the cut: only those before it count.
  std::string acrossTheCut = "a,5,1,1,";
  // With a limit of 1024 and a prefix of 8 characters this adds 1015 zeros, so the 2 is byte 1024,
  // the last one read. The fives fall beyond it, and the field reads as 2.
  acrossTheCut += std::string(max - 1 - acrossTheCut.size(), '0') + "2" + "5555";
  // The largest float is about 3.4028e38, so 3.4e38 is kept and 3.5e38 reads as 0. In the refused
  // row padded with spaces the fourth comma lies past the limit, which leaves only four fields.
  const Case cases[] = {
      {"a,12.5,0.1,-0.2,-0.98", true, 12.5, 0.1, -0.2, -0.98},
      {",1,2,3,4", true, 1, 2, 3, 4},
      {"a, 1 ,2e-1, 3,4\n", true, 1, 0.2, 3, 4},
      {"a,1,2,3,4,extra,fields", true, 1, 2, 3, 4},
      {"a,abc,0.1,x,-0.98", true, 0, 0.1, 0, -0.98},
      {"a,1.5abc,2,3,4", true, 1.5, 2, 3, 4},
      {"a,1,2,,4", true, 1, 2, 0, 4},
      {"a,1,2,3,", true, 1, 2, 3, 0},
      {"a,nan,inf,-infinity,1e999", true, 0, 0, 0, 0},
      {"a,1,1e39,-1e300,3.5e38", true, 1, 0, 0, 0},
      {"a,1e39,3.4e38,-3.4e38,1e-30", true, 0, 3.4e38, -3.4e38, 1e-30},
      {acrossTheCut, true, 5, 1, 1, 2},
      {"a,1,2,3,4" + std::string(max, ' '), true, 1, 2, 3, 4},
      {"a,1,2,3", false, 0, 0, 0, 0},
      {"a,1,2,3" + std::string(max, ' ') + ",4", false, 0, 0, 0, 0},
      {"a", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Some texts are longer than a thousand characters, so failure messages show only their start.
    const std::string shortText = c.text.substr(0, 40);
    CCAcceleration sample;
    ASSERT_EQ(AccelerometerSimulation::parseDatagram(c.text.data(), c.text.size(), &sample), c.ok) << shortText;
    // A refused datagram promises nothing about the sample, so its fields are not compared.
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(sample.timestamp, c.timestamp) << shortText;
    EXPECT_DOUBLE_EQ(sample.x, c.x) << shortText;
    EXPECT_DOUBLE_EQ(sample.y, c.y) << shortText;
    EXPECT_DOUBLE_EQ(sample.z, c.z) << shortText;
  }
  CCAcceleration sample;
  EXPECT_FALSE(AccelerometerSimulation::parseDatagram(nullptr, 0, &sample));
}

TEST(AccelerometerOrientation, SamplesTurnWithTheInterface) {
  struct Case {
    InterfaceOrientation orientation;
    double x, y;
  };
  for (const Case& c :
       {Case{InterfaceOrientation::Portrait, 0.1, -0.2}, Case{InterfaceOrientation::PortraitUpsideDown, 0.2, -0.1},
        Case{InterfaceOrientation::LandscapeLeft, -0.2, -0.1}, Case{InterfaceOrientation::LandscapeRight, 0.2, 0.1}}) {
    // x and y differ in both size and sign, so a swap and a change of sign give different results.
    // For landscape left the new x is the old y, -0.2, and the new y is the old x negated, -0.1. z
    // does not change.
    CCAcceleration sample;
    sample.x = 0.1;
    sample.y = -0.2;
    sample.z = -0.98;
    rotateForOrientation(&sample, c.orientation);
    EXPECT_DOUBLE_EQ(sample.x, c.x) << int(c.orientation);
    EXPECT_DOUBLE_EQ(sample.y, c.y) << int(c.orientation);
    EXPECT_DOUBLE_EQ(sample.z, -0.98);
  }
}

TEST_F(Accelerometer, DatagramsArriveOnTheMainThreadInOrderAndTurned) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  ASSERT_TRUE(AccelerometerSimulation::getAccelerometer()->isListening());
  ASSERT_GT(port(), 0);

  // Set after the listener has started, so the orientation has to be looked up while samples are
  // coming in and not once at the start.
  HostSettings::shared().set("screen.orientation", "landscapeLeft");
  ASSERT_TRUE(sendDatagram(port(), "a,12.5,0.1,-0.2,-0.98"));
  ASSERT_TRUE(sendDatagram(port(), "a,13,0,0,1"));
  ASSERT_TRUE(sendDatagram(port(), "a,14,0,0,2"));
  ASSERT_TRUE(runFramesUntil(receiver, 3));
  // The timestamps 12.5, 13 and 14 serve as sequence numbers to check the order.
  EXPECT_DOUBLE_EQ(receiver.samples[0].timestamp, 12.5);
  EXPECT_DOUBLE_EQ(receiver.samples[0].x, -0.2);
  EXPECT_DOUBLE_EQ(receiver.samples[0].y, -0.1);
  EXPECT_DOUBLE_EQ(receiver.samples[0].z, -0.98);
  EXPECT_DOUBLE_EQ(receiver.samples[1].timestamp, 13);
  EXPECT_DOUBLE_EQ(receiver.samples[2].timestamp, 14);
  for (std::thread::id id : receiver.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// Listeners may narrow a sample to float: a value past its range would turn
// into infinity there, so it arrives as 0, as infinity itself does.
TEST_F(Accelerometer, ValuesFloatCannotHoldArriveAsZero) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  ASSERT_TRUE(AccelerometerSimulation::getAccelerometer()->isListening());
  ASSERT_TRUE(sendDatagram(port(), "a,1,1e39,-1e300,3.5e38"));
  // The limit covers the timestamp too: 4e38 arrives as 0, while 3.4e38 in the next field still
  // fits.
  ASSERT_TRUE(sendDatagram(port(), "a,4e38,3.4e38,-3.4e38,0.5"));
  ASSERT_TRUE(runFramesUntil(receiver, 2));
  const double want[2][4] = {{1, 0, 0, 0}, {0, 3.4e38, -3.4e38, 0.5}};
  for (int i = 0; i < 2; ++i) {
    const CCAcceleration& got = receiver.samples[i];
    EXPECT_DOUBLE_EQ(got.timestamp, want[i][0]) << i;
    EXPECT_DOUBLE_EQ(got.x, want[i][1]) << i;
    EXPECT_DOUBLE_EQ(got.y, want[i][2]) << i;
    EXPECT_DOUBLE_EQ(got.z, want[i][3]) << i;
  }
}

TEST_F(Accelerometer, LongDatagramsAreCutAndReadAndShortOnesDropped) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  ASSERT_TRUE(AccelerometerSimulation::getAccelerometer()->isListening());
  CapturedStdout out;
  const std::size_t max = AccelerometerSimulation::kMaxDatagramBytes;
  std::string oversized = "a,1,0,0,";
  oversized += std::string(max - 1 - oversized.size(), '0') + "2" + std::string(max, '5');
  ASSERT_TRUE(sendDatagram(port(), oversized));
  // The short datagram goes between two that are accepted, so by the time the second of those
  // arrives it has been handled. The two extra frames below would show it if it had been queued.
  ASSERT_TRUE(sendDatagram(port(), "a,2,1,1"));
  ASSERT_TRUE(sendDatagram(port(), "a,3,one,1,1"));
  ASSERT_TRUE(runFramesUntil(receiver, 2));
  RunLoop::main().runFrames(2);
  ASSERT_EQ(receiver.samples.size(), 2u) << "the datagram of four fields is dropped";
  EXPECT_DOUBLE_EQ(receiver.samples[0].timestamp, 1);
  EXPECT_DOUBLE_EQ(receiver.samples[0].z, 2) << "read up to its 1024th byte";
  EXPECT_DOUBLE_EQ(receiver.samples[1].timestamp, 3);
  EXPECT_DOUBLE_EQ(receiver.samples[1].x, 0) << "a field that is not a number reads as 0";
  EXPECT_DOUBLE_EQ(receiver.samples[1].y, 1);
  const std::string log = out.text();
  EXPECT_NE(log.find("malformed datagram dropped"), std::string::npos) << log;
}

// Samples wait for the main thread in a bounded queue: past the bound the
// newest are dropped, the waiting ones keep their order, and a line counts them.
TEST_F(Accelerometer, ASampleArrivingWhileTheQueueIsFullIsDropped) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  AccelerometerSimulation* source = AccelerometerSimulation::getAccelerometer();
  const std::size_t bound = AccelerometerSimulation::kMaxPending;
  CapturedStdout out;
  // The datagrams are queued directly, without the socket, so none can be lost on the way and the
  // counts are exact. No frame runs during the loop, so the first 256 fill the queue and the last
  // 44 are dropped.
  for (std::size_t i = 0; i < bound + 44; ++i) {
    const std::string text = "a," + std::to_string(i) + ",0,0,0";
    source->queueDatagram(text.data(), text.size());
  }
  // A single frame has to empty the whole queue, not one sample per frame.
  RunLoop::main().runFrames(1);
  ASSERT_EQ(receiver.samples.size(), bound);
  for (std::size_t i = 0; i < bound; ++i) ASSERT_DOUBLE_EQ(receiver.samples[i].timestamp, double(i));
  EXPECT_NE(out.text().find("dropped 44 sample(s) that arrived while 256 were waiting"), std::string::npos)
      << out.text();
  const std::string next = "a,1000,0,0,0";
  source->queueDatagram(next.data(), next.size());
  RunLoop::main().runFrames(1);
  ASSERT_EQ(receiver.samples.size(), bound + 1) << "the drained queue takes samples again";
  EXPECT_DOUBLE_EQ(receiver.samples.back().timestamp, 1000);
}

// A flood of malformed datagrams logs a few lines, then a count at most once
// a second (of the run loop's clock).
TEST_F(Accelerometer, AFloodOfMalformedDatagramsLogsAFewLinesAndThenCounts) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  ASSERT_TRUE(AccelerometerSimulation::getAccelerometer()->isListening());
  CapturedStdout out;
  // The valid datagram closing each flood marks its end: once its sample arrives, the malformed
  // ones before it have been received.
  auto flood = [&](int count, const char* sentinel) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(sendDatagram(port(), "bad"));
    ASSERT_TRUE(sendDatagram(port(), sentinel));
  };
  flood(50, "a,1,0,0,0");
  ASSERT_TRUE(runFramesUntil(receiver, 1));
  flood(20, "a,2,0,0,0");
  ASSERT_TRUE(runFramesUntil(receiver, 2));
  // Gives the run loop's clock enough time for the last once-a-second count to come due.
  RunLoop::main().runFrames(61);
  const std::string log = out.text();
  // The receiving thread may hand a flood over across several frames, so how the
  // 65 uncounted datagrams split between the counting lines depends on timing.
  size_t each = 0;
  for (size_t at = log.find("malformed datagram dropped"); at != std::string::npos;
       at = log.find("malformed datagram dropped", at + 1)) {
    ++each;
  }
  unsigned counted = 0;
  size_t reports = 0;
  // Other log lines share this prefix, so a match counts only if a number follows it directly.
  // Searching from one past the last match keeps the loop moving.
  for (size_t at = log.find("accelerometer: "); at != std::string::npos; at = log.find("accelerometer: ", at + 1)) {
    unsigned n = 0;
    if (std::sscanf(log.c_str() + at, "accelerometer: %u more malformed datagram(s) dropped", &n) == 1) {
      counted += n;
      ++reports;
    }
  }
  EXPECT_EQ(each, AccelerometerSimulation::kMalformedLoggedEach) << log;
  // The floods hold 50 + 20 = 70 malformed datagrams. Those not logged singly must all turn up in
  // the counts, however these are split.
  EXPECT_EQ(counted, 70u - AccelerometerSimulation::kMalformedLoggedEach) << log;
  EXPECT_GE(reports, 1u) << log;
}

TEST_F(Accelerometer, ShutdownJoinsTheReceiverAndFreesThePort) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  // Kept before the purge, because port() would afterwards ask the new source.
  const int firstPort = port();
  ASSERT_TRUE(sendDatagram(firstPort, "a,1,0,0,0"));
  ASSERT_TRUE(runFramesUntil(receiver, 1));

  // The purge has to close the socket before the next setDelegate, which binds the same port and
  // would otherwise fail to listen.
  AccelerometerSimulation::purge();
  HostSettings::shared().set("accelerometer.port", std::to_string(firstPort));
  accelerometer_.setDelegate(&receiver);
  ASSERT_TRUE(AccelerometerSimulation::getAccelerometer()->isListening())
      << "after a purge the port is free again for a new source";
  EXPECT_EQ(port(), firstPort);
  ASSERT_TRUE(sendDatagram(firstPort, "a,2,0,0,0"));
  ASSERT_TRUE(runFramesUntil(receiver, 2));
  EXPECT_DOUBLE_EQ(receiver.samples[1].timestamp, 2);
}

TEST_F(Accelerometer, DefaultPortOnTheLoopbackAddress) {
  HostSettings::shared().remove("accelerometer.port");
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  // The default port is fixed and another process may hold it, so the test is then skipped and not
  // failed.
  if (!AccelerometerSimulation::getAccelerometer()->isListening()) {
    GTEST_SKIP() << "port 10552 is in use by another process";
  }
  EXPECT_EQ(port(), 10552);
  ASSERT_TRUE(sendDatagram(10552, "a,12.5,0.1,-0.2,-0.98"));
  ASSERT_TRUE(runFramesUntil(receiver, 1));
  EXPECT_DOUBLE_EQ(receiver.samples[0].x, 0.1) << "portrait by default";
  EXPECT_DOUBLE_EQ(receiver.samples[0].y, -0.2);
}

// The setting is refused as it is read, and the loopback default listens.
TEST_F(Accelerometer, BadListenSettingsFallBackToLoopback) {
  // The capture begins before the setting is changed, so the message is caught whether it is
  // written at the change or when the listener starts.
  CapturedStdout out;
  HostSettings::shared().set("accelerometer.listen", "not an address");
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  EXPECT_NE(out.text().find("accelerometer.listen = \"not an address\" is not an IPv4 address or \"any\"; the "
                            "default \"127.0.0.1\" is kept"),
            std::string::npos)
      << out.text();
  // Delivery over the loopback address shows that the default really is in use, beyond what the
  // log says.
  ASSERT_TRUE(sendDatagram(port(), "a,1,0,0,0"));
  ASSERT_TRUE(runFramesUntil(receiver, 1));
}

}  // namespace
}  // namespace cocos2d::testing
