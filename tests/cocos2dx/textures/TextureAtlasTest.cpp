/*
 * Checks the quad array of CCTextureAtlas in two ways: by reading it back after edits, and by
 * drawing it and sampling the view. Edit tests mark quads with a tag in one vertex, so that a list
 * of floats shows their order. Drawing tests use coloured quads that each cover a quarter of the
 * view, over a white texture, so that each sampled pixel tells which quad was drawn there. The
 * draw counter shows how many GL calls a draw took, and stale colours show which quads were
 * uploaded again.
 */
#include <vector>

#include "TextureFixture.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/textures/CCTextureAtlas.h"

namespace cocos2d::testing {
namespace {

// A quad recognisable by its tag (the top-left x).
ccV3F_C4B_T2F_Quad tagged(float tag) {
  // The braces zero the remaining fields, so a quad tagged 0 looks the same as an empty one when
  // the tags are read.
  ccV3F_C4B_T2F_Quad quad{};
  quad.tl.vertices.x = tag;
  return quad;
}

// A quad over the rectangle (clip coordinates) in one colour, sampling the
// middle of the texture.
ccV3F_C4B_T2F_Quad solidQuad(float left, float bottom, float width, float height, ccColor4B color) {
  // Sampling one point in the middle for all four corners makes the texture contribute a single
  // colour, which leaves the vertex colour to decide the result.
  const ccTex2F middle = {0.5f, 0.5f};
  ccV3F_C4B_T2F_Quad quad;
  quad.tl = {{left, bottom + height, 0}, color, middle};
  quad.bl = {{left, bottom, 0}, color, middle};
  quad.tr = {{left + width, bottom + height, 0}, color, middle};
  quad.br = {{left + width, bottom, 0}, color, middle};
  return quad;
}

// Quadrant k of the view: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right.
ccV3F_C4B_T2F_Quad quadrant(int k, ccColor4B color) {
  // The remainder picks the column and the quotient picks the row: k = 2 gives left = -1 and
  // bottom = 0, the top-left quarter. Clip coordinates run from -1 to 1, so each quarter is one
  // unit wide and high.
  return solidQuad(k % 2 == 0 ? -1.0f : 0.0f, k / 2 == 0 ? -1.0f : 0.0f, 1.0f, 1.0f, color);
}

const ccColor4B kQuadrantColors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
const HeadlessGL::Pixel kClear = {0, 0, 0, 0};
const HeadlessGL::Pixel kWhite = {255, 255, 255, 255};

HeadlessGL::Pixel pixelOf(ccColor4B color) { return {color.r, color.g, color.b, color.a}; }

// The atlas wants a pointer to the quad, so these two helpers take it by value to let tests pass a
// temporary.
void put(CCTextureAtlas* atlas, ccV3F_C4B_T2F_Quad quad, unsigned int index) { atlas->updateQuad(&quad, index); }
void insert(CCTextureAtlas* atlas, ccV3F_C4B_T2F_Quad quad, unsigned int index) { atlas->insertQuad(&quad, index); }

// Reads up to the total and not the capacity, so the length of the result also checks how many
// quads the atlas counts.
std::vector<float> tagsOf(CCTextureAtlas* atlas) {
  std::vector<float> tags;
  const ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
  for (unsigned int i = 0; i < atlas->getTotalQuads(); ++i) tags.push_back(quads[i].tl.vertices.x);
  return tags;
}

class TextureAtlasTest : public TextureTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, because creating a texture needs the GL context to be ready.
    TextureTest::SetUp();
    const GLubyte white[4] = {255, 255, 255, 255};
    // One opaque white texel leaves vertex colours unchanged when the shader multiplies the two.
    white_ = new CCTexture2D();
    white_->initWithData(white, kCCTexture2DPixelFormat_RGBA8888, 1, 1, CCSize(1, 1));
    white_->setAliasTexParameters();
  }

  void TearDown() override {
    // The texture goes before the base fixture is torn down, as its destructor deletes a GL
    // texture.
    white_->release();
    TextureTest::TearDown();
  }

