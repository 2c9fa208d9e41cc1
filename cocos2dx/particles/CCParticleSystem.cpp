/*
 * Sets up a particle system from a count, a property list or a script's dictionary, and says in
 * the log why a list fails or shows nothing. initWithFile and initWithDictionary both end in
 * initWithNumbers, which allocates the pool through initWithTotalParticles, copies the settings
 * and then finds the texture. The PlistNumbers object passed along remembers which keys were asked
 * for, so the reports run after that reading and before the dictionary is released. Pool, texture
 * and batch node belong together: a batched system numbers its particles for the atlas and has its
 * run resized when its count changes. A change of texture or blend goes through refreshBlendFunc,
 * which matches the blend to the texture's alpha.
 */
#include "cocos2dx/particles/CCParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/base64.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCPropertyList.h"
#include "cocos2dx/files/PlistValues.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/particles/CCParticleBatchNode.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

// Frees with delete[], so a Buffer may only hold memory that came from new[]. The particle pool
// comes from calloc and goes back through std::free instead.
struct ArrayDelete {
  void operator()(unsigned char* p) const { delete[] p; }
};
using Buffer = std::unique_ptr<unsigned char[], ArrayDelete>;

// Keeps the slash, so a file name can be appended directly: "fx/fire.plist" gives "fx/", and
// "fire.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The list's folder takes the place of any folder in the name; an empty
// folder counts as given, so a name's own folder is then dropped.
std::string resolvedTextureName(const std::string& name, const std::string& directory) {
  // With the folder "fx/", both "dot.png" and "img/dot.png" become "fx/dot.png". With an empty
  // folder, "img/dot.png" becomes "dot.png".
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return directory + name;
  if (name.substr(0, slash + 1) != directory) return directory + name.substr(slash + 1);
  return name;
}

// Embedded images without a file name are cached under a key made from their
// text, so two lists with different images never share a texture.
std::string embeddedImageKey(const CCString* text) {
  // This is the 64-bit FNV-1a hash: each byte is xored in before the multiplication, which wraps
  // modulo 2^64 as unsigned arithmetic may. The cast to unsigned char keeps bytes above 127 from
  // being sign-extended into the upper bits.
  std::uint64_t hash = 14695981039346656037ull;
  for (const char* c = text->getCString(); *c != '\0'; ++c) {
    hash ^= static_cast<unsigned char>(*c);
    hash *= 1099511628211ull;
  }
  char key[64];
  // The text length follows the hash, so two texts must agree in both to get the same key. The
  // longest key is 16 characters of prefix, 16 hex digits, an underscore and 10 digits, 43 in all,
  // which fits the buffer.
  std::snprintf(key, sizeof key, "__particleImage_%016llx_%u", static_cast<unsigned long long>(hash), text->length());
  return key;
}

// Keys read as other than numbers.
const char* const kKeysReadApart[] = {"textureFileName", "textureImageData", "rotationIsDir"};

// Past these, a list is no editor's and its keys are not searched for slips.
constexpr unsigned int kMostKeysSearched = 256;

// The list's keys that no read takes, where a misspelt key is.
std::vector<std::string> keysNotRead(CCDictionary* dictionary, const PlistNumbers& numbers) {
  // The answer depends on what has been read so far, so ask only after initWithNumbers has run.
  // Keys of the emitter mode not chosen count as unread too, because only the chosen mode's keys
  // are asked for.
  std::vector<std::string> unread;
  // An empty answer here means that no misspelling is suggested for such a list; its other reports
  // still appear.
  if (dictionary->count() > kMostKeysSearched) return unread;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(dictionary, element) {
    const std::string key = element->getStrKey();
    bool read = std::any_of(numbers.keysRead().begin(), numbers.keysRead().end(),
                            [&](const char* taken) { return key == taken; });
    // These keys are taken straight from the dictionary, so the number reader has no record of
    // them. A new key read that way must join kKeysReadApart, or it could be offered as somebody's
    // misspelling.
    for (const char* apart : kKeysReadApart) read = read || key == apart;
    if (!read) unread.push_back(key);
  }
  return unread;
}

