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

namespace cocos2d::testing {
namespace {

bool sendDatagram(int port, const std::string& text) {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ssize_t sent = ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  ::close(fd);
  return sent == static_cast<ssize_t>(text.size());
}

// Notes the samples it hears and the thread it hears them on.
class Receiver : public CCAccelerometerDelegate {
 public:
  std::vector<CCAcceleration> samples;
  std::vector<std::thread::id> threads;
  void didAccelerate(CCAcceleration* sample) override {
    samples.push_back(*sample);
    threads.push_back(std::this_thread::get_id());
  }
};

// Runs virtual frames of the main run loop until the receiver holds count
// samples; the wall-clock bound only keeps a lost datagram from hanging the test.
bool runFramesUntil(const Receiver& receiver, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (receiver.samples.size() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    RunLoop::main().runFrames(1);
    std::this_thread::yield();
  }
  return true;
}

class Accelerometer : public ::testing::Test {
 protected:
  void SetUp() override {
    AccelerometerSimulation::purge();
    RunLoop::main().reset();
    HostSettings::shared().set("accelerometer.port", "0");
  }
  void TearDown() override {
    accelerometer_.setDelegate(nullptr);
    AccelerometerSimulation::purge();
    HostSettings::shared().remove("accelerometer.port");
    HostSettings::shared().remove("accelerometer.listen");
    HostSettings::shared().remove("screen.orientation");
    RunLoop::main().reset();
  }
  int port() { return AccelerometerSimulation::getAccelerometer()->boundPort(); }