  CCTextureAtlas* atlasOf(const std::vector<float>& tags, unsigned int capacity) {
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white_, capacity);
    // Writing a quad at an index past the end raises the total to index + 1, so this loop also
    // sets how many quads the atlas holds. The capacity must be at least the number of tags, or
    // the later ones are ignored.
    for (size_t i = 0; i < tags.size(); ++i) put(atlas, tagged(tags[i]), static_cast<unsigned int>(i));
    return atlas;
  }

  // Clears the view and draws with the vertex-colour program, no blending;
  // answers the draw calls made.
  unsigned int draw(CCTextureAtlas* atlas, unsigned int count, unsigned int start) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    // The program must be in use before its uniforms are set, because GL sends uniform values to
    // the current program.
    program->use();
    program->setBuiltinUniforms();
    ccGLCacheBlendFunc(GL_ONE, GL_ZERO);
    // The counter is global, so it is cleared just before the draw and the result counts the calls
    // of this draw alone.
    g_uNumberOfDraws = 0;
    atlas->drawNumberOfQuads(count, start);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return g_uNumberOfDraws;
  }

  // Samples well inside each quarter, away from the shared edges: k = 1 reads (12, 4) and k = 2
  // reads (4, 12), counting from the bottom left.
  HeadlessGL::Pixel quadrantPixel(int k) const { return gl_->pixel(k % 2 == 0 ? 4 : 12, k / 2 == 0 ? 4 : 12); }

  CCTexture2D* white_ = nullptr;
};

TEST_F(TextureAtlasTest, QuadEditing) {
  CCTextureAtlas* atlas = atlasOf({}, 8);
  put(atlas, tagged(5), 5);
  EXPECT_EQ(atlas->getTotalQuads(), 6u) << "quads 0 to 4 keep their bytes";

  atlas = atlasOf({0, 1, 2}, 8);
  insert(atlas, tagged(9), 0);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{9, 0, 1, 2}));
  // An index equal to the total is allowed and appends the quad.
  insert(atlas, tagged(8), 4);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{9, 0, 1, 2, 8}));
  // Index 1 now holds tag 0, because the insert at the front moved the old quads up by one.
  atlas->removeQuadAtIndex(1);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{9, 1, 2, 8}));
  atlas->removeQuadsAtIndex(1, 2);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{9, 8}));
  atlas->increaseTotalQuadsWith(2);
  EXPECT_EQ(atlas->getTotalQuads(), 4u);
  atlas->fillWithEmptyQuadsFromIndex(0, 4);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{0, 0, 0, 0}));
  atlas->removeAllQuads();
  EXPECT_EQ(atlas->getTotalQuads(), 0u);
}

// The target is the index where the run starts in the finished order, not a place in the old one.
// Moving two quads from 1 to 3 turns 0 1 2 3 4 into 0 3 4 1 2: the quads passed over close the
// gap. Moving a run onto itself changes nothing.
TEST_F(TextureAtlasTest, MovingRuns) {
  struct Case {
    unsigned int from, amount, to;
    std::vector<float> want;
  };
  const Case cases[] = {
      {3, 1, 0, {3, 0, 1, 2, 4}}, {0, 1, 3, {1, 2, 3, 0, 4}}, {1, 2, 3, {0, 3, 4, 1, 2}},
      {3, 2, 0, {3, 4, 0, 1, 2}}, {2, 2, 2, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CCTextureAtlas* atlas = atlasOf({0, 1, 2, 3, 4}, 5);
    atlas->moveQuadsFromIndex(c.from, c.amount, c.to);
    EXPECT_EQ(tagsOf(atlas), c.want) << c.from << "," << c.amount << "," << c.to;
  }

  CCTextureAtlas* atlas = atlasOf({0, 1, 2, 3, 4}, 8);
  // The two-argument form shifts the whole tail from 2 to 3 without changing the total. The sixth
  // quad comes into view once the total is raised, and slot 2 keeps its old bytes, so tag 2
  // appears twice. The capacity of 8 leaves room for the shift.
  atlas->moveQuadsFromIndex(2, 3);
  atlas->increaseTotalQuadsWith(1);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{0, 1, 2, 2, 3, 4})) << "the tail moved up by one";
}

