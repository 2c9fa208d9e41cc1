#pragma once

// Particle operations that need an argument the checks let through as nil:
// the binding raises the argument error instead of handing the engine a null.

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_particles {

inline void setTexture(CCParticleSystemQuad* self, CCTexture2D* texture, lua_State* L) {
  self->setTexture(luaRequired(L, texture, "setTexture", 2));
}

// Serves both forms: the copied rectangle and the one passed by reference.
inline void setTextureWithRect(CCParticleSystemQuad* self, CCTexture2D* texture, const CCRect& rect, lua_State* L) {
  self->setTextureWithRect(luaRequired(L, texture, "setTextureWithRect", 2), rect);
}

inline void updateQuadWithParticle(CCParticleSystemQuad* self, tCCParticle* particle, const CCPoint& position,
                                   lua_State* L) {
  self->updateQuadWithParticle(luaRequired(L, particle, "updateQuadWithParticle", 2), position);
}

}  // namespace cocos2d::lua_particles
