#pragma once

// The one way the engine and its readers say a line about a script's or a
// file's mistake: once per cause and object (or file) in a run, naming the
// object and the place in the script whose call made the mistake.

#include <cstdarg>
#include <string>

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

class CCObject;

// What tells an object apart in a line besides its class: a name ("" for
// none) and a tag (-1 for none).
struct ccObjectName {
  std::string name;
  int tag = -1;
};

// How a library names the objects of its classes: it fills in what it knows
// of the object and leaves the rest. Each library adds its namer as the
// program loads (a namespace-scope `const bool` given the answer); the
// namers are never removed.
typedef void (*ccObjectNamer)(const CCObject* object, ccObjectName& name);
bool ccAddObjectNamer(ccObjectNamer namer);

// An object as a line names it: its class, then its name in quotes and its
// tag where it has them: `CCSprite (tag 7)`, `Button "start"`, `CCNode`;
// "nil" for null.
std::string ccNameOf(const CCObject* object);
// The same words from the parts: nothing is added for "" and -1.
std::string ccNameOf(const std::string& className, const std::string& name, int tag);

// Where the script's call that runs now was made ("scripts/main.lua:12"), as
// the installed script engine says; "" when no script's call is running, when
// no engine is installed, and on any thread but the engine's.
std::string ccScriptPlace();

// True the first time in a run the cause is given for the object (by its id,
// which is never reused), for the file (by its name as given), or for a place
// in the scripts (what a line is about when no object is left to name: the
// script's place, or what stands for it where no script made the call).
// What was said of an object is forgotten as the object is freed; of files
// and places the record keeps a bounded number, the oldest forgotten first.
bool ccFirstMistakeOf(const CCObject* object, const std::string& cause);
bool ccFirstMistakeOfObjectId(unsigned int objectId, const std::string& cause);
bool ccFirstMistakeOfFile(const std::string& file, const std::string& cause);
bool ccFirstMistakeAt(const std::string& place, const std::string& cause);

// Words formatted as CCLog formats its line.
std::string ccFormat(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
std::string ccFormatList(const char* format, va_list arguments);

// Logs the words, followed by " (called from <place>)" where place, or else
// the script's place now, is not "".
void ccSayMistake(const std::string& words, const std::string& place = std::string());

// The line made by words(), once per cause and object or file: the words are
// made only when they are said. True when said.
template <typename Words>
bool ccSayOnce(const CCObject* object, const std::string& cause, Words words) {
  if (!ccFirstMistakeOf(object, cause)) return false;
  ccSayMistake(words());
  return true;
}

template <typename Words>
bool ccSayOnceAt(const std::string& place, const std::string& cause, Words words) {
  if (!ccFirstMistakeAt(place, cause)) return false;
  ccSayMistake(words());
  return true;
}

// A line about a file names the file, not the script's place: its words
// stand as the pages show them.
template <typename Words>
bool ccSayOnceOfFile(const std::string& file, const std::string& cause, Words words) {
  if (!ccFirstMistakeOfFile(file, cause)) return false;
  CCLog("%s", words().c_str());
  return true;
}

// A reader's line about its file, the line's words being the cause: a file
// loaded again says nothing it said already.
inline bool ccSayOnceOfFile(const std::string& file, const std::string& words) {
  return ccSayOnceOfFile(file, words, [&] { return words; });
}

}  // namespace cocos2d
