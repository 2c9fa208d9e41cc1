#pragma once

namespace cocos2d {

// Shows an alert with the title, the message and one "OK" button and returns
// at once; null texts show as empty. Headless it is a log line.
void CCMessageBox(const char* pszMsg, const char* pszTitle);

}  // namespace cocos2d