// A key the list lacks, written in another letter case or misspelt, is not
// read either: a line that says the key is missing names the one that is there.
std::string nearKeyOf(CCDictionary* dictionary, const PlistNumbers& numbers, const char* key) {
  // A difference in letter case is tried before a misspelling. The returned text starts with a
  // space, so callers append it directly to a value or a key name, and it is empty when nothing is
  // near.
  const std::string written = ccKeyInOtherCase(dictionary, key);
  if (!written.empty())
    return " (the list has \"" + written + "\", which differs from it only in letter case and is not read)";
  const std::string meant = ccNameMeant(key, keysNotRead(dictionary, numbers));
  if (meant.empty()) return "";
  return " (the list has " + ccQuoted(meant) + ", which is not read: did you mean \"" + key + "\"?)";
}

// The value of a number key as a line shows it, with the near key of a missing one.
std::string shownNumber(CCDictionary* dictionary, const PlistNumbers& numbers, const char* key) {
  return numbers.shown(key) + nearKeyOf(dictionary, numbers, key);
}

// The keys whose lines of their own name the near key of a missing one.
const char* const kKeysOwnLinesName[] = {"maxParticles", "particleLifespan", "blendFuncSource"};

// A game that makes the same effect often hears of each fault of its list once.
bool firstReport(const char* cause, const std::string& file) {
  // The cause is part of what is remembered, so a line about the lifespan does not silence one
  // about the texture. Callers test for the fault first and ask this afterwards, so that a cause
  // is not used up while there is nothing to say.
  return ccFirstMistakeOfFile(file, std::string("particle list ") + cause);
}

// The name of the list initWithFile reads now, as the game gave it.
thread_local const char* listBeingRead = nullptr;

// A fault of the list the system reads, once per file (named as the game gave
// it); of a dictionary the script made, once per system.
void sayOfList(const CCParticleSystem* system, const std::string& file, const std::string& words) {
  // An empty file name means the dictionary came from a script. For a file, the resolved path
  // decides whether the line was already said, while the line itself shows the name the game used.
  if (file.empty()) {
    ccSayOnce(system, words, [&] { return ccNameOf(system) + ": " + words; });
  } else {
    const std::string shown = listBeingRead != nullptr ? listBeingRead : file;
    ccSayOnceOfFile(file, "particle list " + words, [&] { return "Particle list " + ccQuoted(shown) + ": " + words; });
  }
}

}  // namespace

CCParticleSystem::CCParticleSystem() = default;

CCParticleSystem::~CCParticleSystem() {
  // The batch node is told first, while the particles and the texture still exist. setBatchNode
  // takes no retain on it, so there is none to release here.
  if (m_pBatchNode != nullptr) m_pBatchNode->detachSystem(this);
  std::free(m_pParticles);
  CC_SAFE_RELEASE(m_pTexture);
}

bool CCParticleSystem::init() { return initWithTotalParticles(150); }

