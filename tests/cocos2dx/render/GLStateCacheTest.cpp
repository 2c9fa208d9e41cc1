/*
 * Finds out which calls to the process-wide GL state cache reach GL and which are skipped as
 * unchanged, for programs, blending, textures, vertex attributes and vertex array objects. The
 * usual pattern is to set a state through the cache, alter it with a raw GL call, repeat the cache
 * call and read GL back: if the raw value is still there, the call was skipped. A different value
 * or an invalidation must then bring GL and cache into step again. The fixture starts the cache
 * afresh for each test's context, so nothing carries over.
 */
#include "RenderFixture.h"

#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/ccGLExtensions.h"

namespace cocos2d::testing {
namespace {

// Calls made behind the cache's back show whether a later cache call reached GL.
using GLStateCache = RenderTest;

// Gives 0, GL's name for no program, when the key is unknown, so callers can check for it with a
// plain comparison.
GLuint builtinProgram(const char* key) {
  CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(key);
  return program != nullptr ? program->getProgram() : 0;
}

TEST_F(GLStateCache, UseProgramSkipsTheCurrentOneUntilInvalidated) {
  // Both programs are fetched before the first cache call. Building one makes it current, which
  // would disturb the state under test if it happened later.
  GLuint first = builtinProgram(kCCShader_PositionColor);
  GLuint second = builtinProgram(kCCShader_PositionTexture);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);

  ccGLCacheUseProgram(first);
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(first));
  glUseProgram(0);
  ccGLCacheUseProgram(first);
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0) << "a use of the cached program makes no GL call";
  ccGLCacheUseProgram(second);
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(second));

  glUseProgram(0);
  ccGLCacheInvalidate();
  ccGLCacheUseProgram(second);
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(second)) << "after invalidation the use reaches GL";
}

TEST_F(GLStateCache, BlendFunctionSkipsTheCachedPairButApplyAlwaysReachesGL) {
  // Source times one plus destination times zero is just the source, so blending can be switched
  // off with the same result.
  ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE) << "(ONE, ZERO) disables blending";

  glEnable(GL_BLEND);
  ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE) << "an identical pair makes no GL call";

  // Unlike the call before it, this one does not compare with the cached pair, so it undoes the
  // raw glEnable.
  ccGLCacheApplyBlending(GL_ONE, GL_ZERO);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE);

  ccGLCacheBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
  EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
  EXPECT_EQ(integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);

  glBlendFunc(GL_ONE, GL_ONE);
  ccGLCacheBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_ONE);
  ccGLCacheInvalidate();
  ccGLCacheBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA) << "after invalidation the blend change reaches GL";
}

TEST_F(GLStateCache, TextureBindsAreCachedPerUnit) {
  const GLubyte red[4] = {255, 0, 0, 255};
  // makeTexture() binds and unbinds with raw GL calls, so both textures are made before the cache
  // records any binding.
  GLuint first = makeTexture(red);
  GLuint second = makeTexture(red);

  ccGLCacheBindTexture2D(first);
  EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(first));
  glBindTexture(GL_TEXTURE_2D, 0);
  ccGLCacheBindTexture2D(first);
  EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0) << "a bind of the cached texture makes no GL call";

  ccGLCacheBindTexture2DN(3, second);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
  EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(second));
  glActiveTexture(GL_TEXTURE0);
  // A skipped bind does not even switch the active unit, so code that goes on with raw texture
  // calls cannot count on unit 3 being active.
  ccGLCacheBindTexture2DN(3, second);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "unit 3 still holds it: no GL call";

  ccGLCacheInvalidate();
  ccGLCacheBindTexture2D(first);
  EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(first)) << "after invalidation the bind reaches GL";

  ccGLCacheDeleteTexture(first);
  ccGLCacheDeleteTexture(second);
}

