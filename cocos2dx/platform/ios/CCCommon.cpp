/*
 * Shows a message box through the host backend, which takes the title first.
 */
#include "cocos2dx/platform/CCCommon.h"

#include "cocos2dx/platform/host/HostBackend.h"

namespace cocos2d {

void CCMessageBox(const char* pszMsg, const char* pszTitle) { HostBackend::shared()->showMessageBox(pszTitle, pszMsg); }

}  // namespace cocos2d