// May be called again on a system already in use: the old pool is replaced and blend, mode and
// position type return to their defaults, so other settings must be applied afterwards. A count
// above the limit is refused before anything changes, and 0 is accepted and leaves no pool.
bool CCParticleSystem::initWithTotalParticles(unsigned int numberOfParticles) {
  if (numberOfParticles > kMaxParticles) {
    ccSayOnceHere("CCParticleSystem: %u particles are more than the %u allowed; the system is not set up",
                  numberOfParticles, kMaxParticles);
    return false;
  }
  const unsigned int oldTotal = m_uTotalParticles;
  // The new count is stored before the batch node is asked, which receives the old one as an
  // argument. If it refuses, the old count is put back, and the pool, not yet touched, still
  // matches it.
  m_uTotalParticles = numberOfParticles;
  // A batched system's run in the atlas follows its count.
  if (m_pBatchNode != nullptr && oldTotal != numberOfParticles && !m_pBatchNode->resizeRunOf(this, oldTotal)) {
    m_uTotalParticles = oldTotal;
    return false;
  }
  std::free(m_pParticles);
  // A count of 0 allocates nothing below, so without this null the destructor would free the old
  // pool a second time.
  m_pParticles = nullptr;
  m_uAllocatedParticles = 0;
  m_uParticleCount = 0;
  if (numberOfParticles > 0) {
    m_pParticles = static_cast<tCCParticle*>(std::calloc(numberOfParticles, sizeof(tCCParticle)));
    if (m_pParticles == nullptr) {
      CCLog("CCParticleSystem: no memory for %u particles", numberOfParticles);
      m_uTotalParticles = 0;
      return false;
    }
  }
  m_uAllocatedParticles = numberOfParticles;
  // The fresh pool is zeroed, so every particle would point at atlas index 0 until it is numbered.
  if (m_pBatchNode != nullptr) numberAtlasIndexes();

  m_ePositionType = kCCPositionTypeFree;
  m_bIsActive = true;
  m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  m_nEmitterMode = kCCParticleModeGravity;
  m_bIsAutoRemoveOnFinish = false;

  // Lower priorities run first in the scheduler, so the particles update after what is scheduled
  // at the default priority 0.
  scheduleUpdateWithPriority(1);
  return true;
}

// Returns false for a missing name, an unreadable list or settings that are refused. A list that
// loads but draws nothing still returns true and is only reported.
bool CCParticleSystem::initWithFile(const char* plistFile) {
  if (plistFile == nullptr || *plistFile == '\0') {
    ccSayOnceHere("CCParticleSystem: no particle list is named; no system is made");
    return false;
  }
  // The resolved path is kept because it identifies the file in the once-per-file reports, and
  // because sayOfList takes an empty one to mean a script's dictionary.
  m_sPlistFile = CCFileUtils::sharedFileUtils()->fullPathForFilename(plistFile);
  // Log lines quote values as the file writes them, not as the list reads them.
  std::map<std::string, std::string> written;
  CCDictionary* dictionary = CCPropertyList::createDictionaryFromFile(m_sPlistFile, &written);
  // The list's reader said why it gave no dictionary.
  if (dictionary == nullptr) return false;
  PlistNumbers numbers(dictionary, &written);
  // Set only while the list is read, for the lines sayOfList writes. It points at the caller's
  // string, which need not outlive this call, so it is cleared right afterwards.
  listBeingRead = plistFile;
  // The folder comes from the name as given, not from the full path, so "fx/fire.plist" has its
  // image looked for as "fx/dot.png". The temporary string behind c_str() lives until the call
  // returns.
  const bool result = initWithNumbers(dictionary, numbers, directoryOf(plistFile).c_str());
  listBeingRead = nullptr;
  // Said even when the set-up failed, since a value that read as 0 may be the cause. The reports
  // below look at the finished system's count, life, texture and blend, so they wait for success.
  reportNotNumbers(plistFile, numbers);
  if (result) {
    reportDrawingNothing(plistFile, dictionary, numbers);
    reportNoBlendSource(plistFile, dictionary, numbers);
    reportMisspeltKeys(plistFile, dictionary, numbers);
  }
  dictionary->release();
  return result;
}

// A value that is no number reads as the number it begins with, or as 0,
// which would otherwise go without a word.
void CCParticleSystem::reportNotNumbers(const char* plistFile, const PlistNumbers& numbers) {
  if (numbers.notNumbers().empty() || !firstReport("numbers", m_sPlistFile)) return;
  std::string values;
  for (const PlistNumbers::NotANumber& value : numbers.notNumbers()) {
    char read[32];
    // %g writes six significant digits at most, so 32 characters hold any number.
    std::snprintf(read, sizeof read, "%g", value.read);
    values += (values.empty() ? "" : "; ") + ("\"" + value.key + "\" is " + value.shown + ", read as " + read);
  }
  const bool one = numbers.notNumbers().size() == 1;
  CCLog("Particle list %s: %s not %s, and %s read as the %s %s with, or as 0: %s (said once per file)",
        ccQuoted(plistFile).c_str(), one ? "a value that is" : "values that are", one ? "a number" : "numbers",
        one ? "is" : "are", one ? "number" : "numbers", one ? "it begins" : "they begin", values.c_str());
}

