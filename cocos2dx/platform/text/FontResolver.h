#pragma once

#include <string>

namespace cocos2d {

// Where a font name leads, in this order:
// 1. a font file of the application: a name ending in .ttf, .otf or .ttc that
//    the file utilities resolve to an existing file (read through the
//    resource reader, so signed fonts work);
// 2. the name's last path component without extension ("fonts/Marker Felt.ttf"
//    asks for "Marker Felt"), matched by fontconfig; fontconfig answers with
//    its best match when no font has that name, which is the documented
//    fallback for missing fonts;
// 3. the system font: fontconfig's match for "sans-serif", else DejaVu Sans at
//    its Debian path.
// An empty name goes straight to the system font.
struct ResolvedFont {
  std::string path;  // a file path for the font loader
  bool fromApplication = false;
};

// The family a name asks for: last path component, extension removed.
std::string fontFamilyForName(const std::string& fontName);

// False only when not even the system font exists. Results are cached by name.
// A name resolved to another font is logged once, with the font used, unless
// it is a default (DefaultFontScope): then it is logged, once, only when the
// game itself names it.
bool resolveFont(const std::string& fontName, ResolvedFont* out);

// While one lives on the calling thread, the font names given and resolved are
// defaults the engine chose where the game named none: a label keeps the mark
// with its name, and a default that is not installed is replaced quietly. The
// innermost scope decides, so a label can say whether its own name is one.
class DefaultFontScope {
 public:
  explicit DefaultFontScope(bool isDefault = true);
  ~DefaultFontScope();
  DefaultFontScope(const DefaultFontScope&) = delete;
  DefaultFontScope& operator=(const DefaultFontScope&) = delete;

  static bool active();

 private:
  bool outer_;
};

// A font that has the character, for one the requested font lacks: the first
// of fontconfig's sorted fonts whose character set holds it. False when no
// installed font has it (the requested font's missing-glyph box is drawn).
// Results are cached by character.
bool resolveFallbackFont(char32_t character, ResolvedFont* out);

// Starts fontconfig now rather than at the first label: reading its
// configuration and font caches takes several milliseconds, which start-up
// spends while the GL driver loads.
void prepareFontResolver();

// Forgets cached name look-ups (for tests that change search paths).
void purgeFontResolverCache();

}  // namespace cocos2d
