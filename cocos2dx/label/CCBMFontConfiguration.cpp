/*
 * Reads a bitmap font description in text form into two hash tables, one of glyphs by character
 * code and one of kerning by character pair, and shares the results by file name.
 * loadFntConfiguration answers from the shared map or goes through create and initWithFntFile to
 * parseFntFile, which handles the file line by line with a LineReader. An unusable required value
 * fails the whole font, while a missing line height or a character on another page is only
 * reported. Lookups return pointers into the tables, which stay valid until purge empties them.
 * The shared map holds its own reference to a configuration until purgeFntConfigurations drops it.
 */
#include "cocos2dx/label/CCBMFontConfiguration.h"

#include <uthash.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

// One glyph in an intrusive uthash table: hh holds the links, so an entry must stay at its address
// while it is in the table. The key has the size of an int because the HASH_..._INT macros hash
// and compare that many bytes.
struct CCBMFontConfiguration::CharEntry {
  unsigned int key;
  ccBMFontCharDef definition;
  UT_hash_handle hh;
};

// The key packs a character pair, the first code in the upper 16 bits and the second in the lower
// 16.
struct CCBMFontConfiguration::KerningEntry {
  unsigned int key;
  int amount;
  UT_hash_handle hh;
};

namespace {

// Glyph ids past the last Unicode code point are taken for a broken file.
constexpr long long kLastCodePoint = 0x10FFFF;
// Glyph rectangles beyond this many pixels cannot come from a real page image.
constexpr double kMaxPixels = 1 << 20;

// A line shorter than the prefix is simply unequal, because substr stops at the end of the line.
bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// Font tools write the same description as XML too; its first mark, past a
// byte-order mark and blanks, is "<".
bool isXmlForm(std::string_view text) {
  if (startsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  const size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] == '<';
}

// Keeps the slash so that a name can be appended directly: "fonts/a.fnt" gives "fonts/", and
// "a.fnt" gives an empty folder.
std::string folderOf(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// The page image in the font file's folder, as the font names it. A name that
// climbs must stay inside the resource folders, judged from the name of the
// font as given and, when that is relative and climbs above it, from where
// the font was found. "" (logged) when it leaves them.
std::string pageImagePath(const std::string& name, const char* fntFile, const std::string& fntPath) {
  const std::string page = CCFileUtils::sharedFileUtils()->getNewFilename(name.c_str());
  if (!ccPathClimbs(page)) return folderOf(fntFile) + page;
  std::string path = ccPathInsideResources(folderOf(fntFile), page);
  if (path.empty() && fntPath != fntFile) path = ccPathInsideResources(folderOf(fntPath), page);
  if (path.empty())
    ccSayOnceOfFile(fntFile,
                    ccFormat("CCBMFontConfiguration: %s: the page image %s is outside the resource folders; ignored",
                             ccQuoted(fntFile).c_str(), ccQuoted(name).c_str()));
  return path;
}

// The text after key (which ends in '='), up to the next blank. The key must
// start a token, so "x=" is never found inside "scaleX=".
bool valueOf(std::string_view line, std::string_view key, std::string_view* value) {
  // A match in the middle of a token moves the search one character on. A key followed directly by
  // a blank is found with an empty value, which toInteger and toFloat then refuse. The value is a
  // view into the line and must not outlive it.
  for (size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
    if (at != 0 && line[at - 1] != ' ' && line[at - 1] != '\t') continue;
    std::string_view rest = line.substr(at + key.size());
    *value = rest.substr(0, rest.find_first_of(" \t"));
    return true;
  }
  return false;
}

bool toInteger(std::string_view text, long long low, long long high, long long* out) {
  // strtoll needs a terminating zero, which a view into a longer text does not have.
  const std::string copy(text);
  if (copy.empty()) return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  const long long value = std::strtoll(copy.c_str(), &end, 10);
  // The end check refuses trailing characters such as in "12px". The output is written only on
  // success, so a caller's default survives a failure.
  if (errno != 0 || *end != '\0' || value < low || value > high) return false;
  *out = value;
  return true;
}

bool toFloat(std::string_view text, float* out) {
  const std::string copy(text);
  if (copy.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // Overflow needs no errno here: strtod then returns infinity, which isfinite refuses along with
  // NaN.
  if (*end != '\0' || !std::isfinite(value) || std::fabs(value) > kMaxPixels) return false;
  *out = static_cast<float>(value);
  return true;
}

// Reads the keys of one line, remembering the first one that fails so the
// whole line can be refused with one message.
class LineReader {
 public:
  // Keeps only a view and a pointer, so the line and the file name must outlive the reader.
  LineReader(std::string_view line, const char* file) : line_(line), file_(file) {}

  // Returns 0 when the key is missing or its value is refused, so callers must look at ok() before
  // using any result. After one failure the later reads are skipped, which keeps the message to
  // the first bad key.
  long long integer(const char* key, long long low, long long high) {
    std::string_view text;
    long long value = 0;
    if (ok_ && !(valueOf(line_, key, &text) && toInteger(text, low, high, &value))) fail(key);
    return value;
  }

  float number(const char* key) {
    std::string_view text;
    float value = 0;
    if (ok_ && !(valueOf(line_, key, &text) && toFloat(text, &value))) fail(key);
    return value;
  }

  // "padding=top,right,bottom,left"
  bool padding(ccBMFontPadding* out) {
    std::string_view text;
    if (!valueOf(line_, "padding=", &text)) {
      fail("padding=");
      return false;
    }
    long long parts[4] = {};
    // Cuts one number off the front in each round. "1,2" yields 1 and 2, then leaves an empty text
    // that fails as the third part; anything after a fourth comma is ignored.
    for (long long& part : parts) {
      const size_t comma = text.find(',');
      if (!toInteger(text.substr(0, comma), -65536, 65536, &part)) {
        fail("padding=");
        return false;
      }
      text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    *out = {int(parts[0]), int(parts[1]), int(parts[2]), int(parts[3])};
    return true;
  }

  bool ok() const { return ok_; }

 private:
  void fail(const char* key) {
    ok_ = false;
    // The view is not zero-terminated, so its length is passed as the precision, which printf
    // requires to be an int.
    ccSayOnceOfFile(file_, ccFormat("CCBMFontConfiguration: %s: no usable %s in the line \"%.*s\"",
                                    ccQuoted(file_).c_str(), ccQuoted(key).c_str(), int(line_.size()), line_.data()));
  }

  std::string_view line_;
  const char* file_;
  bool ok_ = true;
};

// Keyed by the name exactly as the caller gave it.
std::map<std::string, CCBMFontConfiguration*>* configurations = nullptr;

}  // namespace

CCBMFontConfiguration* CCBMFontConfiguration::create(const char* fntFile) {
  auto* configuration = new CCBMFontConfiguration();
  // On failure the release destroys the object, and the destructor's purge frees whatever had been
  // read up to the bad line.
  if (!configuration->initWithFntFile(fntFile)) {
    configuration->release();
    return nullptr;
  }
  configuration->autorelease();
  return configuration;
}

CCBMFontConfiguration::~CCBMFontConfiguration() { purge(); }

// Frees both tables and the character set, leaving the table heads null so that the object can be
// filled again. HASH_ITER fetches the next entry beforehand, which makes deleting the current one
// possible, and HASH_DEL must precede delete because it reads the entry's links.
void CCBMFontConfiguration::purge() {
  CharEntry *entry = nullptr, *nextEntry = nullptr;
  HASH_ITER(hh, m_pFontDefDictionary, entry, nextEntry) {
    HASH_DEL(m_pFontDefDictionary, entry);
    delete entry;
  }
  KerningEntry *pair = nullptr, *nextPair = nullptr;
  HASH_ITER(hh, m_pKerningDictionary, pair, nextPair) {
    HASH_DEL(m_pKerningDictionary, pair);
    delete pair;
  }
  m_sAtlasName.clear();
  m_bPageChecked = false;
  delete m_pCharacterSet;
  m_pCharacterSet = nullptr;
}

// A missing name is refused before purge, so the current font survives it. Once parsing has begun
// the old font is gone, and a failure can leave the tables partly filled, so only a true result
// makes the contents usable.
bool CCBMFontConfiguration::initWithFntFile(const char* fntFile) {
  if (fntFile == nullptr || *fntFile == '\0') {
    ccSayOnceHere("CCBMFontConfiguration: no font file is named");
    return false;
  }
  purge();
  m_pCharacterSet = parseFntFile(fntFile);
  return m_pCharacterSet != nullptr;
}

// The pointer leads into the table entry and dies with it at the next purge. Null means the font
// does not define the character.
const ccBMFontCharDef* CCBMFontConfiguration::charDefinition(unsigned int charID) const {
  CharEntry* entry = nullptr;
  HASH_FIND_INT(m_pFontDefDictionary, &charID, entry);
  return entry != nullptr ? &entry->definition : nullptr;
}

int CCBMFontConfiguration::kerningAmount(unsigned short first, unsigned short second) const {
  // Must match the packing in parseFntFile: 65 followed by 86 gives 65 * 65536 + 86 = 4259926. A
  // pair without an entry has a kerning of 0.
  const unsigned int key = (static_cast<unsigned int>(first) << 16) | second;
  KerningEntry* pair = nullptr;
  HASH_FIND_INT(m_pKerningDictionary, &key, pair);
  return pair != nullptr ? pair->amount : 0;
}

// Fills the tables of this object and returns a new set of the defined character codes, which the
// caller owns, or null on failure. Lines with an unknown start are skipped.
std::set<unsigned int>* CCBMFontConfiguration::parseFntFile(const char* fntFile) {
  const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(fntFile);
  CCString* contents = CCString::createWithContentsOfFile(path.c_str());
  if (contents == nullptr) {
    ccSayFileNotRead("bitmap font", fntFile);
    return nullptr;
  }
  // Taken up to the first zero byte, as a C string would be.
  const std::string_view text(contents->getCString());
  if (isXmlForm(text)) {
    ccSayOnceOfFile(
        fntFile,
        ccFormat(
            "CCBMFontConfiguration: %s is a font file in the XML form (it begins with \"<\"); this reader reads the "
            "text form, whose lines begin \"info face=\", \"common lineHeight=\", \"page id=\" and \"char id=\", so "
            "the "
            "font is not read",
            ccQuoted(fntFile).c_str()));
    return nullptr;
  }

  auto* characters = new std::set<unsigned int>();
  bool ok = true;
  bool hasCommon = false;
  // The id of the last page line (the one page read); -1 before one is seen,
  // -2 after one whose id does not read, which is kept in pageIdText.
  long long pageRead = -1;
  std::string pageIdText;
  // Characters that name their page, with it, in file order.
  std::vector<std::pair<unsigned int, long long>> pagesNamed;
  size_t start = 0;
  while (ok && start < text.size()) {
    const size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // Steps past the newline, or to the end for a last line without one. In "a\nbc" the first line
    // ends at 1 and the next starts at 2; no newline follows, so start becomes 4 and the loop
    // stops.
    start = end == std::string_view::npos ? text.size() : end + 1;
    // Files with Windows line ends would otherwise carry the carriage return into the last value
    // of a line and make it unreadable as a number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    LineReader reader(line, fntFile);
    if (startsWith(line, "info face")) {
      ok = reader.padding(&m_tPadding);
    } else if (startsWith(line, "common lineHeight")) {
      const long long height = reader.integer("lineHeight=", 0, 65535);
      if ((ok = reader.ok())) m_nCommonHeight = int(height);
      hasCommon = true;
    } else if (startsWith(line, "page id")) {
      std::string_view id;
      long long number = 0;
      // Later page lines overwrite the id and the image name together, so the two always describe
      // the same line.
      pageRead = valueOf(line, "id=", &id) && toInteger(id, 0, INT32_MAX, &number) ? number : -2;
      pageIdText = id;
      // A line without quotes names its file with the whole line.
      std::string_view name = line;
      const size_t open = line.find('"');
      if (open != std::string_view::npos) {
        const size_t close = line.find('"', open + 1);
        // A missing closing quote takes the rest of the line as the name.
        name = line.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
      }
      m_sAtlasName = pageImagePath(std::string(name), fntFile, path);
    } else if (startsWith(line, "chars c")) {
      // Has to be tested before "char", which is also a prefix of the "chars count=" line; that
      // line would then be read as a glyph and fail.
      continue;
    } else if (startsWith(line, "char")) {
      ccBMFontCharDef definition;
      definition.charID = static_cast<unsigned int>(reader.integer("id=", 0, kLastCodePoint));
      definition.rect.origin.x = reader.number("x=");
      definition.rect.origin.y = reader.number("y=");
      definition.rect.size.width = reader.number("width=");
      definition.rect.size.height = reader.number("height=");
      definition.xOffset = static_cast<short>(reader.integer("xoffset=", -32768, 32767));
      definition.yOffset = static_cast<short>(reader.integer("yoffset=", -32768, 32767));
      definition.xAdvance = static_cast<short>(reader.integer("xadvance=", -32768, 32767));
      // Checked once after all the keys, before anything is stored, so a half-read glyph never
      // enters the table.
      if (!(ok = reader.ok())) break;
      // The number reader accepts negative values, so the two sizes need their own test.
      if (definition.rect.size.width < 0 || definition.rect.size.height < 0) {
        ccSayOnceOfFile(fntFile, ccFormat("CCBMFontConfiguration: %s: glyph %u has a negative size",
                                          ccQuoted(fntFile).c_str(), definition.charID));
        ok = false;
        break;
      }
      CharEntry* entry = nullptr;
      // HASH_ADD_INT does not look for duplicates, so an existing entry has to be found first and
      // reused.
      HASH_FIND_INT(m_pFontDefDictionary, &definition.charID, entry);
      if (entry == nullptr) {
        entry = new CharEntry();
        entry->key = definition.charID;
        HASH_ADD_INT(m_pFontDefDictionary, key, entry);
      }
      // A code defined twice keeps its last definition.
      entry->definition = definition;
      characters->insert(definition.charID);
      std::string_view page;
      long long number = 0;
      // Read past the LineReader on purpose of being optional: a glyph without a usable page is
      // accepted and just not checked later.
      if (valueOf(line, "page=", &page) && toInteger(page, 0, INT32_MAX, &number))
        pagesNamed.emplace_back(definition.charID, number);
    } else if (startsWith(line, "kerning first")) {
      const long long first = reader.integer("first=", INT32_MIN, INT32_MAX);
      const long long second = reader.integer("second=", INT32_MIN, INT32_MAX);
      const long long amount = reader.integer("amount=", INT32_MIN, INT32_MAX);
      if (!(ok = reader.ok())) break;
      // Without the mask a negative second code would spill its sign bits over the first one: -1
      // has to become 0xFFFF and leave the upper half alone.
      unsigned int key = (static_cast<unsigned int>(first) << 16) | (static_cast<unsigned int>(second) & 0xFFFFu);
      KerningEntry* pair = nullptr;
      HASH_FIND_INT(m_pKerningDictionary, &key, pair);
      if (pair == nullptr) {
        pair = new KerningEntry();
        pair->key = key;
        HASH_ADD_INT(m_pKerningDictionary, key, pair);
      }
      // A pair listed twice keeps its last amount.
      pair->amount = int(amount);
    }
  }
  if (!ok) {
    // Only the set is freed here; entries already in the tables stay until purge.
    delete characters;
    return nullptr;
  }
  if (!hasCommon)
    ccSayOnceOfFile(
        fntFile,
        ccFormat(
            "CCBMFontConfiguration: %s has no \"common lineHeight=\" line: its line height is 0, so the lines of a "
            "text are drawn over one another and a label is 0 points high",
            ccQuoted(fntFile).c_str()));
  if (pageRead == -2)
    ccSayOnceOfFile(
        fntFile,
        ccFormat("CCBMFontConfiguration: %s: the \"page id=\" line's id %s is not a whole number, so no character's "
                 "\"page=\" is checked against the font's one page",
                 ccQuoted(fntFile).c_str(), ccQuoted(pageIdText).c_str()));
  // Done after the loop because the last page line decides which page counts, and it is known only
  // once the whole file is read.
  reportCharactersOffThePage(fntFile, pageRead, pagesNamed);
  return characters;
}

// Only one page image is read, so a character on any other page is cut from
// the wrong image, or from none.
void CCBMFontConfiguration::reportCharactersOffThePage(
    const char* fntFile, long long pageRead, const std::vector<std::pair<unsigned int, long long>>& pagesNamed) const {
  if (pageRead == -2) return;
  size_t count = 0;
  const std::pair<unsigned int, long long>* first = nullptr;
  for (const auto& named : pagesNamed) {
    // Named pages are 0 or higher, so when no page line was seen and pageRead is -1 nothing
    // matches and every named character is counted.
    if (named.second == pageRead) continue;
    if (first == nullptr) first = &named;
    ++count;
  }
  if (count == 0) return;
  const char* are = count == 1 ? "character is" : "characters are";
  if (pageRead == -1) {
    ccSayOnceOfFile(
        fntFile,
        ccFormat("CCBMFontConfiguration: %s: %zu %s on a page the font does not have (the first: character %u on page "
                 "%lld); the font has no \"page id=\" line, so it has no image",
                 ccQuoted(fntFile).c_str(), count, are, first->first, first->second));
  } else {
    ccSayOnceOfFile(
        fntFile,
        ccFormat(
            "CCBMFontConfiguration: %s: %zu %s on a page the font does not have (the first: character %u on page "
            "%lld); a font has one page, its last \"page id=\" line's, here page %lld (%s), and every character is "
            "cut from its image",
            ccQuoted(fntFile).c_str(), count, are, first->first, first->second, pageRead,
            ccQuoted(m_sAtlasName).c_str()));
  }
}

void CCBMFontConfiguration::reportGlyphsOutsideThePage(const char* fntFile, int pixelsWide, int pixelsHigh) const {
  if (m_bPageChecked) return;
  // Set before the walk, so one loaded font is checked once, against the first image size it is
  // given; purge clears the flag for the next font.
  m_bPageChecked = true;
  size_t count = 0;
  const ccBMFontCharDef* first = nullptr;
  // uthash links entries in the order they were added, so the first glyph reported is the first
  // such one in the file.
  for (const CharEntry* entry = m_pFontDefDictionary; entry != nullptr;
       entry = static_cast<const CharEntry*>(entry->hh.next)) {
    const CCRect& rect = entry->definition.rect;
    // A glyph may touch the edge: on a page 128 wide, x=100 with width 28 ends at 128 and fits,
    // while x=101 ends at 129 and is counted.
    if (rect.origin.x >= 0 && rect.origin.y >= 0 && rect.origin.x + rect.size.width <= float(pixelsWide) &&
        rect.origin.y + rect.size.height <= float(pixelsHigh))
      continue;
    if (first == nullptr) first = &entry->definition;
    ++count;
  }
  if (count == 0) return;
  ccSayOnceOfFile(
      fntFile, ccFormat("CCBMFontConfiguration: %s: %zu %s outside the page image %s (%d x %d pixels): in place of %s, "
                        "the image's edge pixels are stretched (the first: character %u at x=%g y=%g, %g x %g)",
                        ccQuoted(fntFile).c_str(), count, count == 1 ? "glyph lies" : "glyphs lie",
                        ccQuoted(m_sAtlasName).c_str(), pixelsWide, pixelsHigh,
                        count == 1 ? "its glyph" : "their glyphs", first->charID, double(first->rect.origin.x),
                        double(first->rect.origin.y), double(first->rect.size.width), double(first->rect.size.height)));
}

// Returns a configuration that the shared map owns; a caller that keeps it beyond a purge must
// retain it. Failures are not remembered, so the next call with that name tries the file again.
CCBMFontConfiguration* loadFntConfiguration(const char* fntFile) {
  if (fntFile == nullptr) return nullptr;
  if (configurations == nullptr) {
    configurations = new std::map<std::string, CCBMFontConfiguration*>();
    ccRegisterSharedPurge(purgeFntConfigurations);
    ccRegisterCacheTrim(purgeFntConfigurations, kCCTrimHolders);
  }
  auto found = configurations->find(fntFile);
  if (found != configurations->end()) return found->second;
  CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(fntFile);
  if (configuration == nullptr) return nullptr;
  // create returns an autoreleased object, so this reference is what keeps it alive in the map.
  configuration->retain();
  configurations->emplace(fntFile, configuration);
  return configuration;
}

void purgeFntConfigurations() {
  if (configurations == nullptr) return;
  // Gives up only the map's reference, so a configuration retained elsewhere lives on. The pointer
  // is nulled afterwards so that the next load builds a fresh map.
  for (auto& entry : *configurations) entry.second->release();
  delete configurations;
  configurations = nullptr;
}

}  // namespace cocos2d
