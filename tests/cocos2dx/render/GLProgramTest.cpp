/*
 * Follows a GL program from source text through compiling, linking and location lookup to the
 * upload of uniforms, and reads the results back from GL itself. buildProgram() holds the order
 * the steps need, and tests of failures call the same steps singly to see what each one leaves
 * behind. A failed build must leave program name 0 and make later calls harmless to GL state. The
 * setters are tested by changing a uniform behind the program's back, and the time test also runs
 * a director, which it has to shut down before the fixture does.
 */
#include "RenderFixture.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/scene/CCDirector.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using GLProgram = RenderTest;

// CC_MVPMatrix is not declared here, so the source compiles only because the program adds
// declarations of the built-in uniforms. It is also the only built-in named, which the lookup
// tests rely on.
const char* const kVertex = R"(
attribute vec4 a_position;
void main() { gl_Position = CC_MVPMatrix * a_position; }
)";

// Both uniforms feed the colour because a linker may drop unused ones, and their locations would
// then be -1.
const char* const kUniformFragment = R"(
uniform float u_value;
uniform vec4 u_values[2];
void main() { gl_FragColor = vec4(u_value) + u_values[0] + u_values[1]; }
)";

// The four values are added together and passed on to the fragment stage so that each of them
// stays active after linking.
const char* const kTimeVertex = R"(
attribute vec4 a_position;
varying vec4 v_mix;
void main() {
  gl_Position = CC_PMatrix * CC_MVMatrix * a_position;
  v_mix = CC_Time + CC_SinTime + CC_CosTime + CC_Random01;
}
)";

const char* const kTimeFragment = R"(
varying vec4 v_mix;
void main() { gl_FragColor = v_mix; }
)";

// A linked program whose attribute 0 is "a_position"; null when it does not build.
CCGLProgram* buildProgram(const char* vertex, const char* fragment) {
  auto* program = new CCGLProgram();
  // The pool owns the program from here on, so the early null returns need no release. The fixture
  // pops that pool while the GL context still exists.
  program->autorelease();
  if (!program->initWithShaderSources(vertex, fragment)) return nullptr;
  // An attribute binding takes effect at the next link, and uniform locations exist only after it,
  // so bind, link and fetch must stay in this order.
  program->bindAttributeLocation(kCCAttributeNamePosition, kCCVertexAttrib_Position);
  if (!program->link()) return nullptr;
  program->fetchBuiltinUniforms();
  return program;
}

float uniformFloat(GLuint program, GLint location) {
  // GL leaves the value alone when a query fails, so a result of -1 points to a bad program or
  // location.
  GLfloat value = -1;
  glGetUniformfv(program, location, &value);
  return value;
}

TEST_F(GLProgram, SettersUploadOnlyChangedValues) {
  CCGLProgram* program = buildProgram(kVertex, kUniformFragment);
  ASSERT_NE(program, nullptr);
  // glUniform calls act on the current program, so it must be in use before any value is set.
  program->use();
  GLint location = program->getUniformLocation("u_value");
  ASSERT_GE(location, 0);

  program->setUniformFloat(location, 0.5f);
  EXPECT_EQ(uniformFloat(program->getProgram(), location), 0.5f);
  // This changes GL to 0.25 while the program still remembers 0.5. The next set of 0.5 is skipped
  // and 0.25 survives, while 0.75 differs from the remembered value and gets through.
  glUniform1f(location, 0.25f);
  program->setUniformFloat(location, 0.5f);
  EXPECT_EQ(uniformFloat(program->getProgram(), location), 0.25f) << "the same value makes no GL call";
  program->setUniformFloat(location, 0.75f);
  EXPECT_EQ(uniformFloat(program->getProgram(), location), 0.75f);

  GLint arrayLocation = program->getUniformLocation("u_values");
  ASSERT_GE(arrayLocation, 0);
  const GLfloat values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The count is in vec4 units, so 2 covers all eight floats and the last of them, 8, lands in the
  // w of u_values[1].
  program->setUniformVec4Array(arrayLocation, values, 2);
  GLfloat second[4] = {};
  glGetUniformfv(program->getProgram(), program->getUniformLocation("u_values[1]"), second);
  EXPECT_EQ(second[3], 8.0f);
}

