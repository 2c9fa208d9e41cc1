#pragma once

#include <string>

typedef void CURL;

namespace cocos2d::extra {

// Makes libcurl ready for threads; call on the main thread before a transfer.
void prepareCurl();

// What every transfer of this library keeps: http and https only (also where a
// redirect leads; https alone when httpsOnly), peer and host verified against
// the CA file of the setting "network.http.caFile" (empty: the system store),
// read on the main thread, no signals, redirects followed.
void setSafeTransferOptions(CURL* curl, const std::string& caFile, bool httpsOnly = false);

}  // namespace cocos2d::extra