TEST_F(GLStateCache, DeletedTextureIsForgottenOnEveryUnit) {
  const GLubyte green[4] = {0, 255, 0, 255};
  GLuint texture = makeTexture(green);
  ccGLCacheBindTexture2DN(0, texture);
  ccGLCacheBindTexture2DN(2, texture);
  // GL may hand a deleted name out again. If either unit still remembered it, the bind of the new
  // texture would be skipped and drawing would sample nothing useful.
  ccGLCacheDeleteTexture(texture);
  EXPECT_EQ(glIsTexture(texture), GL_FALSE);

  // GL unbound the deleted name everywhere; binding the name again must reach GL
  // on unit 0 and on unit 2 alike.
  for (GLuint unit : {0u, 2u}) {
    ccGLCacheBindTexture2DN(unit, texture);
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GLint(GL_TEXTURE0 + unit));
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture)) << "unit " << unit;
  }
  // Binding an unused name makes a new texture object in GL ES 2, so the loop above leaves one to
  // delete.
  ccGLCacheDeleteTexture(texture);
}

TEST_F(GLStateCache, UnitsPastTheCacheAlwaysReachGL) {
  GLint units = integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
  if (units <= GLint(kCCMaxActiveTexture)) GTEST_SKIP() << "GL has only " << units << " units";
  const GLubyte blue[4] = {0, 0, 255, 255};
  GLuint texture = makeTexture(blue);
  // Units count from 0, so the last is one below the total, and the check above makes sure that it
  // lies beyond the units the cache remembers.
  GLuint unit = GLuint(units - 1);

  ccGLCacheBindTexture2D(texture);
  // One round would pass even with a cache entry for this unit, since a first bind gets through
  // anyway. The second repeats the same bind after a raw unbind, which a cache entry would skip.
  for (int round = 0; round < 2; ++round) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, 0);
    ccGLCacheBindTexture2DN(unit, texture);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), GLint(texture)) << "round " << round;
  }
  // The cached units are untouched by the uncached one.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  ccGLCacheBindTexture2D(texture);
  EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);
  ccGLCacheDeleteTexture(texture);
}

GLint attributeEnabled(GLuint location) {
  GLint enabled = -1;
  glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  return enabled;
}

TEST_F(GLStateCache, VertexAttributeFlagsToggleOnlyChangedLocations) {
  struct Case {
    unsigned int flags;
    GLint position, color, texCoords;
  };
  // The flags name the whole wanted set, not additions to it: going from all three to position and
  // texture coordinates has to switch colour off. Each row starts from the state the previous one
  // left.
  for (const Case& c : {Case{kCCVertexAttribFlag_Position, 1, 0, 0}, Case{kCCVertexAttribFlag_PosColorTex, 1, 1, 1},
                        Case{kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords, 1, 0, 1},
                        Case{kCCVertexAttribFlag_None, 0, 0, 0}}) {
    ccGLCacheEnableVertexAttribs(c.flags);
    EXPECT_EQ(attributeEnabled(kCCVertexAttrib_Position), c.position) << c.flags;
    EXPECT_EQ(attributeEnabled(kCCVertexAttrib_Color), c.color) << c.flags;
    EXPECT_EQ(attributeEnabled(kCCVertexAttrib_TexCoords), c.texCoords) << c.flags;
  }

  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Color);
  glDisableVertexAttribArray(kCCVertexAttrib_Color);
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Color);
  EXPECT_EQ(attributeEnabled(kCCVertexAttrib_Color), 0) << "an unchanged flag makes no GL call";
}

TEST_F(GLStateCache, VertexArrayObjectIsCachedAndUnboundByAttributeChanges) {
  if (!ccGLSupportsVertexArrayObjects()) GTEST_SKIP() << "no GL_OES_vertex_array_object";
  GLuint vao = 0;
  ccGLGenVertexArraysOES(1, &vao);
  ASSERT_NE(vao, 0u);

  ccGLCacheBindVAO(vao);
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), GLint(vao));
  ccGLBindVertexArrayOES(0);
  ccGLCacheBindVAO(vao);
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0) << "a bind of the cached object makes no GL call";

  // Binding 0 through the cache makes it forget the object, so the next bind is a change and
  // reaches GL.
  ccGLCacheBindVAO(0);
  ccGLCacheBindVAO(vao);
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), GLint(vao));
  // Enabled attributes are stored in the bound vertex array object, so changing them with one
  // bound would alter that object. It is therefore unbound even when the flags stay the same.
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_None);
  EXPECT_EQ(integer(GL_VERTEX_ARRAY_BINDING_OES), 0) << "unchanged flags still unbind the object";

  ccGLCacheBindVAO(0);
  ccGLDeleteVertexArraysOES(1, &vao);
}

}  // namespace
}  // namespace cocos2d::testing