// Lists that load but show nothing would otherwise fail without a word.
void CCParticleSystem::reportDrawingNothing(const char* plistFile, CCDictionary* dictionary,
                                            const PlistNumbers& numbers) {
  // The three checks are independent, so one list can get a line for its count and another for its
  // texture. The lifespan is judged only when there are particles to live.
  if (m_uTotalParticles == 0 && firstReport("count", m_sPlistFile)) {
    CCLog(
        "Particle list %s will draw nothing: its \"maxParticles\" is %s: it holds no particles (said once per "
        "file)",
        ccQuoted(plistFile).c_str(), shownNumber(dictionary, numbers, "maxParticles").c_str());
  }
  // Written as a negation so that a NaN life is caught as well. A life of 0 with a variance of 0.5
  // can reach 0.5, so some particles show; a life of -1 with the same variance reaches -0.5 at
  // best, and none do.
  if (m_uTotalParticles > 0 && !(m_fLife > 0.0f) && firstReport("life", m_sPlistFile)) {
    // The variance may still give some particles a life above 0.
    if (!(m_fLife + std::fabs(m_fLifeVar) > 0.0f)) {
      CCLog(
          "Particle list %s will draw nothing: its \"particleLifespan\" is %s: every particle dies in the "
          "frame it is born, and the emission rate, \"maxParticles\" / \"particleLifespan\", is %g (said once per "
          "file)",
          ccQuoted(plistFile).c_str(), shownNumber(dictionary, numbers, "particleLifespan").c_str(),
          static_cast<double>(m_fEmissionRate));
    } else {
      CCLog(
          "Particle list %s: its \"particleLifespan\" is %s: the emission rate, \"maxParticles\" / "
          "\"particleLifespan\", is %g, every frame refills the pool, and only the particles that "
          "\"particleLifespanVariance\" gives a life above 0 are drawn (said once per file)",
          ccQuoted(plistFile).c_str(), shownNumber(dictionary, numbers, "particleLifespan").c_str(),
          static_cast<double>(m_fEmissionRate));
    }
  }
  // After a successful set-up without a batch node, a null texture means that "textureImageData"
  // was empty, since data that fails to decode makes the set-up fail. That is why the line can say
  // there is none.
  if (m_pBatchNode == nullptr && m_pTexture == nullptr && firstReport("texture", m_sPlistFile)) {
    const std::string named = dictionary->valueForKey("textureFileName")->getCString();
    const std::string why =
        named.empty() ? "\"textureFileName\" is missing" + nearKeyOf(dictionary, numbers, "textureFileName")
                      : "\"textureFileName\" " + ccQuoted(named) + " is looked for as " +
                            ccQuoted(resolvedTextureName(named, directoryOf(plistFile))) + ", which loads no image,";
    CCLog(
        "Particle list %s will draw nothing: it has no texture: %s and there is no \"textureImageData\"; a "
        "texture given to it later with setTexture is drawn (said once per file)",
        ccQuoted(plistFile).c_str(), why.c_str());
  }
}

