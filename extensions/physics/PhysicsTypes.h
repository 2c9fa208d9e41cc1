#pragma once

// The chipmunk types the physics classes hand around. Only ChipmunkAdapter.cpp
// calls chipmunk; everything else sees these as opaque handles.

#include <chipmunk/chipmunk_types.h>

extern "C" {
typedef struct cpSpace cpSpace;
typedef struct cpBody cpBody;
typedef struct cpShape cpShape;
typedef struct cpConstraint cpConstraint;
typedef struct cpArbiter cpArbiter;
}

namespace cocos2d {

// The joint types; the numbers are part of the script API.
enum {
  UNKNOWN = 0,
  PIN_JOINT = 1,
  SLIDE_JOINT = 2,
  PIVOT_JOINT = 3,
  GROOVE_JOINT = 4,
  DAMPED_SPRING = 5,
  DAMPED_ROTARY_SPRING = 6,
  ROTARY_LIMIT = 7,
  RATCHET_JOINT = 8,
  GEAR_JOINT = 9,
  SIMPLE_MOTOR = 10,
};

}  // namespace cocos2d
