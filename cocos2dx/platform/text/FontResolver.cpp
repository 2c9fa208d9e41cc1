/*
 * Turns a font name, or a character the chosen font lacks, into the path of a font file, and
 * remembers the answers. resolveFont works through its candidates until one is found; when another
 * font stands in, the line saying so is stored with the cached result and logged once by tellOnce.
 * resolveFallbackFont searches fontconfig's sorted fonts by character set. Both hold resolverMutex
 * for the whole call, and a thread-local flag set by DefaultFontScope holds the log line back for
 * engine defaults.
 */
#include "cocos2dx/platform/text/FontResolver.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

const char kDejaVuSansPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Guards both caches and the told flags; the functions returning the maps take no lock, so their
// callers must hold it.
std::mutex resolverMutex;

struct ResolvedName {
  ResolvedFont font;
  std::string standIn;  // the line of a name another font stands in for; empty when none does
  bool told = false;
};
std::map<std::string, ResolvedName>& resolvedByName() {
  // Allocated once and never freed, so the map outlives static destruction at exit.
  static auto* names = new std::map<std::string, ResolvedName>();
  return *names;
}

thread_local bool resolvingDefaults = false;

// A default font the engine chose goes unmentioned: the game never wrote its name.
void tellOnce(ResolvedName* name) {
  // Under a default scope told stays false, so the line is still due when the game later names the
  // same font.
  if (name->standIn.empty() || name->told || resolvingDefaults) return;
  CCLog("%s", name->standIn.c_str());
  name->told = true;
}

// An empty path: no installed font has the character.
std::map<char32_t, std::string>& fallbackByCharacter() {
  static auto* fallbacks = new std::map<char32_t, std::string>();
  return *fallbacks;
}
constexpr size_t kMaxCachedFallbacks = 4096;

// A font named "./fonts/a.ttf" is found as ".../game/./fonts/a.ttf": its
// path, kept for the lines that name it, leaves the "." folders out, which
// only lengthen it (past the length a line shows whole).
std::string withoutDotFolders(const std::string& path) {
  std::string kept;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(start, end - start);
    // The last component stays even when it is ".", and ".." is kept throughout:
    // "/game/./fonts/a.ttf" becomes "/game/fonts/a.ttf".
    if (folder != "." || end == path.size()) kept += folder + (end < path.size() ? "/" : "");
    start = end + 1;
  }
  return kept;
}

bool hasFontFileExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension == "ttf" || extension == "otf" || extension == "ttc";
}

// fontconfig keeps its configuration until FcFini; releasing it at exit keeps
// leak checkers quiet. Nothing else in the process uses fontconfig.
bool startFontconfig() {
  // The language runs a static initializer once even with competing threads, so
  // prepareFontResolver() can call this without resolverMutex. A failed start is remembered and
  // not retried.
  static bool started = [] {
    if (FcInit() == FcFalse) return false;
    std::atexit(FcFini);
    return true;
  }();
  return started;
}

// Generic families name no font of their own: fontconfig's choice is the answer.
bool isGenericFamily(const std::string& family) {
  static const char* const kGeneric[] = {"sans-serif", "sans",    "serif",   "monospace", "mono",
                                         "system-ui",  "cursive", "fantasy", "emoji",     "math"};
  for (const char* generic : kGeneric)
    if (FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(family.c_str()),
                           reinterpret_cast<const FcChar8*>(generic)) == 0)
      return true;
  return false;
}

// A font name without its spaces and hyphens, in lower case: "DejaVu Sans"
// and "DejaVuSans" name the same family.
std::string comparableName(const char* name) {
  std::string out;
  for (const char* c = name; *c != '\0'; ++c)
    if (*c != ' ' && *c != '-') out += char(std::tolower(static_cast<unsigned char>(*c)));
  return out;
}

// Whether one of the match's names (families, full names, PostScript name) is
// the family asked for.
bool matchIsNamed(FcPattern* match, const std::string& family) {
  const std::string wanted = comparableName(family.c_str());
  for (const char* object : {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME}) {
    FcChar8* name = nullptr;
    // A font can list several names per object, for instance one per language, so each index is
    // tried until fontconfig reports no more.
    for (int i = 0; FcPatternGetString(match, object, i, &name) == FcResultMatch; ++i)
      if (name != nullptr && comparableName(reinterpret_cast<const char*>(name)) == wanted) return true;
  }
  return false;
}

// fontconfig's best match for a family. *substitute: whether that match is
// another font, because no installed font has the family's name.
bool fontconfigMatch(const std::string& family, std::string* path, std::string* matchedFamily = nullptr,
                     bool* substitute = nullptr) {
  if (!startFontconfig()) return false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(""));
  if (pattern == nullptr) return false;
  // Added as a plain string because FcNameParse would read a hyphen as the start of a point size
  // and a colon as the start of properties.
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // FcFontMatch expects both substitutions first: they apply the configured aliases and fill in
  // defaults the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  bool found = false;
  if (match != nullptr) {
    FcChar8* file = nullptr;
    // The file name belongs to match, so it is copied before FcPatternDestroy. An unreadable file
    // counts as no match and leaves the outputs untouched.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
        access(reinterpret_cast<const char*>(file), R_OK) == 0) {
      *path = reinterpret_cast<const char*>(file);
      found = true;
      FcChar8* name = nullptr;
      if (matchedFamily != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        *matchedFamily = reinterpret_cast<const char*>(name);
      // "sans-serif" answered by DejaVu Sans is no substitute, while "Marker Felt" answered by it
      // is.
      if (substitute != nullptr) *substitute = !isGenericFamily(family) && !matchIsNamed(match, family);
    }
    FcPatternDestroy(match);
  }
  return found;
}