// A misspelt key reads as missing, which is 0: a "startParticleSise" makes
// particles of no size, and the effect shows nothing.
void CCParticleSystem::reportMisspeltKeys(const char* plistFile, CCDictionary* dictionary,
                                          const PlistNumbers& numbers) {
  // Works from the keys that were asked for and are absent, and looks for the nearest unread key
  // to each. An unread key that resembles no absent one is passed over in silence.
  const std::vector<std::string> unread = keysNotRead(dictionary, numbers);
  if (unread.empty()) return;
  std::vector<std::string> slips;
  for (const char* key : numbers.keysRead()) {
    if (dictionary->objectForKey(std::string(key)) != nullptr) continue;
    if (std::any_of(std::begin(kKeysOwnLinesName), std::end(kKeysOwnLinesName),
                    [&](const char* own) { return std::strcmp(own, key) == 0; }))
      continue;
    const std::string meant = ccNameMeant(key, unread);
    const std::string slip = ccQuoted(meant) + " (did you mean \"" + key + "\"?)";
    // The whole pair is compared, so one unread key may be listed for two different missing keys,
    // but the same pair appears once.
    if (!meant.empty() && std::find(slips.begin(), slips.end(), slip) == slips.end()) slips.push_back(slip);
  }
  if (slips.empty() || !firstReport("misspelt keys", m_sPlistFile)) return;
  const bool one = slips.size() == 1;
  CCLog("Particle list %s: %s, so the %s likely %s %s missing and %s as 0: %s (said once per file)",
        ccQuoted(plistFile).c_str(), one ? "a key it has is not read" : "keys it has are not read",
        one ? "key it" : "keys they", one ? "misspells" : "misspell", one ? "is" : "are", one ? "reads" : "read",
        ccListed(slips).c_str());
}

// Particle editors always write the source factor; a hand-written list
// without it draws with GL_ZERO, and the particles show none of their colour.
void CCParticleSystem::reportNoBlendSource(const char* plistFile, CCDictionary* dictionary,
                                           const PlistNumbers& numbers) {
  if (m_pBatchNode != nullptr || dictionary->objectForKey("blendFuncSource") != nullptr ||
      !firstReport("blend source", m_sPlistFile))
    return;
  const std::string destination = shownNumber(dictionary, numbers, "blendFuncDestination");
  std::string effect;
  // With a source factor of GL_ZERO the result is the background times the destination factor. For
  // GL_ONE_MINUS_SRC_ALPHA, an opacity of 0.25 leaves 75 percent of the background; GL_ONE leaves
  // all of it and GL_ZERO none.
  switch (m_tBlendFunc.dst) {
    case GL_ONE_MINUS_SRC_ALPHA:
      effect = "only darken what is under them by their opacity";
      break;
    case GL_ONE:
      effect = "leave what is under them as it was: they show nothing";
      break;
    case GL_ZERO:
      effect = "paint their squares black";
      break;
    default:
      effect = "only scale what is under them";
      break;
  }
  CCLog(
      "Particle list %s: its \"blendFuncSource\" is missing, which reads as 0 (GL_ZERO)%s, so its particles add "
      "none of their own colour and, with \"blendFuncDestination\" %s, %s; 770 (GL_SRC_ALPHA) or 1 (GL_ONE) shows "
      "them (said once per file)",
      ccQuoted(plistFile).c_str(), nearKeyOf(dictionary, numbers, "blendFuncSource").c_str(), destination.c_str(),
      effect.c_str());
}

// Passes an empty folder rather than null. The empty one drops any folder in the texture name, so
// "img/dot.png" is looked for as "dot.png", while null would leave the name as written.
bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary) { return initWithDictionary(dictionary, ""); }

bool CCParticleSystem::initWithDictionary(CCDictionary* dictionary, const char* dirname) {
  if (dictionary == nullptr) {
    ccSayOnceOf(this, "initWithDictionary: no dictionary is given; the system is not set up");
    return false;
  }
  PlistNumbers numbers(dictionary);
  return initWithNumbers(dictionary, numbers, dirname);
}

