#include "cocos2dx/platform/host/AccelerometerSimulation.h"
#include "cocos2dx/base/ccSharedPurge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d {

namespace {

// Owns the shared source; at process exit its destructor stops the receiver
// thread, so no thread outlives the statics.
struct SharedSimulation {
  std::unique_ptr<AccelerometerSimulation> instance;
};

SharedSimulation& shared() {
  static SharedSimulation holder;
  return holder;
}

// Reads as the C conversion does: the longest numeric prefix, after any
// leading blanks; text with none reads as 0. So does a value that is not
// finite or lies past float's range, so no delegate ever computes with NaN or
// infinity, not even one that narrows the sample to float (the Lua listener).
double readNumber(const char* begin, const char* end) {
  // The field is copied so strtod cannot read past it.
  char buffer[AccelerometerSimulation::kMaxDatagramBytes + 1];
  std::size_t length = std::min(static_cast<std::size_t>(end - begin), AccelerometerSimulation::kMaxDatagramBytes);
  std::memcpy(buffer, begin, length);
  buffer[length] = '\0';
  double value = std::strtod(buffer, nullptr);
  return std::isfinite(value) && std::fabs(value) <= FLT_MAX ? value : 0.0;
}

}  // namespace

AccelerometerSimulation* AccelerometerSimulation::getAccelerometer() {
  SharedSimulation& holder = shared();
  if (!holder.instance) {
    holder.instance.reset(new AccelerometerSimulation());
    RunLoop::main().addSource(holder.instance.get());
    ccRegisterSharedPurge(purge);
  }
  return holder.instance.get();
}

AccelerometerSimulation* AccelerometerSimulation::existingAccelerometer() { return shared().instance.get(); }

void AccelerometerSimulation::purge() {
  SharedSimulation& holder = shared();
  if (!holder.instance) return;
  RunLoop::main().removeSource(holder.instance.get());
  holder.instance.reset();
}

AccelerometerSimulation::AccelerometerSimulation() {
  if (openSocket()) startReceiver();
}

AccelerometerSimulation::~AccelerometerSimulation() { stopReceiver(); }

bool AccelerometerSimulation::openSocket() {
  const HostSettingValues& settings = HostSettings::shared().values();
  const std::string& listen = settings.accelerometerListen;
  int port = static_cast<int>(settings.accelerometerPort);

  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (listen == "any" || listen == "*") {
    address.sin_addr.s_addr = htonl(INADDR_ANY);
  } else if (inet_pton(AF_INET, listen.c_str(), &address.sin_addr) != 1) {
    CCLog("accelerometer: listen address \"%s\" is not an IPv4 address; 127.0.0.1 is used", listen.c_str());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }

  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    CCLog("accelerometer: cannot open a UDP socket: %s", std::strerror(errno));
    return false;
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    CCLog("accelerometer: cannot listen on %s:%d: %s; no datagram samples will arrive (an input script's still do)",
          listen.c_str(), port, std::strerror(errno));
    ::close(fd);
    return false;
  }
  sockaddr_in bound{};
  socklen_t boundLength = sizeof(bound);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLength) == 0) boundPort_ = ntohs(bound.sin_port);
  socket_ = fd;
  return true;
}

void AccelerometerSimulation::startReceiver() {
  if (::pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    CCLog("accelerometer: cannot make the receiver's wake-up pipe: %s", std::strerror(errno));
    ::close(socket_);
    socket_ = -1;
    return;
  }
  thread_ = std::thread([this] { receiverLoop(); });
}

