/*
 * Words the log lines for array elements and dictionary objects that the header's templates pass
 * over after a failed dynamic_cast, and hands each to ccSayOnceOfSource.
 */
#include "cocos2dx/base/ccCheckedElements.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

void ccLogElementOfAnotherKind(const char* reader, unsigned int index, const char* kind) {
  ccSayOnceOfSource("", ccFormat("%s: element %u is not %s; passed over", reader, index, kind));
}

void ccLogObjectOfAnotherKind(const char* reader, const std::string& key, const char* kind) {
  ccSayOnceOfSource(
      "", ccFormat("%s: the object under key %s is not %s; passed over", reader, ccQuoted(key).c_str(), kind));
}

void ccLogObjectOfAnotherKind(const char* reader, intptr_t key, const char* kind) {
  // intptr_t varies in width by platform, so it is widened to match %lld.
  ccSayOnceOfSource(
      "", ccFormat("%s: the object under key %lld is not %s; passed over", reader, static_cast<long long>(key), kind));
}

}  // namespace cocos2d