TEST_F(TextureAtlasTest, OutOfRangeEditsAreIgnored) {
  // Total and capacity are both 3, so each call below breaks one bound: an index past the end, a
  // full atlas, or a run such as 2 + 2 that passes the total. A refused edit leaves the whole
  // array as it was rather than doing part of the work.
  CCTextureAtlas* atlas = atlasOf({0, 1, 2}, 3);
  put(atlas, tagged(7), 3);
  insert(atlas, tagged(7), 0);  // full
  atlas->removeQuadsAtIndex(2, 2);
  atlas->moveQuadsFromIndex(1, 3, 0);
  atlas->moveQuadsFromIndex(0, 1, 3);
  atlas->increaseTotalQuadsWith(1);
  atlas->fillWithEmptyQuadsFromIndex(2, 5);
  atlas->moveQuadsFromIndex(4, 0);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{0, 1, 2}));
}

TEST_F(TextureAtlasTest, ResizingKeepsQuadsAndTruncatesTheTotal) {
  CCTextureAtlas* atlas = atlasOf({0, 1, 2, 3}, 4);
  EXPECT_TRUE(atlas->resizeCapacity(2));
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{0, 1}));
  EXPECT_TRUE(atlas->resizeCapacity(6));
  EXPECT_EQ(atlas->getCapacity(), 6u);
  atlas->increaseTotalQuadsWith(4);
  EXPECT_EQ(tagsOf(atlas), (std::vector<float>{0, 1, 0, 0, 0, 0})) << "new room is zeroed";
  const GLushort* indices = atlas->getIndices();
  // Each quad takes 6 indices and 4 vertices, so the sixth quad has indices 30 to 35 and vertices
  // from 20. Its triangles are 20, 21, 22 and 23, 22, 21, sharing the edge between 21 and 22.
  EXPECT_EQ(std::vector<GLushort>(indices + 30, indices + 36), (std::vector<GLushort>{20, 21, 22, 23, 22, 21}));

  // A capacity over the maximum does not keep the old contents: the atlas ends up empty with a
  // capacity of 0.
  EXPECT_FALSE(atlas->resizeCapacity(CCTextureAtlas::kMaxCapacity + 1));
  EXPECT_EQ(atlas->getCapacity(), 0u);
  EXPECT_EQ(atlas->getTotalQuads(), 0u);
  EXPECT_TRUE(atlas->resizeCapacity(1)) << "an emptied atlas can grow again";
}

TEST_F(TextureAtlasTest, DrawsEveryQuadInOneCall) {
  CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white_, 1);
  ASSERT_TRUE(atlas->resizeCapacity(4)) << "drawing goes through the buffers a resize re-fills";
  for (int k = 0; k < 4; ++k) put(atlas, quadrant(k, kQuadrantColors[k]), k);

  EXPECT_EQ(draw(atlas, 4, 0), 1u);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(pixelIs(quadrantPixel(k), pixelOf(kQuadrantColors[k]))) << k;

  // The count comes first and the start second, so this draws quads 1 and 2 and leaves the other
  // two quarters clear.
  EXPECT_EQ(draw(atlas, 2, 1), 1u);
  EXPECT_TRUE(pixelIs(quadrantPixel(0), kClear));
  EXPECT_TRUE(pixelIs(quadrantPixel(1), pixelOf(kQuadrantColors[1])));
  EXPECT_TRUE(pixelIs(quadrantPixel(2), pixelOf(kQuadrantColors[2])));
  EXPECT_TRUE(pixelIs(quadrantPixel(3), kClear));

  // A change after a draw reaches the next draw.
  put(atlas, quadrant(0, {0, 255, 255, 255}), 0);
  EXPECT_EQ(draw(atlas, 1, 0), 1u);
  EXPECT_TRUE(pixelIs(quadrantPixel(0), {0, 255, 255, 255}));

  EXPECT_EQ(draw(atlas, 0, 2), 0u);
  EXPECT_EQ(draw(atlas, 3, 4), 0u) << "nothing past the total";
  EXPECT_TRUE(pixelIs(quadrantPixel(0), kClear));
}

