#pragma once

#include <ioapi.h>

#include <string>

namespace cocos2d {

// minizip file functions that treat a memory block as a file. The "file name"
// carries the block: memoryFileName(data, size) formats it, open parses it
// back. Reads and seeks stay inside the block; writes never pass its size.
void fillMemoryFileFunctions(zlib_filefunc64_def* functions);
std::string memoryFileName(const void* data, unsigned long size);

}  // namespace cocos2d