TEST_F(GLProgram, UniformCacheComparesBytesAndGrowsWithTheLength) {
  // A program that was never built is enough here: the cache compares and copies bytes without GL.
  // True tells the caller to upload, false that the value is already there or has no location.
  CCGLProgram program;
  const float small[1] = {1.0f};
  float large[16];
  for (int i = 0; i < 16; ++i) large[i] = float(i);

  EXPECT_FALSE(program.updateUniformCache(-1, small, sizeof(small))) << "no location, no upload";
  EXPECT_FALSE(program.updateUniformCache(-1, small, sizeof(small)));
  EXPECT_TRUE(program.updateUniformCache(3, small, sizeof(small)));
  EXPECT_FALSE(program.updateUniformCache(3, small, sizeof(small)));
  // A longer value at the same location is stored whole (no write past the old copy).
  EXPECT_TRUE(program.updateUniformCache(3, large, sizeof(large)));
  EXPECT_FALSE(program.updateUniformCache(3, large, sizeof(large)));
  // Only the last 4 of the 64 bytes differ, so a comparison that stopped early would miss the
  // change.
  large[15] = 99.0f;
  EXPECT_TRUE(program.updateUniformCache(3, large, sizeof(large))) << "the last byte counts too";
  EXPECT_TRUE(program.updateUniformCache(3, small, sizeof(small))) << "a length change is a change";
  EXPECT_TRUE(program.updateUniformCache(4, small, sizeof(small))) << "locations are cached apart";
}

TEST_F(GLProgram, NegativeLocationMakesNoCallAndCachesNothing) {
  CCGLProgram* program = buildProgram(kVertex, kUniformFragment);
  ASSERT_NE(program, nullptr);
  program->use();
  program->setUniformFloat(-1, 1.0f);
  program->setUniformVec4(-1, 1, 2, 3, 4);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  EXPECT_FALSE(program->updateUniformCache(-1, "abcd", 4));

  // A count whose byte size would not fit is refused before anything is read.
  CapturedStdout out;
  const GLfloat one[16] = {1};
  // 0x40000000 matrices of 64 bytes make 2^36 bytes, and as many vec4s make 2^34; both wrap to 0
  // in 32 bits. The caller passes just 16 floats, so the refusal must come before any copy.
  // u_value is no matrix either, so a call that reached GL would leave an error.
  program->setUniformMat4Array(program->getUniformLocation("u_value"), one, 0x40000000u);
  program->setUniformVec4Array(program->getUniformLocation("u_values"), one, 0x40000000u);
  EXPECT_NE(out.text().find("more than a uniform array holds"), std::string::npos);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLProgram, CompileFailureIsLoggedAndTheProgramIsNotUsed) {
  CapturedStdout out;
  auto* program = new CCGLProgram();
  // The vertex stage compiles first and the fragment stage then fails on the undeclared name, so
  // there is a finished shader to clean up.
  EXPECT_FALSE(program->initWithShaderSources(kVertex, "void main() { gl_FragColor = undefined_value; }"));
  std::string log = out.text();
  EXPECT_NE(log.find("the fragment shader does not compile"), std::string::npos) << log;
  EXPECT_EQ(program->getProgram(), 0u);
  EXPECT_EQ(program->getVertexShader(), 0u) << "the compiled stage is deleted again";
  program->use();
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
  program->release();

  CCGLProgram unused;
  GLuint shader = 0;
  // A null source is refused with false and no GL compile is needed to find that out.
  EXPECT_FALSE(unused.compileShader(&shader, GL_VERTEX_SHADER, nullptr));
}

TEST_F(GLProgram, LinkFailureIsLoggedAndTheProgramIsNotUsed) {
  CapturedStdout out;
  auto* program = new CCGLProgram();
  // The fragment stage reads a varying the vertex stage never writes.
  ASSERT_TRUE(
      program->initWithShaderSources(kVertex, "varying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }"));
  // Each stage compiles by itself; the mismatch between them only shows when they are linked.
  EXPECT_FALSE(program->link());
  std::string log = out.text();
  EXPECT_NE(log.find("does not link"), std::string::npos) << log;
  EXPECT_EQ(program->getProgram(), 0u);
  EXPECT_FALSE(program->isLinked());
  // Neither call may touch GL with a program that failed: the current program stays 0 and no error
  // is raised.
  program->fetchBuiltinUniforms();
  program->use();
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  program->release();
}

TEST_F(GLProgram, LinkDeletesTheShadersAndBuiltinLookupsFollowTheSource) {
  auto* program = new CCGLProgram();
  ASSERT_TRUE(program->initWithShaderSources(kVertex, kUniformFragment));
  // The name is saved now because link() sets the getters back to 0, and it is needed to ask GL
  // about the shader afterwards.
  GLuint vertex = program->getVertexShader();
  EXPECT_NE(vertex, 0u);
  EXPECT_NE(program->getFragmentShader(), 0u);
  // Before the fetch every entry is 0, which is also a valid location, so a 0 read at this stage
  // says nothing about whether the uniform exists.
  for (int i = 0; i < kCCUniform_MAX; ++i) EXPECT_EQ(program->getBuiltinUniformLocation(i), 0) << i;
  ASSERT_TRUE(program->link());
  EXPECT_EQ(program->getVertexShader(), 0u);
  EXPECT_EQ(program->getFragmentShader(), 0u);
  GLint deleteStatus = GL_FALSE;
  glGetShaderiv(vertex, GL_DELETE_STATUS, &deleteStatus);
  EXPECT_EQ(deleteStatus, GL_TRUE) << "flagged for deletion; GL frees it with the program";

  program->fetchBuiltinUniforms();
  EXPECT_EQ(integer(GL_CURRENT_PROGRAM), GLint(program->getProgram())) << "fetching makes the program current";
  EXPECT_GE(program->getBuiltinUniformLocation(kCCUniformMVPMatrix), 0);
  // None of these is named in the sources, so GL has no location for them and the lookup stores
  // -1, which the setters ignore.
  for (int unused : {kCCUniformPMatrix, kCCUniformMVMatrix, kCCUniformTime, kCCUniformSinTime, kCCUniformCosTime,
                     kCCUniformRandom01, kCCUniformSampler})
    EXPECT_EQ(program->getBuiltinUniformLocation(unused), -1) << unused;
  EXPECT_FALSE(program->usesTime());
  program->release();
}

