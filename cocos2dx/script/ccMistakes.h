#pragma once

// The one way the engine and its readers say a line about a script's or a
// file's mistake: once per cause and object (or file) in a run, naming the
// object and the place in the script whose call made the mistake.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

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

// A name as every line quotes it (a file's, a resource's, a key's, an
// object's): in double quotes, whole up to 64 characters; past them its first
// 64 and how many it has, so a name of any length makes a short line:
// `"abc..."... (the first 64 of its 1048576 characters)`. A path (a name with
// a '/') keeps its end, where the file's own name is, from the first whole
// folder name in its last 64: `..."sets/bare.tsx" (the last 13 of its 118
// characters)`.
std::string ccQuoted(const std::string& name);
// The same cut without the quotes, for a line whose fixed words frame the
// name themselves (`read json file[%s] error!`).
std::string ccShownName(const std::string& name);

// An object as a line names it: its class, then its name quoted and its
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
bool ccFirstMistakeOfObjectId(uint64_t objectId, const std::string& cause);
bool ccFirstMistakeOfFile(const std::string& file, const std::string& cause);
bool ccFirstMistakeAt(const std::string& place, const std::string& cause);
// True the first time for the object and for the script's place now: a line
// run in a loop over many objects (a list's items each added to a second
// parent) makes one mistake, said of the first object.
bool ccFirstMistakeOfAnyAt(const CCObject* object, const std::string& cause);

// The name of those given that a name is likely a slip for, letter case
// aside: the nearest within two edits (a letter added, taken out or changed)
// or a third of its length, or "" where none is that near. A name past 256
// characters is a slip for none.
std::string ccNameMeant(const std::string& name, const std::vector<std::string>& names);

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

// The line "<the object>: <words>", the words formatted as CCLog formats its
// line, once per cause and object: the cause is the words without their
// numbers (an index given anew is the same mistake; a name tells another).
void ccSayOnceOf(const CCObject* object, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The words once per cause (as ccSayOnceOf tells it) and place in the
// scripts: for a mistake that leaves no object to name, such as a maker given
// nothing to make it of.
void ccSayOnceHere(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The file as a line names it: the name the game gave that resolved to it,
// where the reader holds the resolved path ("res/ui/menu.plist" for
// "/home/me/game/res/ui/menu.plist").
std::string ccFileAsNamed(const std::string& file);

// A reader's one line about a file that gives it no bytes, once per file
// however many readers try it: `<what> "<name>" cannot be read: <why>`, why
// being CCFileUtils::whyNotRead of the name (where it was looked for, that it
// is a folder, too large, unreadable or empty), or of path where the reader
// already holds it (a loader thread must not look names up); nothing for a
// file that reads whole, whose own reader (an archive, a cipher) said why.
// True when said.
bool ccSayFileNotRead(const std::string& what, const std::string& name, const std::string& path = std::string());

// While one lives on the thread, ccSayFileNotRead says nothing and keeps what
// it would have said, for a caller whose one line names what those files left
// undone (the layers a map's tileset image leaves unbuilt). What the caller
// does not take is said as the holder ends.
class ccFilesNotReadHeld {
 public:
  struct File {
    std::string what;   // as ccSayFileNotRead was given it: "image"
    std::string shown;  // the name as the line quotes it
    std::string why;    // "it is missing (looked for in ...)"
    bool unsaid;        // no line named the file before
  };
  ccFilesNotReadHeld();
  ~ccFilesNotReadHeld();
  ccFilesNotReadHeld(const ccFilesNotReadHeld&) = delete;
  ccFilesNotReadHeld& operator=(const ccFilesNotReadHeld&) = delete;

  // What is held, the caller's from now on.
  std::vector<File> take();

 private:
  friend bool ccSayFileNotRead(const std::string&, const std::string&, const std::string&);
  ccFilesNotReadHeld* outer_;
  std::vector<File> files_;
};

// A reader's line about what it reads, once per file where it read one (file
// is not ""), else once per words and place in the scripts (a dictionary the
// script made). True when said.
bool ccSayOnceOfSource(const std::string& file, const std::string& words);

// A reader's one line about a file whose bytes are not of the kind it reads
// (an image given to a property-list reader), once per file and what:
// `<what> "<name>" is not <kind>` and the why, where there is one.
bool ccSayFileOfAnotherKind(const std::string& what, const std::string& name, const std::string& kind,
                            const std::string& why = std::string());

// The line made by words(), once per cause and object or file: the words are
// made only when they are said. True when said.
template <typename Words>
bool ccSayOnce(const CCObject* object, const std::string& cause, Words words) {
  if (!ccFirstMistakeOf(object, cause)) return false;
  ccSayMistake(words());
  return true;
}

template <typename Words>
bool ccSayOnceOfAnyAt(const CCObject* object, const std::string& cause, Words words) {
  if (!ccFirstMistakeOfAnyAt(object, cause)) return false;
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