std::string fontconfigFileWith(char32_t character) {
  std::string path;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  if (pattern == nullptr || wanted == nullptr) {
    if (pattern != nullptr) FcPatternDestroy(pattern);
    if (wanted != nullptr) FcCharSetDestroy(wanted);
    return path;
  }
  FcCharSetAddChar(wanted, FcChar32(character));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Trimming (FcTrue) drops fonts that add no characters to those before them, so the first font
  // holding the character is still in the list.
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
  for (int i = 0; fonts != nullptr && i < fonts->nfont && path.empty(); ++i) {
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch &&
        FcCharSetHasChar(has, FcChar32(character)) &&
        FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file != nullptr &&
        access(reinterpret_cast<const char*>(file), R_OK) == 0)
      path = reinterpret_cast<const char*>(file);
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return path;
}

bool systemFont(ResolvedFont* out, std::string* family) {
  std::string path;
  // family must not be null: the DejaVu path writes it. That path is reached when fontconfig fails
  // to start or its match cannot be read.
  if (!fontconfigMatch("sans-serif", &path, family)) {
    if (access(kDejaVuSansPath, R_OK) != 0) return false;
    path = kDejaVuSansPath;
    *family = "DejaVu Sans";
  }
  out->path = path;
  out->fromApplication = false;
  return true;
}

}  // namespace

std::string fontFamilyForName(const std::string& fontName) {
  size_t slash = fontName.find_last_of("/\\");
  std::string last = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
  size_t dot = last.find_last_of('.');
  // The dot > 0 test keeps a name such as ".hidden" whole; "fonts/a.b.ttf" gives "a.b", and a name
  // ending in a slash gives an empty family.
  if (dot != std::string::npos && dot > 0) last.erase(dot);
  return last;
}

bool resolveFont(const std::string& fontName, ResolvedFont* out) {
  std::lock_guard<std::mutex> lock(resolverMutex);
  auto cached = resolvedByName().find(fontName);
  if (cached != resolvedByName().end()) {
    tellOnce(&cached->second);
    *out = cached->second.font;
    return true;
  }
  ResolvedFont resolved;
  bool found = false;
  // Why the font asked for is not the one used; empty when it is.
  std::string missing;
  if (hasFontFileExtension(fontName)) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string fullPath = withoutDotFolders(files->fullPathForFilename(fontName.c_str()));
    if (files->isFileExist(fullPath)) {
      resolved.path = fullPath;
      resolved.fromApplication = true;
      found = true;
    } else {
      missing = "font file " + ccQuoted(fontName) + " is missing" + files->describeLookup(fullPath) +
                files->fileInOtherCase(fontName);
    }
  }
  std::string family = fontFamilyForName(fontName);
  std::string used;
  bool substitute = false;
  if (!found && !family.empty()) found = fontconfigMatch(family, &resolved.path, &used, &substitute);
  // A missing file's explanation wins over this one, and is reported even when fontconfig has the
  // named family installed.
  if (found && substitute && missing.empty()) missing = "font " + ccQuoted(fontName) + " is not installed";
  if (!found) found = systemFont(&resolved, &used);
  if (!found) {
    // Failure is not cached, so the next call searches again.
    ccSayOnceOfFile(fontName, "no font for " + ccQuoted(fontName) + " and no system font");
    return false;
  }
  ResolvedName& name = resolvedByName()[fontName];
  name.font = resolved;
  // An empty name reaches the system font with missing still empty, so nothing is logged for it.
  if (!missing.empty()) name.standIn = missing + "; using \"" + used + "\" (" + resolved.path + ") instead";
  tellOnce(&name);
  *out = resolved;
  return true;
}

DefaultFontScope::DefaultFontScope(bool isDefault) : outer_(resolvingDefaults) { resolvingDefaults = isDefault; }

DefaultFontScope::~DefaultFontScope() { resolvingDefaults = outer_; }

bool DefaultFontScope::active() { return resolvingDefaults; }

bool resolveFallbackFont(char32_t character, ResolvedFont* out) {
  std::lock_guard<std::mutex> lock(resolverMutex);
  auto cached = fallbackByCharacter().find(character);
  if (cached == fallbackByCharacter().end()) {
    // A full cache is emptied whole; cached equals end() here and is reassigned by the emplace
    // below, so no stale iterator is used.
    if (fallbackByCharacter().size() >= kMaxCachedFallbacks) fallbackByCharacter().clear();
    std::string path;
    if (startFontconfig()) path = fontconfigFileWith(character);
    // An empty path is cached too, so a character no font has is not searched for on each call.
    cached = fallbackByCharacter().emplace(character, path).first;
  }
  if (cached->second.empty()) return false;
  out->path = cached->second;
  out->fromApplication = false;
  return true;
}

void prepareFontResolver() { startFontconfig(); }

void purgeFontResolverCache() {
  std::lock_guard<std::mutex> lock(resolverMutex);
  resolvedByName().clear();
  fallbackByCharacter().clear();
}

}  // namespace cocos2d