TEST_F(GLProgram, BuiltinMatricesComeFromTheStacks) {
  CCGLProgram* program = buildProgram(kVertex, kUniformFragment);
  ASSERT_NE(program, nullptr);
  ccMat4 projection, modelView, expected;
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackLoadIdentity();
  ccMat4Ortho(&projection, 0, 32, 0, 16, -1, 1);
  ccMatrixStackMultiply(&projection);
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackLoadIdentity();
  ccMatrixStackTranslate(3, 4, 0);
  ccMatrixStackGet(CC_GL_MODELVIEW, &modelView);
  // The projection stands on the left because the model-view must act on a vertex first. The
  // origin moves to (3, 4) and then to 3 * 2 / 32 - 1 = -0.8125 and 4 * 2 / 16 - 1 = -0.5; the
  // reversed product would give other numbers.
  ccMat4Multiply(&expected, &projection, &modelView);

  // No director exists here (its creation installs the platform bridge), and a
  // program without time uniforms must not make one to read its frame count.
  ASSERT_EQ(DirectorBridge::installed(), nullptr);
  program->use();
  program->setBuiltinUniforms();
  EXPECT_EQ(DirectorBridge::installed(), nullptr);
  GLfloat uploaded[16] = {};
  glGetUniformfv(program->getProgram(), program->getBuiltinUniformLocation(kCCUniformMVPMatrix), uploaded);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(uploaded[i], expected.mat[i]) << i;
}

TEST_F(GLProgram, TimeAndRandomUniformsFollowTheDirectorAndRand) {
  CCGLProgram* program = buildProgram(kTimeVertex, kTimeFragment);
  ASSERT_NE(program, nullptr);
  EXPECT_TRUE(program->usesTime());

  // One frame of 8 s: the time is 8.
  CCDirector* director = CCDirector::sharedDirector();
  director->setAnimationInterval(8.0);
  director->stopAnimation();
  director->drawScene();
  ASSERT_EQ(director->getTotalFrames(), 1u);

  // Seeding twice with the same value replays the same sequence, so the program must draw exactly
  // the four numbers computed here, in x, y, z, w order. Another rand() call in between would
  // shift them.
  std::srand(7);
  float expectedRandom[4];
  for (float& value : expectedRandom) value = float(std::rand()) * (1.0f / 2147483648.0f);
  std::srand(7);
  program->use();
  program->setBuiltinUniforms();

  struct Case {
    int uniform;
    float x, y, z, w;
  };
  // With t = 8 the time vector is (t / 10, t, 2t, 4t), and the sine and cosine vectors are (t / 8,
  // t / 4, t / 2) followed by sin t or cos t. Every component but the random ones thus follows
  // from the single frame drawn above.
  for (const Case& c :
       {Case{kCCUniformTime, 0.8f, 8, 16, 32}, Case{kCCUniformSinTime, 1, 2, 4, std::sin(8.0f)},
        Case{kCCUniformCosTime, 1, 2, 4, std::cos(8.0f)},
        Case{kCCUniformRandom01, expectedRandom[0], expectedRandom[1], expectedRandom[2], expectedRandom[3]}}) {
    GLfloat value[4] = {};
    glGetUniformfv(program->getProgram(), program->getBuiltinUniformLocation(c.uniform), value);
    EXPECT_FLOAT_EQ(value[0], c.x) << c.uniform;
    EXPECT_FLOAT_EQ(value[1], c.y) << c.uniform;
    EXPECT_FLOAT_EQ(value[2], c.z) << c.uniform;
    EXPECT_FLOAT_EQ(value[3], c.w) << c.uniform;
  }

  // end() only asks for the shutdown, which the next mainLoop() carries out.
  director->end();
  director->mainLoop();
  CCDirectorCaller::destroy();
  // The fixture's TearDown pops a pool, so one is pushed again after the director has gone.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
}

}  // namespace
}  // namespace cocos2d::testing