// Number keys must be read through the two helpers below: that is how PlistNumbers learns which
// keys are in use and which values are not numbers. On a false return the system may be partly
// filled in, because settings are stored as they are read.
bool CCParticleSystem::initWithNumbers(CCDictionary* dictionary, PlistNumbers& numbers, const char* dirname) {
  auto real = [&numbers](const char* key) { return numbers.real(key); };
  auto integer = [&numbers](const char* key) { return numbers.integer(key); };

  // The range is checked on the double, because converting a negative or huge value to unsigned
  // afterwards would hide it. The negated form also rejects NaN, and a missing key reads as 0 and
  // passes.
  const double maxParticles = dictionary->valueForKey("maxParticles")->doubleValue();
  if (!(maxParticles >= 0 && maxParticles <= kMaxParticles)) {
    sayOfList(this, m_sPlistFile,
              ccFormat("\"maxParticles\" %s is outside 0 to %u", numbers.shown("maxParticles").c_str(), kMaxParticles));
    return false;
  }
  // Has to precede every assignment below, since it resets the blend and the emitter mode to
  // defaults.
  if (!initWithTotalParticles(static_cast<unsigned int>(integer("maxParticles")))) return false;

  m_fAngle = real("angle");
  m_fAngleVar = real("angleVariance");
  m_fDuration = real("duration");
  m_tBlendFunc.src = static_cast<GLenum>(integer("blendFuncSource"));
  m_tBlendFunc.dst = static_cast<GLenum>(integer("blendFuncDestination"));

  m_tStartColor = {real("startColorRed"), real("startColorGreen"), real("startColorBlue"), real("startColorAlpha")};
  m_tStartColorVar = {real("startColorVarianceRed"), real("startColorVarianceGreen"), real("startColorVarianceBlue"),
                      real("startColorVarianceAlpha")};
  m_tEndColor = {real("finishColorRed"), real("finishColorGreen"), real("finishColorBlue"), real("finishColorAlpha")};
  m_tEndColorVar = {real("finishColorVarianceRed"), real("finishColorVarianceGreen"), real("finishColorVarianceBlue"),
                    real("finishColorVarianceAlpha")};

  m_fStartSize = real("startParticleSize");
  m_fStartSizeVar = real("startParticleSizeVariance");
  m_fEndSize = real("finishParticleSize");
  m_fEndSizeVar = real("finishParticleSizeVariance");

  setPosition(CCPoint(real("sourcePositionx"), real("sourcePositiony")));
  m_tPosVar = CCPoint(real("sourcePositionVariancex"), real("sourcePositionVariancey"));

  m_fStartSpin = real("rotationStart");
  m_fStartSpinVar = real("rotationStartVariance");
  m_fEndSpin = real("rotationEnd");
  m_fEndSpinVar = real("rotationEndVariance");

  // Only the chosen mode's keys are read. A missing key reads as 0, which is gravity mode.
  m_nEmitterMode = integer("emitterType");
  if (m_nEmitterMode == kCCParticleModeGravity) {
    modeA.gravity = CCPoint(real("gravityx"), real("gravityy"));
    modeA.speed = real("speed");
    modeA.speedVar = real("speedVariance");
    modeA.radialAccel = real("radialAcceleration");
    modeA.radialAccelVar = real("radialAccelVariance");
    modeA.tangentialAccel = real("tangentialAcceleration");
    modeA.tangentialAccelVar = real("tangentialAccelVariance");
    modeA.rotationIsDir = dictionary->valueForKey("rotationIsDir")->boolValue();
  } else if (m_nEmitterMode == kCCParticleModeRadius) {
    // The larger radius is the start and the smaller one the end: a maxRadius of 100 and a
    // minRadius of 20 give a start of 100 and an end of 20.
    modeB.startRadius = real("maxRadius");
    modeB.startRadiusVar = real("maxRadiusVariance");
    modeB.endRadius = real("minRadius");
    // No key is read for this variance, so it is cleared rather than left at whatever an earlier
    // set-up stored.
    modeB.endRadiusVar = 0.0f;
    modeB.rotatePerSecond = real("rotatePerSecond");
    modeB.rotatePerSecondVar = real("rotatePerSecondVariance");
  } else {
    sayOfList(this, m_sPlistFile, ccFormat("\"emitterType\" %d is neither 0 (gravity) nor 1 (radius)", m_nEmitterMode));
    return false;
  }

  m_fLife = real("particleLifespan");
  m_fLifeVar = real("particleLifespanVariance");
  // This rate replaces the whole pool once per average life: 200 particles living 4 seconds give
  // 50 a second. A life of 0 with a count above 0 gives infinity, which reportDrawingNothing
  // prints.
  m_fEmissionRate = static_cast<float>(m_uTotalParticles) / m_fLife;

  // A batched system draws with its batch node's texture.
  if (m_pBatchNode != nullptr) return true;
  return loadTextureFromDictionary(dictionary, dirname);
}

