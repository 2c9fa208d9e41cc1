#pragma once

// The whole matrix library: vectors, 4x4 matrices and the GL matrix stacks.
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMat4Stack.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/math/ccVec.h"
