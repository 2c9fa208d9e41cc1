#pragma once

#include <optional>

namespace cocos2d::extra {

enum {
  kCCNetworkStatusNotReachable = 0,
  kCCNetworkStatusReachableViaWiFi = 1,
  kCCNetworkStatusReachableViaWWAN = 2,
};

// What the reachability monitor answers. On this host it reads the network
// interfaces and the default route; the setting "network.flightMode" (or a
// test, through setAnswers) makes every answer "not reachable".
struct CCNetworkAnswers {
  int localWiFi = kCCNetworkStatusNotReachable;
  int internet = kCCNetworkStatusNotReachable;
  // Empty: host names are looked up for real.
  std::optional<bool> hostReachable;
};

// Synchronous reachability queries; nothing is cached.
class CCNetwork {
 public:
  static bool isLocalWiFiAvailable();
  static bool isInternetConnectionAvailable();
  // Looks the name up with a bounded wait (setting "network.hostLookupSeconds").
  static bool isHostNameReachable(const char* hostName);
  static int getInternetConnectionStatus();

  // Fixed answers instead of the interfaces; nullopt returns to them.
  static void setAnswers(std::optional<CCNetworkAnswers> answers);
  // The status of one interface by its name: wwan/ppp/rmnet are cellular,
  // those with a wireless/ folder or wl* names Wi-Fi, the rest wired (1).
  static int statusOfInterface(const char* name);
};

}  // namespace cocos2d::extra