// Tries the named file first and the embedded image second. Having neither is no failure, since
// setTexture may supply one later; false is returned only for embedded data that is present but
// unusable.
bool CCParticleSystem::loadTextureFromDictionary(CCDictionary* dictionary, const char* dirname) {
  m_bOpacityModifyRGB = false;
  std::string textureName = dictionary->valueForKey("textureFileName")->getCString();
  // Noted before the folder is added, because an empty name would turn into "fx/" and no longer
  // look empty.
  const bool named = !textureName.empty();
  if (dirname != nullptr) textureName = resolvedTextureName(textureName, dirname);

  CCTextureCache* cache = CCTextureCache::sharedTextureCache();
  if (named) {
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // An image that did not load is looked for again without a word while
    // its file is still missing: a game that makes the same burst often
    // hears of it once.
    const std::string missing = "particle image\n" + textureName;
    CCTexture2D* texture = cache->textureForKey(textureName.c_str());
    if (texture == nullptr &&
        (!ccAlreadySaid(missing) || files->isFileExist(files->fullPathForFilename(textureName.c_str())))) {
      const bool notify = files->isPopupNotify();
      // A file that does not load is not yet an error, as the embedded image may still stand in
      // for it, so the file utilities' popup is held back and its former setting restored
      // afterwards.
      files->setPopupNotify(false);
      texture = cache->addImage(textureName.c_str());
      files->setPopupNotify(notify);
      // Records the failure, so that the next system naming this image skips the load unless the
      // file has appeared since.
      if (texture == nullptr) ccFirstTimeSaid(missing);
    }
    if (texture != nullptr) {
      setTexture(texture);
      return true;
    }
  }

  const CCString* data = dictionary->valueForKey("textureImageData");
  if (data->length() == 0) return true;

  // A named image is cached under its resolved name even when its pixels come from the embedded
  // data, so later systems with that name share the texture instead of decoding it again.
  const std::string key = named ? textureName : embeddedImageKey(data);
  if (CCTexture2D* cached = cache->textureForKey(key.c_str())) {
    setTexture(cached);
    return true;
  }

  unsigned char* decodedBytes = nullptr;
  const unsigned int decodedLength =
      base64Decode(reinterpret_cast<const unsigned char*>(data->getCString()), data->length(), &decodedBytes);
  // Takes ownership at once, so each return below frees the bytes. A null pointer is fine here and
  // is caught by the next test.
  Buffer decoded(decodedBytes);
  if (decoded == nullptr || decodedLength == 0) {
    sayOfList(this, m_sPlistFile, "\"textureImageData\" is not base64");
    return false;
  }
  unsigned char* inflatedBytes = nullptr;
  const unsigned int inflatedLength = ccDecompressBuffer(decoded.get(), decodedLength, &inflatedBytes);
  Buffer inflated(inflatedBytes);
  if (inflated == nullptr || inflatedLength == 0) {
    sayOfList(this, m_sPlistFile, "\"textureImageData\" is not a gzip or zlib stream within the size limit");
    return false;
  }

  CCImage* image = new CCImage();
  const bool decodedImage =
      image->initWithImageData(inflated.get(), static_cast<int>(inflatedLength), CCImage::kFmtUnKnown, 0, 0, 8);
  CCTexture2D* texture = decodedImage ? cache->addUIImage(image, key.c_str()) : nullptr;
  // Copied before the release, which may destroy the image that holds the reason.
  const std::string why = image->whyNotDecoded();
  image->release();
  if (texture == nullptr) {
    sayOfList(this, m_sPlistFile,
              "the image in \"textureImageData\" cannot be decoded" + (why.empty() ? "" : ": " + why));
    return false;
  }
  setTexture(texture);
  return true;
}

