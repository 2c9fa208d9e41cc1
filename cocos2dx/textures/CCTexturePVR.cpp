/*
 * Reads a PVR file, plain or packed as .ccz or .gz, and turns it into a GL texture with its
 * mipmaps. loadFile unpacks the file into one buffer, lets the v2 and then the v3 header parser
 * record size, format and level addresses, and uploadLevels hands those levels to GL. The levels
 * point into the buffer, so it must live until the upload is over. Both parsers pick a row of one
 * format table and end in the same length check. Messages take the file's name from a thread-local
 * that loadFile sets before parsing.
 */
#include "cocos2dx/textures/CCTexturePVR.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <string>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCConfiguration.h"

namespace cocos2d {

namespace {

// The file a PVR load reads now: its header's lines are said once per file.
thread_local std::string pvrFile;

// Declared apart from its definition because GCC takes the attribute in this place only on a
// declaration. With it the compiler checks the arguments against the format.
void sayOfPvr(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void sayOfPvr(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string words = ccFormatList(format, arguments);
  va_end(arguments);
  ccSayOnceOfFile(pvrFile, "PVR file " + ccQuoted(pvrFile) + ": " + words);
}

// Fills the format and type columns of the compressed rows, which the compressed upload never
// reads.
constexpr GLenum kCompressedMarker = 0xFFFFFFFF;
constexpr GLenum kGLBGRA = 0x80E1;
constexpr unsigned int kHeaderLength = 52;
constexpr uint32_t kV2Tag = 0x21525650;      // "PVR!"
constexpr uint32_t kV3Version = 0x03525650;  // "PVR" 3

// These values index kFormatInfo, so both must keep the same order. The PVRTC rows must stay last,
// since isPVRTCRow tests them with a single comparison.
enum FormatRow {
  kRowBGRA8888,
  kRowRGBA8888,
  kRowRGBA4444,
  kRowRGBA5551,
  kRowRGB565,
  kRowRGB888,
  kRowA8,
  kRowI8,
  kRowAI88,
  kRowPVRTC2RGB,
  kRowPVRTC2RGBA,
  kRowPVRTC4RGB,
  kRowPVRTC4RGBA,
};

const CCPVRFormatInfo kFormatInfo[] = {
    {GL_RGBA, kGLBGRA, GL_UNSIGNED_BYTE, 32, false, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, kCCTexture2DPixelFormat_AI88},
    {0x8C01, kCompressedMarker, kCompressedMarker, 2, true, kCCTexture2DPixelFormat_PVRTC2},
    {0x8C03, kCompressedMarker, kCompressedMarker, 2, true, kCCTexture2DPixelFormat_PVRTC2},
    {0x8C00, kCompressedMarker, kCompressedMarker, 4, true, kCCTexture2DPixelFormat_PVRTC4},
    {0x8C02, kCompressedMarker, kCompressedMarker, 4, true, kCCTexture2DPixelFormat_PVRTC4},
};

struct V2Code {
  uint32_t code;
  FormatRow row;
};
// Searched in order; the PVRTC rows count only when the GL has PVRTC.
const V2Code kV2Codes[] = {{0x1A, kRowBGRA8888}, {0x12, kRowRGBA8888},   {0x10, kRowRGBA4444},  {0x11, kRowRGBA5551},
                           {0x13, kRowRGB565},   {0x15, kRowRGB888},     {0x1B, kRowA8},        {0x16, kRowI8},
                           {0x17, kRowAI88},     {0x18, kRowPVRTC2RGBA}, {0x19, kRowPVRTC4RGBA}};

// Compared as a whole 64-bit value, unlike the v2 code, of which only the low byte counts.
struct V3Code {
  uint64_t code;
  FormatRow row;
};
const V3Code kV3Codes[] = {{0x0808080861726762ull, kRowBGRA8888},
                           {0x0808080861626772ull, kRowRGBA8888},
                           {0x0404040461626772ull, kRowRGBA4444},
                           {0x0105050561626772ull, kRowRGBA5551},
                           {0x0005060500626772ull, kRowRGB565},
                           {0x0008080800626772ull, kRowRGB888},
                           {0x0000000800000061ull, kRowA8},
                           {0x000000080000006Cull, kRowI8},
                           {0x000008080000616Cull, kRowAI88},
                           {0, kRowPVRTC2RGB},
                           {1, kRowPVRTC2RGBA},
                           {2, kRowPVRTC4RGB},
                           {3, kRowPVRTC4RGBA}};

// Builds the value from single bytes, lowest first, so neither the host's byte order nor the
// alignment of p matters: the bytes 50 56 52 21 (hex) give 0x21525650, the v2 tag.
uint32_t readU32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t readU64(const unsigned char* p) { return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32; }

bool isPVRTCRow(FormatRow row) { return row >= kRowPVRTC2RGB; }

// A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
// would pass that test and is excluded first.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Bytes the file reserves for a level of this size: whole blocks, at least 2 x 2.
uint64_t levelSizeInFile(const CCPVRFormatInfo& info, uint64_t width, uint64_t height) {
  // An uncompressed format counts as blocks of one pixel, so the same formula serves both kinds.
  uint64_t blockWidth = 1, blockHeight = 1, pixelsPerBlock = 1;
  if (info.compressed && info.bitsPerPixel == 2) {
    blockWidth = 8;
    blockHeight = 4;
    pixelsPerBlock = 32;
  } else if (info.compressed) {
    blockWidth = 4;
    blockHeight = 4;
    pixelsPerBlock = 16;
  }
  // The minimum applies to uncompressed levels too: a 1 x 1 RGBA8888 level takes 2 * 2 * 4 = 16
  // bytes in the file, though GL reads only 4. Without it the next level's address would be wrong.
  uint64_t widthBlocks = std::max<uint64_t>(width / blockWidth, 2);
  uint64_t heightBlocks = std::max<uint64_t>(height / blockHeight, 2);
  return widthBlocks * heightBlocks * (pixelsPerBlock * info.bitsPerPixel / 8);
}

// Bytes GL reads for a level (unpack alignment 1; PVRTC's minimum blocks).
uint64_t levelSizeForGL(const CCPVRFormatInfo& info, uint64_t width, uint64_t height) {
  if (!info.compressed) return width * height * info.bitsPerPixel / 8;
  // An 8 x 8 level at 2 bits counts as 16 x 8 here: 256 bits, or 32 bytes.
  if (info.bitsPerPixel == 2) return (std::max<uint64_t>(width, 16) * std::max<uint64_t>(height, 8) * 2 + 7) / 8;
  return (std::max<uint64_t>(width, 8) * std::max<uint64_t>(height, 8) * 4 + 7) / 8;
}

// Stops at 1, so a chain that is not square goes on: 8 x 2, 4 x 1, 2 x 1, 1 x 1.
uint32_t halve(uint32_t value) { return std::max<uint32_t>(value >> 1, 1); }

}  // namespace

CCTexturePVR::CCTexturePVR() = default;

// With the retain flag set, the GL texture outlives this object.
CCTexturePVR::~CCTexturePVR() {
  if (m_uName != 0 && !m_bRetainName) ccGLCacheDeleteTexture(m_uName);
}

// Makes the object ready for another load. The level count must return to 0 because addLevel
// appends, and the cleared retain flag makes the next GL name this object's own again.
void CCTexturePVR::reset() {
  for (CCPVRMipmap& level : m_asMipmaps) level = CCPVRMipmap();
  m_uNumberOfMipmaps = 0;
  m_uWidth = 0;
  m_uHeight = 0;
  if (m_uName != 0 && !m_bRetainName) ccGLCacheDeleteTexture(m_uName);
  m_uName = 0;
  m_bRetainName = false;
  m_eFormat = kCCTexture2DPixelFormat_Default;
  m_pFormatInfo = nullptr;
}

// Records where a level lies without copying it. A null address is accepted here and refused later
// by levelsHoldTheirPixels. The narrowing of length loses nothing, as both parsers cap it at the
// bytes left in the file.
bool CCTexturePVR::addLevel(const unsigned char* address, uint64_t length) {
  if (m_uNumberOfMipmaps >= kCCPVRMipmapMax) {
    sayOfPvr("it describes more than %u levels", kCCPVRMipmapMax);
    return false;
  }
  m_asMipmaps[m_uNumberOfMipmaps].address = address;
  m_asMipmaps[m_uNumberOfMipmaps].len = static_cast<unsigned int>(length);
  ++m_uNumberOfMipmaps;
  return true;
}

namespace {

// Each level must hold what GL will read for it; a short file fails here
// instead of letting the upload read past its buffer.
bool levelsHoldTheirPixels(const CCPVRMipmap* levels, unsigned int count, const CCPVRFormatInfo& info, uint32_t width,
                           uint32_t height) {
  for (unsigned int i = 0; i < count; ++i) {
    if (levels[i].address == nullptr || levels[i].len < levelSizeForGL(info, width, height)) {
      sayOfPvr("its data ends inside level %u (%u x %u)", i, width, height);
      return false;
    }
    width = halve(width);
    height = halve(height);
  }
  return true;
}

// Without NPOT support a v2 size of 0 has already failed the power-of-two test; this catches the
// remaining cases.
bool checkDimensions(uint32_t width, uint32_t height, const char* version) {
  if (width == 0 || height == 0) {
    sayOfPvr("a level of %u x %u pixels (version %s)", width, height, version);
    return false;
  }
  return true;
}

}  // namespace

// A missing tag returns false without a message, so that loadFile can try v3; each later failure
// says its reason. The length test must come first, as the tag is read at byte 44.
bool CCTexturePVR::parseHeaderV2(const unsigned char* data, unsigned int length) {
  if (data == nullptr || length < kHeaderLength || readU32(data + 44) != kV2Tag) return false;
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  uint32_t height = readU32(data + 4);
  uint32_t width = readU32(data + 8);
  if (!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
    sayOfPvr("%u x %u pixels need non-power-of-two textures, which the GL lacks", width, height);
    return false;
  }
  uint32_t code = readU32(data + 16) & 0xFF;
  const CCPVRFormatInfo* info = nullptr;
  for (const V2Code& entry : kV2Codes) {
    if (entry.code != code) continue;
    // Leaves info null, so a known PVRTC code is reported like an unknown one.
    if (isPVRTCRow(entry.row) && !configuration->supportsPVRTC()) break;
    info = &kFormatInfo[entry.row];
    break;
  }
  if (info == nullptr) {
    sayOfPvr("its pixel type 0x%02X is not supported here", code);
    return false;
  }
  if (!checkDimensions(width, height, "v2")) return false;
  m_pFormatInfo = info;
  m_eFormat = info->pixelFormat;
  m_uWidth = width;
  m_uHeight = height;

  // The header's data length is believed only as far as the file goes.
  uint64_t dataLength = std::min<uint64_t>(readU32(data + 20), length - kHeaderLength);
  // A header without data is a success: size and format are set, no level is recorded and
  // uploadLevels makes no GL texture.
  if (dataLength == 0) return true;
  if (info == &kFormatInfo[kRowBGRA8888] && !configuration->supportsBGRA8888()) {
    sayOfPvr("it holds BGRA8888 data, which the GL cannot take");
    return false;
  }
  uint64_t consumed = 0;
  uint32_t levelWidth = width, levelHeight = height;
  // The number of levels follows from the data length, not from a header field. For 4 x 4
  // RGBA8888, 96 bytes give levels of 64, 16 and 16 bytes. With 70 bytes the second level gets 6,
  // less than the 16 GL reads, and the check after the loop refuses the file.
  while (consumed < dataLength) {
    uint64_t size = std::min(levelSizeInFile(*info, levelWidth, levelHeight), dataLength - consumed);
    if (!addLevel(data + kHeaderLength + consumed, size)) return false;
    consumed += size;
    levelWidth = halve(levelWidth);
    levelHeight = halve(levelHeight);
  }
  return levelsHoldTheirPixels(m_asMipmaps, m_uNumberOfMipmaps, *info, width, height);
}

// Unlike v2, the header itself gives the number of levels, and the pixels may start later than
// byte 52. A missing tag again returns false silently.
bool CCTexturePVR::parseHeaderV3(const unsigned char* data, unsigned int length) {
  if (data == nullptr || length < kHeaderLength || readU32(data) != kV3Version) return false;
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  uint64_t code = readU64(data + 8);
  const CCPVRFormatInfo* info = nullptr;
  for (const V3Code& entry : kV3Codes) {
    if (entry.code != code) continue;
    if (isPVRTCRow(entry.row) && !configuration->supportsPVRTC()) break;
    info = &kFormatInfo[entry.row];
    break;
  }
  if (info == nullptr) {
    sayOfPvr("its pixel format 0x%016llX is not supported here", static_cast<unsigned long long>(code));
    return false;
  }
  uint32_t height = readU32(data + 24);
  uint32_t width = readU32(data + 28);
  uint32_t mipmaps = readU32(data + 44);
  // Added in 64 bits so that a huge value cannot wrap round to an offset inside the file.
  uint64_t offset = uint64_t(kHeaderLength) + readU32(data + 48);
  if (!checkDimensions(width, height, "v3")) return false;
  m_pFormatInfo = info;
  m_eFormat = info->pixelFormat;
  m_uWidth = width;
  m_uHeight = height;
  if (mipmaps == 0) return true;
  if (mipmaps > kCCPVRMipmapMax) {
    sayOfPvr("it describes %u levels; at most %u are read", mipmaps, kCCPVRMipmapMax);
    return false;
  }
  if (info == &kFormatInfo[kRowBGRA8888] && !configuration->supportsBGRA8888()) {
    sayOfPvr("it holds BGRA8888 data, which the GL cannot take");
    return false;
  }
  uint32_t levelWidth = width, levelHeight = height;
  for (uint32_t i = 0; i < mipmaps; ++i) {
    uint64_t size = levelSizeInFile(*info, levelWidth, levelHeight);
    // A level starting past the end gets a null address and length 0, and one cut off by the end
    // gets what is left. The final check decides whether that is enough: the last 1 x 1 RGBA8888
    // level reserves 16 bytes but passes with 4.
    bool inside = offset < length;
    if (!addLevel(inside ? data + offset : nullptr, inside ? std::min<uint64_t>(size, length - offset) : 0))
      return false;
    offset += size;
    levelWidth = halve(levelWidth);
    levelHeight = halve(levelHeight);
  }
  return levelsHoldTheirPixels(m_asMipmaps, m_uNumberOfMipmaps, *info, width, height);
}

// Needs the parsed levels and the file buffer still in memory. Having no levels counts as success
// and leaves the GL name as it is.
bool CCTexturePVR::uploadLevels() {
  if (m_uNumberOfMipmaps == 0 || m_pFormatInfo == nullptr) return true;
  if (m_pFormatInfo->compressed && !CCConfiguration::sharedConfiguration()->supportsPVRTC()) {
    sayOfPvr("it holds PVRTC data, which the GL cannot take");
    return false;
  }
  if (m_uName != 0) ccGLCacheDeleteTexture(m_uName);
  // An error left by earlier code must not be taken for one of ours.
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // Rows lie in the file without padding. At GL's default alignment of 4, an RGB888 row of 3
  // pixels would be read as 12 bytes instead of 9, and levelSizeForGL would no longer hold.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGenTextures(1, &m_uName);
  ccGLCacheBindTexture2D(m_uName);
  // A mipmap filter on a texture with a single level would make it incomplete unless that level is
  // 1 x 1, so it is used only when there are more.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_uNumberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  // Halved exactly as in the parsers, so each size matches the length recorded for its level.
  uint32_t width = m_uWidth, height = m_uHeight;
  for (unsigned int i = 0; i < m_uNumberOfMipmaps; ++i) {
    const CCPVRMipmap& level = m_asMipmaps[i];
    // Only the compressed call tells GL the byte count. glTexImage2D works out its own from size
    // and format, and so depends on the earlier length check.
    if (m_pFormatInfo->compressed)
      glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), m_pFormatInfo->internalFormat, GLsizei(width), GLsizei(height), 0,
                             GLsizei(level.len), level.address);
    else
      glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(m_pFormatInfo->internalFormat), GLsizei(width), GLsizei(height), 0,
                   m_pFormatInfo->format, m_pFormatInfo->type, level.address);
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
      sayOfPvr("GL refused level %u of %u x %u pixels (error 0x%04X)", i, width, height, error);
      // The new GL name stays in m_uName and is deleted by the destructor or the next reset.
      return false;
    }
    width = halve(width);
    height = halve(height);
  }
  return true;
}

