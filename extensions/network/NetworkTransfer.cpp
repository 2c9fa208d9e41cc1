/*
 * Sets up libcurl once per process and gives a transfer handle its common rules on protocols,
 * redirects and certificate checks.
 */
#include "extensions/network/NetworkTransfer.h"

#include <curl/curl.h>

#include <mutex>

namespace cocos2d::extra {

void prepareCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void setSafeTransferOptions(CURL* curl, const std::string& caFile, bool httpsOnly) {
  const char* protocols = httpsOnly ? "https" : "http,https";
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
  // Without this libcurl may use signals to time out name look-ups, which does not work with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
}

}  // namespace cocos2d::extra