  CCAccelerometer accelerometer_;
};

TEST(AccelerometerDatagram, FieldsAreReadOrTheDatagramIsRefused) {
  struct Case {
    const char* text;
    bool ok;
    double timestamp, x, y, z;
  };
  const Case cases[] = {
      {"a,12.5,0.1,-0.2,-0.98", true, 12.5, 0.1, -0.2, -0.98},
      {",1,2,3,4", true, 1, 2, 3, 4},
      {"a, 1 ,2e-1, 3,4\n", true, 1, 0.2, 3, 4},
      {"a,1,2,3,4,extra,fields", true, 1, 2, 3, 4},
      {"a,1,2,3", false, 0, 0, 0, 0},
      {"a,1,2,3,", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
      {"a,1,x,3,4", false, 0, 0, 0, 0},
      {"a,1,2abc,3,4", false, 0, 0, 0, 0},
      {"a,nan,2,3,4", false, 0, 0, 0, 0},
      {"a,1,inf,3,4", false, 0, 0, 0, 0},
      {"a,1,2,,4", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CCAcceleration sample;
    ASSERT_EQ(AccelerometerSimulation::parseDatagram(c.text, std::strlen(c.text), &sample), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_DOUBLE_EQ(sample.timestamp, c.timestamp) << c.text;
    EXPECT_DOUBLE_EQ(sample.x, c.x) << c.text;
    EXPECT_DOUBLE_EQ(sample.y, c.y) << c.text;
    EXPECT_DOUBLE_EQ(sample.z, c.z) << c.text;
  }
  std::string huge = "a,1,2,3,4" + std::string(AccelerometerSimulation::kMaxDatagramBytes, ' ');
  CCAcceleration sample;
  EXPECT_FALSE(AccelerometerSimulation::parseDatagram(huge.data(), huge.size(), &sample));
  EXPECT_FALSE(AccelerometerSimulation::parseDatagram(nullptr, 0, &sample));
}

TEST(AccelerometerDatagram, SeededRandomDatagramsAreReadOrRefusedWithinTheirBytes) {
  std::mt19937 random(20261213);
  const std::string alphabet = "0123456789.,-+eE aXn\n\t";
  for (int round = 0; round < 5000; ++round) {
    std::size_t length = random() % 64;
    if (round % 100 == 0) length = AccelerometerSimulation::kMaxDatagramBytes - 1 - random() % 4;
    // Exactly sized, so the sanitizer sees any read past the datagram.
    std::vector<char> bytes(length);
    for (char& byte : bytes) {
      byte = (random() % 4 == 0) ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
    }
    CCAcceleration sample;
    if (AccelerometerSimulation::parseDatagram(bytes.data(), bytes.size(), &sample)) {
      EXPECT_TRUE(std::isfinite(sample.x) && std::isfinite(sample.y) && std::isfinite(sample.z) &&
                  std::isfinite(sample.timestamp));
    }
  }
}

TEST(AccelerometerOrientation, SamplesTurnWithTheInterface) {
  struct Case {
    InterfaceOrientation orientation;
    double x, y;
  };
  for (const Case& c :
       {Case{InterfaceOrientation::Portrait, 0.1, -0.2}, Case{InterfaceOrientation::PortraitUpsideDown, 0.2, -0.1},
        Case{InterfaceOrientation::LandscapeLeft, -0.2, -0.1}, Case{InterfaceOrientation::LandscapeRight, 0.2, 0.1}}) {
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

  HostSettings::shared().set("screen.orientation", "landscapeLeft");
  ASSERT_TRUE(sendDatagram(port(), "a,12.5,0.1,-0.2,-0.98"));
  ASSERT_TRUE(sendDatagram(port(), "a,13,0,0,1"));
  ASSERT_TRUE(sendDatagram(port(), "a,14,0,0,2"));
  ASSERT_TRUE(runFramesUntil(receiver, 3));
  EXPECT_DOUBLE_EQ(receiver.samples[0].timestamp, 12.5);
  EXPECT_DOUBLE_EQ(receiver.samples[0].x, -0.2);
  EXPECT_DOUBLE_EQ(receiver.samples[0].y, -0.1);
  EXPECT_DOUBLE_EQ(receiver.samples[0].z, -0.98);
  EXPECT_DOUBLE_EQ(receiver.samples[1].timestamp, 13);
  EXPECT_DOUBLE_EQ(receiver.samples[2].timestamp, 14);
  for (std::thread::id id : receiver.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(Accelerometer, MalformedAndOversizedDatagramsAreDropped) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  ASSERT_TRUE(AccelerometerSimulation::getAccelerometer()->isListening());
  CapturedStdout out;
  std::string oversized = "a,1,1,1,1" + std::string(AccelerometerSimulation::kMaxDatagramBytes, ' ');
  ASSERT_TRUE(sendDatagram(port(), oversized));
  ASSERT_TRUE(sendDatagram(port(), "a,2,1,1"));
  ASSERT_TRUE(sendDatagram(port(), "a,3,one,1,1"));
  std::string longest = "a,4,1,1,1" + std::string(AccelerometerSimulation::kMaxDatagramBytes - 10, ' ');
  ASSERT_EQ(longest.size(), AccelerometerSimulation::kMaxDatagramBytes - 1);
  ASSERT_TRUE(sendDatagram(port(), longest));
  ASSERT_TRUE(runFramesUntil(receiver, 1));
  RunLoop::main().runFrames(2);
  ASSERT_EQ(receiver.samples.size(), 1u) << "only the well-formed datagram of 1023 bytes arrives";
  EXPECT_DOUBLE_EQ(receiver.samples[0].timestamp, 4);
  const std::string log = out.text();
  EXPECT_NE(log.find("dropped 1 datagram(s) of 1024 bytes or more"), std::string::npos) << log;
  EXPECT_NE(log.find("malformed datagram dropped"), std::string::npos) << log;
}

// A flood of malformed datagrams logs a few lines, then a count at most once
// a second (of the run loop's clock).
TEST_F(Accelerometer, AFloodOfMalformedDatagramsLogsAFewLinesAndThenCounts) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  ASSERT_TRUE(AccelerometerSimulation::getAccelerometer()->isListening());
  CapturedStdout out;
  auto flood = [&](int count, const char* sentinel) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(sendDatagram(port(), "bad"));
    ASSERT_TRUE(sendDatagram(port(), sentinel));
  };
  flood(50, "a,1,0,0,0");
  ASSERT_TRUE(runFramesUntil(receiver, 1));
  flood(20, "a,2,0,0,0");
  ASSERT_TRUE(runFramesUntil(receiver, 2));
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
  for (size_t at = log.find("accelerometer: "); at != std::string::npos; at = log.find("accelerometer: ", at + 1)) {
    unsigned n = 0;
    if (std::sscanf(log.c_str() + at, "accelerometer: %u more malformed datagram(s) dropped", &n) == 1) {
      counted += n;
      ++reports;
    }
  }
  EXPECT_EQ(each, AccelerometerSimulation::kMalformedLoggedEach) << log;
  EXPECT_EQ(counted, 70u - AccelerometerSimulation::kMalformedLoggedEach) << log;
  EXPECT_GE(reports, 1u) << log;
}

TEST_F(Accelerometer, ShutdownJoinsTheReceiverAndFreesThePort) {
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  const int firstPort = port();
  ASSERT_TRUE(sendDatagram(firstPort, "a,1,0,0,0"));
  ASSERT_TRUE(runFramesUntil(receiver, 1));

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
  if (!AccelerometerSimulation::getAccelerometer()->isListening()) {
    GTEST_SKIP() << "port 10552 is in use by another process";
  }
  EXPECT_EQ(port(), 10552);
  ASSERT_TRUE(sendDatagram(10552, "a,12.5,0.1,-0.2,-0.98"));
  ASSERT_TRUE(runFramesUntil(receiver, 1));
  EXPECT_DOUBLE_EQ(receiver.samples[0].x, 0.1) << "portrait by default";
  EXPECT_DOUBLE_EQ(receiver.samples[0].y, -0.2);
}

TEST_F(Accelerometer, BadListenSettingsFallBackToLoopback) {
  HostSettings::shared().set("accelerometer.listen", "not an address");
  CapturedStdout out;
  Receiver receiver;
  accelerometer_.setDelegate(&receiver);
  EXPECT_NE(out.text().find("is not an IPv4 address; 127.0.0.1 is used"), std::string::npos) << out.text();
  ASSERT_TRUE(sendDatagram(port(), "a,1,0,0,0"));
  ASSERT_TRUE(runFramesUntil(receiver, 1));
}

}  // namespace
}  // namespace cocos2d::testing