// Each failure gives up one reference through release(), so a caller that held the only one must
// not touch the object after false.
bool CCTexturePVR::loadFile(const char* path) {
  if (path == nullptr) {
    release();
    return false;
  }
  std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
  // Only the file's own name says how it is stored: a folder above it may be
  // called anything, "my.cczgame" too.
  std::string lower = fullPath.substr(fullPath.find_last_of('/') + 1);
  // Takes unsigned char because tolower is undefined for negative values, which bytes of a UTF-8
  // name can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });

  unsigned char* raw = nullptr;
  // Stays at or below 0 when nothing was read, which the shared test below turns into a failure.
  long length = -1;
  if (lower.find(".ccz") != std::string::npos) {
    length = ccDecompressCczFile(fullPath.c_str(), &raw);
  } else if (lower.find(".gz") != std::string::npos) {
    length = ccDecompressGzipFile(fullPath.c_str(), &raw);
  } else {
    unsigned long size = 0;
    raw = CCFileUtils::readResourceData(fullPath.c_str(), "rb", &size);
    length = raw != nullptr ? long(size) : -1;
  }
  ByteBuffer file(raw, length > 0 ? static_cast<unsigned long>(length) : 0);
  // The parsers take the length as unsigned int, so a larger file is refused rather than cut.
  if (!file || length <= 0 || static_cast<unsigned long>(length) > 0xFFFFFFFFul) {
    ccSayFileNotRead("PVR file", fullPath);
    release();
    return false;
  }

  reset();
  // Must be set before the parsers run, since their messages name this file.
  pvrFile = path;
  const unsigned char* data = file.data();
  unsigned int size = static_cast<unsigned int>(length);
  bool parsed = parseHeaderV2(data, size) || parseHeaderV3(data, size);
  // Tells a PVR file whose header was refused, for which a parser has already given the reason,
  // from a file of another kind, which still needs its message.
  bool tagged = size >= kHeaderLength && (readU32(data + 44) == kV2Tag || readU32(data) == kV3Version);
  if (!parsed && !tagged) ccSayFileOfAnotherKind("PVR file", path, "a PVR file");
  bool ok = parsed && uploadLevels();
  // GL has copied the pixels by now, so the file's memory can go whether the upload succeeded or
  // not.
  file = ByteBuffer();
  // The level addresses pointed into the buffer just freed.
  for (unsigned int i = 0; i < m_uNumberOfMipmaps; ++i) m_asMipmaps[i].address = nullptr;
  if (!ok) {
    release();
    return false;
  }
  return true;
}

}  // namespace cocos2d
