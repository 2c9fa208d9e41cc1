/*
 * Answers whether the internet, a local wireless link or a named host can be reached, working it
 * out afresh at each call. The queries ask in one order: flight mode first, then the answers fixed
 * by setAnswers, then the system itself. The internet query takes the interface of the default
 * route and checks that it is up with an address, so it sends no packet. The host query runs the
 * blocking resolver on its own thread and waits for it only a limited time.
 */
#include "extensions/network/CCNetwork.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d::extra {

namespace {

std::mutex answersMutex;
std::optional<CCNetworkAnswers> fixedAnswers;

bool flightMode() { return HostSettings::shared().values().networkFlightMode; }

// Returns a copy, so the lock is free again while the caller goes on to read interfaces or look up
// a host.
std::optional<CCNetworkAnswers> currentFixed() {
  std::lock_guard<std::mutex> lock(answersMutex);
  return fixedAnswers;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The interface that carries the IPv4 default route, empty without one.
std::string defaultRouteInterface() {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);
  while (std::getline(routes, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags;
    if (!(fields >> name >> destination >> gateway >> flags)) continue;
    const unsigned long flagBits = std::stoul(flags, nullptr, 16);
    // The flags are hexadecimal and bit 0x1 marks a route that is up: destination 00000000 with
    // flags 0003 matches, with 0002 it does not.
    if (destination == "00000000" && (flagBits & 0x1) != 0) return name;
  }
  return {};
}

// Sets anyWireless to true but never back to false, so the caller must start it at false; an empty
// wanted matches nothing.
bool interfaceUpWithAddress(const std::string& wanted, bool* anyWireless) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    if (entry->ifa_addr->sa_family != AF_INET && entry->ifa_addr->sa_family != AF_INET6) continue;
    if (!wanted.empty() && wanted == entry->ifa_name) found = true;
    // statusOfInterface gives Wi-Fi for wired names too, so this test only drops cellular ones; an
    // eth0 without a wireless folder passes it and fails the next.
    if (anyWireless != nullptr && CCNetwork::statusOfInterface(entry->ifa_name) == kCCNetworkStatusReachableViaWiFi) {
      struct stat info;
      if (stat(("/sys/class/net/" + std::string(entry->ifa_name) + "/wireless").c_str(), &info) == 0 ||
          startsWith(entry->ifa_name, "wl"))
        *anyWireless = true;
    }
  }
  freeifaddrs(list);
  return found;
}

}  // namespace

int CCNetwork::statusOfInterface(const char* name) {
  const std::string text = name != nullptr ? name : "";
  if (text.empty() || text == "lo") return kCCNetworkStatusNotReachable;
  if (startsWith(text, "wwan") || startsWith(text, "ppp") || startsWith(text, "rmnet"))
    return kCCNetworkStatusReachableViaWWAN;
  // Wired links count as the preferred path, as Wi-Fi does.
  return kCCNetworkStatusReachableViaWiFi;
}

void CCNetwork::setAnswers(std::optional<CCNetworkAnswers> answers) {
  std::lock_guard<std::mutex> lock(answersMutex);
  fixedAnswers = std::move(answers);
}

int CCNetwork::getInternetConnectionStatus() {
  if (flightMode()) return kCCNetworkStatusNotReachable;
  if (auto fixed = currentFixed()) return fixed->internet;
  const std::string route = defaultRouteInterface();
  if (route.empty() || !interfaceUpWithAddress(route, nullptr)) return kCCNetworkStatusNotReachable;
  return statusOfInterface(route.c_str());
}

bool CCNetwork::isInternetConnectionAvailable() {
  return getInternetConnectionStatus() != kCCNetworkStatusNotReachable;
}

bool CCNetwork::isLocalWiFiAvailable() {
  if (flightMode()) return false;
  if (auto fixed = currentFixed()) return fixed->localWiFi != kCCNetworkStatusNotReachable;
  bool wireless = false;
  interfaceUpWithAddress(std::string(), &wireless);
  return wireless;
}

bool CCNetwork::isHostNameReachable(const char* hostName) {
  if (hostName == nullptr || hostName[0] == 0) return false;
  if (flightMode()) return false;
  if (auto fixed = currentFixed()) {
    if (fixed->hostReachable) return *fixed->hostReachable;
    if (fixed->internet == kCCNetworkStatusNotReachable) return false;
  }
  double seconds = HostSettings::shared().values().networkHostLookupSeconds;
  // Written as a negation so that NaN is caught too: NaN, 0, -1 and 31 all become 2.0, while 30 is
  // kept.
  if (!(seconds > 0) || seconds > 30) seconds = 2.0;
  // The resolver cannot be interrupted: a look-up past the limit finishes on
  // its own thread, which holds the only other reference to its result.
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> answer = result->get_future();
  // The name is copied because the caller's text may be gone by the time a late look-up reads it.
  std::thread([result, name = std::string(hostName)] {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const bool ok = getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found != nullptr;
    if (found != nullptr) freeaddrinfo(found);
    result->set_value(ok);
  }).detach();
  // The future comes from a promise, so dropping it after a time-out does not wait for the thread,
  // as one from std::async would.
  if (answer.wait_for(std::chrono::duration<double>(seconds)) != std::future_status::ready) {
    CCLog("CCNetwork: looking up %s took longer than %.1f s", hostName, seconds);
    return false;
  }
  return answer.get();
}

}  // namespace cocos2d::extra
