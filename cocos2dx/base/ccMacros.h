/*
 * Helper macros for assertions, freeing memory and reference counts. Those wrapped in do/while (0)
 * act as one statement, so they fit an unbraced if/else; several expand their argument more than
 * once, so it must have no side effects.
 */
#pragma once

#include <cstdio>
#include <cstdlib>

// Programming errors inside the engine: fatal in debug builds, compiled out with NDEBUG.
#ifndef NDEBUG
#define CCAssert(cond, msg)                                                                        \
  do {                                                                                             \
    if (!(cond)) {                                                                                 \
      std::fprintf(stderr, "Assert failed: %s (%s) at %s:%d\n", (msg), #cond, __FILE__, __LINE__); \
      std::abort();                                                                                \
    }                                                                                              \
  } while (0)
#else
// cond is not evaluated here, so it must not do work the program needs.
#define CCAssert(cond, msg) ((void)0)
#endif

#define CC_SAFE_DELETE(p) \
  do {                    \
    delete (p);           \
    (p) = nullptr;        \
  } while (0)

#define CC_SAFE_DELETE_ARRAY(p) \
  do {                          \
    delete[](p);                \
    (p) = nullptr;              \
  } while (0)

#define CC_SAFE_FREE(p) \
  do {                  \
    if (p) {            \
      std::free(p);     \
      (p) = nullptr;    \
    }                   \
  } while (0)

// p keeps its old value; CC_SAFE_RELEASE_NULL also clears it.
#define CC_SAFE_RELEASE(p) \
  do {                     \
    if (p) {               \
      (p)->release();      \
    }                      \
  } while (0)

#define CC_SAFE_RELEASE_NULL(p) \
  do {                          \
    if (p) {                    \
      (p)->release();           \
      (p) = nullptr;            \
    }                           \
  } while (0)

#define CC_SAFE_RETAIN(p) \
  do {                    \
    if (p) {              \
      (p)->retain();      \
    }                     \
  } while (0)

// Left unwrapped because a do/while would catch the break itself, leaving the caller's loop
// running. An else written after it would bind to this if.
#define CC_BREAK_IF(cond) \
  if (cond) break