CCParticleBatchNode* CCParticleSystem::getBatchNode() { return m_pBatchNode; }

// The old batch node lets go while the pointer still names it, and the new one is attached after
// the pointer is set. Null just takes the system out of its batch.
void CCParticleSystem::setBatchNode(CCParticleBatchNode* batchNode) {
  if (m_pBatchNode == batchNode) return;
  if (m_pBatchNode != nullptr) m_pBatchNode->detachSystem(this);
  m_pBatchNode = batchNode;
  if (batchNode != nullptr) {
    batchNode->attachSystem(this);
    numberAtlasIndexes();
  }
}

// Bounded by both counts because setTotalParticles changes the total without touching the pool:
// with 100 particles allocated and a total of 150, only indexes 0 to 99 are written.
void CCParticleSystem::numberAtlasIndexes() {
  for (unsigned int i = 0; i < m_uTotalParticles && i < m_uAllocatedParticles; ++i) m_pParticles[i].atlasIndex = i;
}

// The detour applies only when the batch node is also the parent; the new order is then left to
// reorderChild.
void CCParticleSystem::setZOrder(int zOrder) {
  // The batch node sees no change once the new z order is stored: ask it first.
  if (m_pBatchNode != nullptr && m_pParent == static_cast<CCNode*>(m_pBatchNode)) {
    m_pBatchNode->reorderChild(this, zOrder);
    return;
  }
  CCNode::setZOrder(zOrder);
}

void CCParticleSystem::setTotalParticles(unsigned int totalParticles) { m_uTotalParticles = totalParticles; }

// The new texture is retained before the old one is released, in case the old one holds the last
// reference to it. The blend is refreshed last because it reads the stored texture.
void CCParticleSystem::setTexture(CCTexture2D* texture) {
  if (m_pTexture == texture) return;
  CC_SAFE_RETAIN(texture);
  CC_SAFE_RELEASE(m_pTexture);
  m_pTexture = texture;
  refreshBlendFunc();
}

// The pair kept may differ from the pair asked for, as refreshBlendFunc can replace it to suit the
// texture.
void CCParticleSystem::setBlendFunc(ccBlendFunc blendFunc) {
  if (m_tBlendFunc.src == blendFunc.src && m_tBlendFunc.dst == blendFunc.dst) return;
  m_tBlendFunc = blendFunc;
  refreshBlendFunc();
}

void CCParticleSystem::refreshBlendFunc() {
  if (m_pTexture == nullptr) return;
  m_bOpacityModifyRGB = false;
  if (m_tBlendFunc.src == GL_ONE && m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
    if (m_pTexture->hasPremultipliedAlpha()) {
      m_bOpacityModifyRGB = true;
    } else {
      m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
  }
}

// Only this exact pair counts; GL_ONE with GL_ONE also adds light but answers false.
bool CCParticleSystem::isBlendAdditive() { return m_tBlendFunc.src == GL_SRC_ALPHA && m_tBlendFunc.dst == GL_ONE; }

// Turning additive off picks the ordinary pair for the texture's alpha. Without a texture the
// premultiplied pair is stored, and setTexture corrects it if the texture turns out otherwise.
void CCParticleSystem::setBlendAdditive(bool additive) {
  if (additive) {
    m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE};
  } else if (m_pTexture != nullptr && !m_pTexture->hasPremultipliedAlpha()) {
    m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  } else {
    m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  }
}

// This class writes no vertices itself, so this and afterUpdate have nothing to do here.
void CCParticleSystem::updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition) {
  (void)particle;
  (void)newPosition;
}

void CCParticleSystem::afterUpdate() {}

}  // namespace cocos2d