void AccelerometerSimulation::stopReceiver() {
  if (thread_.joinable()) {
    char byte = 0;
    while (::write(wakePipe_[1], &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  for (int& fd : wakePipe_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

void AccelerometerSimulation::receiverLoop() {
  char buffer[kMaxDatagramBytes];
  for (;;) {
    pollfd watched[2] = {{socket_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    int ready = ::poll(watched, 2, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watched[1].revents != 0 || (watched[0].revents & (POLLNVAL | POLLHUP)) != 0) return;
    if ((watched[0].revents & POLLERR) != 0) {
      // Reading the pending error clears it, so poll does not report it again.
      int error = 0;
      socklen_t size = sizeof(error);
      ::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size);
    }
    if ((watched[0].revents & POLLIN) == 0) continue;
    // A longer datagram is cut to the buffer; the rest of it is discarded.
    ssize_t length = ::recv(socket_, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (length < 1) continue;
    queueDatagram(buffer, static_cast<std::size_t>(length));
  }
}

void AccelerometerSimulation::queueDatagram(const char* text, std::size_t length) {
  std::lock_guard<std::mutex> guard(lock_);
  if (pending_.size() >= kMaxPending) {
    droppedOverflow_.fetch_add(1);
    return;
  }
  pending_.emplace_back(text, std::min(length, kMaxDatagramBytes));
}

void AccelerometerSimulation::deliverSample(const CCAcceleration& sample) {
  // Written as a datagram is, at full precision, so it is read back exactly.
  char text[kMaxDatagramBytes];
  const int length = std::snprintf(text, sizeof text, "input script,%.17g,%.17g,%.17g,%.17g", sample.timestamp,
                                   sample.x, sample.y, sample.z);
  if (length > 0) {
    std::lock_guard<std::mutex> guard(lock_);
    pending_.emplace_back(text, std::min(static_cast<std::size_t>(length), sizeof text - 1));
  }
  drainPending();
}

void AccelerometerSimulation::setDelegate(AccelerometerSimulationDelegate* delegate) {
  delegate_ = delegate;
  if (delegate != nullptr) RunLoop::main().addSource(this);
}

void AccelerometerSimulation::beforeRefresh(std::uint64_t refreshIndex) {
  (void)refreshIndex;
  drainPending();
}

void AccelerometerSimulation::drainPending() {
  if (unsigned overflow = droppedOverflow_.exchange(0)) {
    CCLog("accelerometer: dropped %u sample(s) that arrived while %zu were waiting", overflow, kMaxPending);
  }
  // Taken one at a time so that samples arriving meanwhile keep their order.
  for (;;) {
    std::string text;
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (pending_.empty()) break;
      text.swap(pending_.front());
      pending_.pop_front();
    }
    CCAcceleration sample;
    if (!parseDatagram(text.data(), text.size(), &sample)) {
      // A flood of bad datagrams must not become a flood of log lines.
      if (malformedLogged_ < kMalformedLoggedEach) {
        ++malformedLogged_;
        CCLog("accelerometer: malformed datagram dropped (want \"name,timestamp,x,y,z\")");
      } else {
        ++malformedUncounted_;
      }
      continue;
    }
    if (delegate_ != nullptr) delegate_->accelerometerDidAccelerate(sample);
  }
  const double now = RunLoop::main().now();
  if (malformedUncounted_ > 0 && now - malformedReportedAt_ >= 1.0) {
    CCLog("accelerometer: %u more malformed datagram(s) dropped", malformedUncounted_);
    malformedUncounted_ = 0;
    malformedReportedAt_ = now;
  }
}

bool AccelerometerSimulation::parseDatagram(const char* text, std::size_t length, CCAcceleration* sample) {
  if (text == nullptr || sample == nullptr) return false;
  const char* end = text + std::min(length, kMaxDatagramBytes);
  const char* fieldStart = text;
  double values[4] = {0, 0, 0, 0};
  int field = 0;
  for (const char* cursor = text;; ++cursor) {
    if (cursor == end || *cursor == ',' || *cursor == '\0') {
      if (field >= 1 && field <= 4) values[field - 1] = readNumber(fieldStart, cursor);
      ++field;
      if (cursor == end || *cursor == '\0' || field > 4) break;
      fieldStart = cursor + 1;
    }
  }
  if (field < 5) return false;
  sample->timestamp = values[0];
  sample->x = values[1];
  sample->y = values[2];
  sample->z = values[3];
  return true;
}

}  // namespace cocos2d