TEST_F(TextureAtlasTest, ADrawUploadsTheChangedQuadsAndEveryEditReachesIt) {
  CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white_, 4);
  for (int k = 0; k < 4; ++k) put(atlas, quadrant(k, kQuadrantColors[k]), k);
  // This first draw uploads the whole array, which gives the buffer the known contents that the
  // next steps are compared with.
  EXPECT_EQ(draw(atlas, 4, 0), 1u);

  // Written behind the atlas's back and declared clean: quadrant 1 stays as
  // the buffer has it, so the next draw shows that only quadrant 3 went up.
  atlas->getQuads()[1] = quadrant(1, {0, 255, 255, 255});
  atlas->setDirty(false);
  put(atlas, quadrant(3, {255, 0, 255, 255}), 3);
  EXPECT_EQ(draw(atlas, 4, 0), 1u);
  EXPECT_TRUE(pixelIs(quadrantPixel(1), pixelOf(kQuadrantColors[1])));
  EXPECT_TRUE(pixelIs(quadrantPixel(3), {255, 0, 255, 255}));

  // Edits that did not mark the atlas dirty before reach the next draw too.
  atlas->fillWithEmptyQuadsFromIndex(0, 1);
  EXPECT_EQ(draw(atlas, 4, 0), 1u);
  EXPECT_TRUE(pixelIs(quadrantPixel(0), kClear));
  // The last two quads move to the first two slots, still covering their quadrants.
  atlas->moveQuadsFromIndex(2, 0);
  EXPECT_EQ(draw(atlas, 2, 0), 1u);
  EXPECT_TRUE(pixelIs(quadrantPixel(1), kClear));
  EXPECT_TRUE(pixelIs(quadrantPixel(2), pixelOf(kQuadrantColors[2])));
  EXPECT_TRUE(pixelIs(quadrantPixel(3), {255, 0, 255, 255}));
}

// One block holds 16,384 quads, which is 65,536 vertices, exactly what 16-bit indices can reach.
// The next quad would start at vertex 65,536, which wraps to 0, so a later block has to shift
// where its vertices are read from instead of using larger indices.
TEST_F(TextureAtlasTest, QuadsPastSixteenBitIndicesDrawInBlocks) {
  const unsigned int block = CCTextureAtlas::kMaxQuadsPerDraw;
  CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white_, block + 4);
  ASSERT_NE(atlas, nullptr);
  // The first block starts with four white quads over the whole view: wrapped
  // 16-bit indices would draw these instead of the last four.
  for (unsigned int i = 0; i < 4; ++i) put(atlas, solidQuad(-1, -1, 2, 2, {255, 255, 255, 255}), i);
  // Writing at block + k raises the total past the slots in between, so those count as quads
  // without having been written here.
  for (int k = 0; k < 4; ++k) put(atlas, quadrant(k, kQuadrantColors[k]), block + k);
  ASSERT_EQ(atlas->getTotalQuads(), block + 4);

  EXPECT_EQ(draw(atlas, 4, block), 1u);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(pixelIs(quadrantPixel(k), pixelOf(kQuadrantColors[k]))) << k;

  // The second block is drawn after the first, so its four quarters cover the white quads.
  EXPECT_EQ(draw(atlas, block + 4, 0), 2u) << "one call per block of 16,384 quads";
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(pixelIs(quadrantPixel(k), pixelOf(kQuadrantColors[k]))) << k;

  // Checks that the vertex offset used for the second block does not carry over into the next
  // draw.
  EXPECT_EQ(draw(atlas, 1, 0), 1u) << "the first block reads from the start again";
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(pixelIs(quadrantPixel(k), kWhite)) << k;
}

}  // namespace
}  // namespace cocos2d::testing
