// The particle, armature and skeleton sections of the file-formats page, read through the engine's own readers.

#include <gtest/gtest.h>
