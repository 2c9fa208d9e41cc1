#pragma once

#include <cstddef>
#include <string>

namespace cocos2d {

// Replaces `path` with `size` bytes so that a crash at any moment leaves either
// the old file or the new one whole: a uniquely named temporary file beside it,
// flushed to disk, renamed over the old one, then the folder flushed. On failure
// the old file is untouched, no temporary file is left, and one log line says
// "cannot write <kind> "<path>"" with the reason (kind may be empty).
// A symbolic link is written through to the file it names; anything at the
// path that is not a regular file is refused; a replaced file keeps its mode.
bool ccWriteFileAtomically(const std::string& path, const void* data, size_t size, const char* kind = "");

}  // namespace cocos2d
