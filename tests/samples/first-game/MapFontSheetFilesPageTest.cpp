// The font, sheet, map and editor-file sections of the file-formats page, read through the engine's own readers.

#include <gtest/gtest.h>
