#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/platform/host/RunLoop.h"

namespace cocos2d {

// Hears the samples of the simulation source on the main thread.
class AccelerometerSimulationDelegate {
 public:
  virtual void accelerometerDidAccelerate(const CCAcceleration& sample) = 0;

 protected:
  ~AccelerometerSimulationDelegate() = default;
};

// The process's accelerometer: samples arrive as text datagrams
// "<unused>,<timestamp>,<x>,<y>,<z>" over UDP. A receiver thread queues them;
// the main run loop drains the queue before each refresh and hands each
// sample, in arrival order, to the delegate (or drops it when there is none).
// A datagram reaches the game on the refresh after it arrives, whichever that
// is; an input script's samples join the same queue on the refresh they name.
// Settings: "accelerometer.listen" (IPv4 address, default 127.0.0.1; "any"
// or 0.0.0.0 for every local address) and "accelerometer.port" (default 10552).
class AccelerometerSimulation : public RunLoopSource {
 public:
  // Longer datagrams are cut to this many bytes and read.
  static constexpr std::size_t kMaxDatagramBytes = 1024;
  // A datagram arriving while this many wait for the main thread is dropped,
  // so a flood cannot grow memory without bound.
  static constexpr std::size_t kMaxPending = 256;
  // Malformed datagrams logged one by one; past these, a count at most once a second.
  static constexpr unsigned kMalformedLoggedEach = 5;

  // Made on first call with the settings of that moment.
  static AccelerometerSimulation* getAccelerometer();
  // The shared source, or null when none has been made (no delegate ever asked).
  static AccelerometerSimulation* existingAccelerometer();
  // Stops and joins the receiver thread and closes the socket; the next
  // getAccelerometer makes a new source.
  static void purge();

  ~AccelerometerSimulation() override;

  // Not owned. Setting a delegate also hooks the drain into the main run loop.
  void setDelegate(AccelerometerSimulationDelegate* delegate);
  AccelerometerSimulationDelegate* getDelegate() const { return delegate_; }
  // The datagram source has no rate of its own; the interval is ignored.
  void setUpdateInterval(double seconds) { (void)seconds; }

  bool isListening() const { return socket_ >= 0; }
  // The port the socket is bound to (useful when the setting asked for 0).
  int boundPort() const { return boundPort_; }

  // Queues one datagram's text for the main thread (the receiver thread's
  // hand-off; safe from any thread).
  void queueDatagram(const char* text, std::size_t length);
  // Queues a sample made on the main thread (an input script's) behind the
  // datagrams waiting, never dropped by the cap, and drains the queue at once,
  // so that the sample reaches the delegate on the refresh that made it.
  void deliverSample(const CCAcceleration& sample);
  // Hands every queued sample to the delegate on the calling (main) thread.
  void drainPending();
  void beforeRefresh(std::uint64_t refreshIndex) override;

  // Reads one datagram's first kMaxDatagramBytes bytes, up to a NUL; false
  // for fewer than five fields. A field 1 to 4 reads as its numeric prefix,
  // 0 when it has none or it is not finite.
  static bool parseDatagram(const char* text, std::size_t length, CCAcceleration* sample);

 private:
  AccelerometerSimulation();
  bool openSocket();
  void startReceiver();
  void stopReceiver();
  void receiverLoop();

  AccelerometerSimulationDelegate* delegate_ = nullptr;
  int socket_ = -1;
  int boundPort_ = 0;
  int wakePipe_[2] = {-1, -1};
  std::thread thread_;
  std::mutex lock_;
  std::deque<std::string> pending_;
  std::atomic<unsigned> droppedOverflow_{0};
  // Main thread only.
  unsigned malformedLogged_ = 0;
  unsigned malformedUncounted_ = 0;
  double malformedReportedAt_ = -1e9;
};

}  // namespace cocos2d
