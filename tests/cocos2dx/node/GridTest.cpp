/*
 * Checks the grids that nodes are drawn through: the meshes they build, the texture they grab
 * into, the GL state they touch and who owns them. The tests set a window and content scale on the
 * fixture's director_, create a grid, then compare its arrays with values worked out from that
 * window. Points are in points and the grab is in pixels, so a content scale changes the texture
 * but not the mesh. Later tests draw real nodes, where beforeDraw redirects output into the grab
 * and afterDraw gives the framebuffer back. Tests that set no window count on the fixture's 32 x
 * 32.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cocos2dx/node/CCGrabber.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "support/CapturedStdout.h"
#include "tests/cocos2dx/node/GridFixture.h"

namespace cocos2d::testing {
namespace {

using Grids = GridFixture;

TEST_F(Grids, GrabTextureIsTheWindowInPixelsRoundedUpToPowersOfTwo) {
  struct Case {
    CCSize window;
    float scale;
    unsigned int wide, high;
    float contentWide, contentHigh;
  };
  // Each side is multiplied by the scale, then rounded up on its own: 48 x 40 at scale 2 is 96 x
  // 80 pixels of content in a 128 x 128 texture. A side that is already a power of two, such as
  // 32, must not grow.
  for (const Case& c : {Case{CCSize(480, 320), 1, 512, 512, 480, 320}, Case{CCSize(100, 50), 1, 128, 64, 100, 50},
                        Case{CCSize(32, 32), 1, 32, 32, 32, 32}, Case{CCSize(48, 40), 2, 128, 128, 96, 80}}) {
    director_.winSize = c.window;
    director_.scale = c.scale;
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
    ASSERT_NE(grid, nullptr);
    CCTexture2D* texture = grid->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), c.wide) << c.window.width;
    EXPECT_EQ(texture->getPixelsHigh(), c.high) << c.window.width;
    EXPECT_EQ(texture->getContentSizeInPixels().width, c.contentWide);
    EXPECT_EQ(texture->getContentSizeInPixels().height, c.contentHigh);
    // One cell of the window in points.
    EXPECT_FLOAT_EQ(grid->getStep().x, c.window.width / 2);
    EXPECT_FLOAT_EQ(grid->getStep().y, c.window.height / 2);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(grid->getReuseGrid(), 0);
  }
}

// Points are stored column by column, so with 2 rows, point (i, j) is at index i * 3 + j.
// Neighbouring cells share their points, which gives 3 * 3 = 9 points, and 4 cells of two
// triangles give 24 indices.
TEST_F(Grids, A2x2Grid3DSharesNinePoints) {
  director_.winSize = CCSize(480, 320);
  CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->getVertices().size(), 9u);
  ASSERT_EQ(grid->getIndices().size(), 24u);
  const std::vector<GLushort> firstCell(grid->getIndices().begin(), grid->getIndices().begin() + 6);
  // Bottom-left 0, bottom-right 3 and top-left 1 make the first triangle; 3, 4 and 1 make the
  // second. Moving right adds a whole column of 3, moving up adds 1.
  EXPECT_EQ(firstCell, (std::vector<GLushort>{0, 3, 1, 3, 4, 1}));
  const std::vector<GLushort> lastCell(grid->getIndices().end() - 6, grid->getIndices().end());
  EXPECT_EQ(lastCell, (std::vector<GLushort>{4, 7, 5, 7, 8, 5})) << "cell (1, 1)";

  struct Point {
    int i, j;
    float x, y;
  };
  for (const Point& p :
       {Point{0, 0, 0, 0}, Point{1, 0, 240, 0}, Point{0, 1, 0, 160}, Point{2, 2, 480, 320}, Point{1, 2, 240, 320}}) {
    const ccVertex3F v = grid->originalVertex(CCPoint(float(p.i), float(p.j)));
    EXPECT_EQ(v.x, p.x) << p.i << "," << p.j;
    EXPECT_EQ(v.y, p.y) << p.i << "," << p.j;
    EXPECT_EQ(v.z, 0);
    const ccVertex2F uv = grid->getTexCoordinates()[size_t(p.i * 3 + p.j)];
    // The divisor is the texture's 512 pixels, not the window's side: point (1, 2) at (240, 320)
    // gives 0.46875 and 0.625.
    EXPECT_FLOAT_EQ(uv.x, p.x / 512) << p.i << "," << p.j;
    EXPECT_FLOAT_EQ(uv.y, p.y / 512) << p.i << "," << p.j;
  }
}

// Tiles share no corners, so that each can move alone. The vertex array counts quads, 4 here,
// while the indices count single corners: tile k uses 4k to 4k + 3.
TEST_F(Grids, A2x2TiledGridHasFourTilesOfTheirOwn) {
  director_.winSize = CCSize(480, 320);
  CCTiledGrid3D* grid = CCTiledGrid3D::create(CCSize(2, 2));
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->getVertices().size(), 4u);
  ASSERT_EQ(grid->getIndices().size(), 24u);
  const std::vector<GLushort> expected = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
  EXPECT_EQ(std::vector<GLushort>(grid->getIndices().begin(), grid->getIndices().begin() + 12), expected);

  // Tile (1, 0) is index 1 * rows + 0 = 2: bottom-left, bottom-right, top-left, top-right.
  const ccQuad3 tile = grid->originalTile(CCPoint(1, 0));
  EXPECT_EQ(tile.bl.x, 240);
  EXPECT_EQ(tile.bl.y, 0);
  EXPECT_EQ(tile.br.x, 480);
  EXPECT_EQ(tile.tl.y, 160);
  EXPECT_EQ(tile.tr.x, 480);
  EXPECT_EQ(tile.tr.y, 160);
  EXPECT_EQ(grid->getVertices()[2].bl.x, 240);
  const ccQuad2 uv = grid->getTexCoordinates()[2];
  EXPECT_FLOAT_EQ(uv.tr.x, 480.0f / 512);
  EXPECT_FLOAT_EQ(uv.tr.y, 160.0f / 512);
}

TEST_F(Grids, TextureCoordinatesCoverTheWholeGrabAtEveryContentScale) {
  for (float scale : {1.0f, 2.0f, 1.5f}) {
    director_.winSize = CCSize(40, 30);
    director_.scale = scale;
    CCGrid3D* grid = CCGrid3D::create(CCSize(4, 3));
    ASSERT_NE(grid, nullptr);
    CCTexture2D* texture = grid->getTexture();
    // The last entry is the top right corner, the highest column and row. At scale 1.5 the grab is
    // 60 x 45 pixels in 64 x 64, so the corner is at 0.9375, 0.703125.
    const ccVertex2F corner = grid->getTexCoordinates().back();
    EXPECT_FLOAT_EQ(corner.x, 40 * scale / float(texture->getPixelsWide())) << scale;
    EXPECT_FLOAT_EQ(corner.y, 30 * scale / float(texture->getPixelsHigh())) << scale;
    const ccVertex3F top = grid->getOriginalVertices().back();
    EXPECT_FLOAT_EQ(top.x, 40) << "vertices stay in points";
    EXPECT_FLOAT_EQ(top.y, 30);
  }
}

TEST_F(Grids, SizesThatCannotMakeAMeshGiveNoGrid) {
  struct Case {
    CCSize size;
    bool grid3D, tiled;
  };
  // Indices are GLushort, so a mesh can address 65536 vertices. 255 x 255 cells need 256 * 256 =
  // 65536 shared points and just fit; 256 x 255 need 65792. Tiles need four each: 128 * 128 * 4 =
  // 65536 fits, 129 * 128 * 4 = 66048 does not. Empty, negative and fractional sizes are refused
  // for both kinds.
  for (const Case& c :
       {Case{CCSize(0, 2), false, false}, Case{CCSize(2, -1), false, false}, Case{CCSize(1.5f, 2), false, false},
        Case{CCSize(255, 255), true, false}, Case{CCSize(256, 255), false, false}, Case{CCSize(128, 128), true, true},
        Case{CCSize(129, 128), true, false}, Case{CCSize(1e9f, 1e9f), false, false}}) {
    EXPECT_EQ(CCGrid3D::create(c.size) != nullptr, c.grid3D) << c.size.width << " x " << c.size.height;
    EXPECT_EQ(CCTiledGrid3D::create(c.size) != nullptr, c.tiled) << c.size.width << " x " << c.size.height;
  }
}

// setVertex and setTile write the current mesh only. reuse() copies that mesh over the rest points
// and takes one off the reuse count, and does nothing while the count is 0.
TEST_F(Grids, RestPointsChangeOnlyThroughReuse) {
  CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
  ASSERT_NE(grid, nullptr);
  const ccVertex3F rest = grid->originalVertex(CCPoint(1, 1));
  grid->setVertex(CCPoint(1, 1), vertex3(1, 2, 3));
  // Point (1, 1) is index 1 * 3 + 1 = 4.
  EXPECT_EQ(grid->getVertices()[4].z, 3);
  EXPECT_EQ(grid->originalVertex(CCPoint(1, 1)).x, rest.x);
  grid->reuse();
  EXPECT_EQ(grid->originalVertex(CCPoint(1, 1)).x, rest.x) << "no reuse count, no change";
  grid->setReuseGrid(1);
  grid->reuse();
  EXPECT_EQ(grid->originalVertex(CCPoint(1, 1)).z, 3);
  EXPECT_EQ(grid->getReuseGrid(), 0);

  CCTiledGrid3D* tiled = CCTiledGrid3D::create(CCSize(2, 2));
  ASSERT_NE(tiled, nullptr);
  ccQuad3 moved = tiled->originalTile(CCPoint(0, 1));
  moved.tr.z = 7;
  tiled->setTile(CCPoint(0, 1), moved);
  EXPECT_EQ(tiled->originalTile(CCPoint(0, 1)).tr.z, 0);
  tiled->setReuseGrid(2);
  tiled->reuse();
  EXPECT_EQ(tiled->originalTile(CCPoint(0, 1)).tr.z, 7);
  EXPECT_EQ(tiled->getReuseGrid(), 1);
}

TEST_F(Grids, PositionsOutsideTheGridAreNeitherReadNorWritten) {
  CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
  CCTiledGrid3D* tiled = CCTiledGrid3D::create(CCSize(2, 2));
  ASSERT_TRUE(grid && tiled);
  const std::vector<ccVertex3F> before = grid->getVertices();
  // Each coordinate has to be checked by itself, as a bad position can still give an index inside
  // the array: (0, 3) works out as point 0 * 3 + 3 = 3, which is really (1, 0), and as tile 0 * 2
  // + 3 = 3, which is really (1, 1).
  for (CCPoint outside : {CCPoint(3, 0), CCPoint(-1, 0), CCPoint(0, 3), CCPoint(2, 2.5f), CCPoint(1e9f, 0)}) {
    grid->setVertex(outside, vertex3(9, 9, 9));
    EXPECT_EQ(grid->originalVertex(outside).x, 0);
    tiled->setTile(outside, ccQuad3{});
  }
  EXPECT_EQ(tiled->originalTile(CCPoint(2, 0)).tr.x, 0) << "tiles run 0..columns - 1";
  for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(grid->getVertices()[k].x, before[k].x);
  // Tile 3 still reaches the window's right edge; the zeroed quad written at (0, 3) would have
  // left 0 here.
  EXPECT_EQ(tiled->getVertices()[3].tr.x, 32);
}

TEST_F(Grids, TurningAGridOffAppliesTheDirectorsProjection) {
  CCGrid3D* grid = CCGrid3D::create(CCSize(1, 1));
  ASSERT_NE(grid, nullptr);
  // Compared as a difference, so requests made before this point do not count.
  const int before = director_.projectionRequests;
  grid->setActive(true);
  EXPECT_EQ(director_.projectionRequests, before);
  grid->setActive(false);
  EXPECT_EQ(director_.projectionRequests, before + 1) << "even when the grid never drew";
}

// A content scale that puts the window past int's range in pixels (past
// float's range: infinite) gives the grid the largest viewport GL takes and a
// log line, not an undefined cast.
TEST_F(Grids, AWindowPastThePixelRangeGivesTheLargestViewport) {
  CCGrid3D* grid = CCGrid3D::create(CCSize(1, 1));
  ASSERT_NE(grid, nullptr);
  GLint largest[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
  // With a 32-point window, 1e9 gives 3.2e10 pixels, past int's 2147483647 but still finite, so
  // both kinds of overflow are covered.
  for (float scale : {INFINITY, 1e9f}) {
    director_.scale = scale;
    CapturedStdout out;
    grid->set2DProjection();
    // Starts at -1, which no viewport size can be, so a query that wrote nothing cannot pass.
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], largest[0]) << scale;
    EXPECT_EQ(viewport[3], largest[1]) << scale;
    const std::string log = out.text();
    EXPECT_NE(log.find("CCGridBase::set2DProjection: (0, 0, "), std::string::npos) << log;
    EXPECT_NE(log.find("in pixels lies past the pixel range; clamped"), std::string::npos) << log;
  }
  // The clamp must not stick: an ordinary scale gives the true size again.
  director_.scale = 1;
  grid->set2DProjection();
  GLint viewport[4] = {-1, -1, -1, -1};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);
  EXPECT_EQ(viewport[3], 32);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Grids, DrawingThroughAGridLeavesFramebufferAndClearColourAsTheyWere) {
  CCGrid3D* grid = CCGrid3D::create(CCSize(2, 2));
  ASSERT_NE(grid, nullptr);
  CCNode* node = CCNode::create();
  // Each colour channel differs, so a reset or swapped channel shows up.
  glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  grid->beforeDraw();
  GLint during = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &during);
  EXPECT_EQ(GLuint(during), grid->getGrabber()->getFramebuffer());
  grid->afterDraw(node);
  GLint after = 0;
  GLfloat clear[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &after);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(after, framebuffer);
  EXPECT_FLOAT_EQ(clear[0], 0.25f);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
  EXPECT_FLOAT_EQ(clear[2], 0.75f);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An undeformed grid shows the node exactly as it is drawn without one, at
// content scale 1 and 2, for both kinds of grid.
TEST_F(Grids, AnUndeformedGridShowsThePictureUnchanged) {
  for (float scale : {1.0f, 2.0f}) {
    startView(CCSize(32, 32), scale);
    ColorBoxes* node = ColorBoxes::create(quadrants(32, 32));
    // The small white box is off centre and not square, so a grab shown flipped or turned would
    // not match the plain picture.
    node->setBoxes({{CCRect(0, 0, 16, 16), kRedBox},
                    {CCRect(16, 0, 16, 16), kGreenBox},
                    {CCRect(0, 16, 16, 16), kBlueBox},
                    {CCRect(20, 20, 4, 6), kWhiteBox}});
    draw(node);
    const std::vector<std::uint8_t> plain = screen();

    for (bool tiled : {false, true}) {
      // The casts give both branches one type, as neither grid pointer converts to the other.
      CCGridBase* grid = tiled ? static_cast<CCGridBase*>(CCTiledGrid3D::create(CCSize(4, 2)))
                               : static_cast<CCGridBase*>(CCGrid3D::create(CCSize(4, 2)));
      ASSERT_NE(grid, nullptr);
      node->setGrid(grid);
      grid->setActive(true);
      EXPECT_EQ(draw(node), 5u) << "four boxes into the grab, one mesh";
      EXPECT_EQ(differences(plain, screen(), 2), 0) << "scale " << scale << (tiled ? " tiled" : " 3D");
      grid->setActive(false);
      EXPECT_EQ(draw(node), 4u) << "an inactive grid is not drawn through";
    }
    node->setGrid(nullptr);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Moving the mesh moves the picture: the right column of points pulled to the
// middle squeezes the whole picture into the left half.
TEST_F(Grids, MovedPointsDeformThePicture) {
  ColorBoxes* node = ColorBoxes::create(quadrants(32, 32));
  CCGrid3D* grid = CCGrid3D::create(CCSize(1, 1));
  ASSERT_NE(grid, nullptr);
  node->setGrid(grid);
  grid->setActive(true);
  // Both right-hand points move from x = 32 to 16, keeping the mesh a rectangle, so the squeeze is
  // even: screen x = 12 shows what was at x = 24. Right of 16 no mesh is left, and the background
  // shows.
  grid->setVertex(CCPoint(1, 0), vertex3(16, 0, 0));
  grid->setVertex(CCPoint(1, 1), vertex3(16, 32, 0));
  draw(node);
  struct Case {
    int x, y;
    Pixel expected;
  };
  for (const Case& c :
       {Case{2, 2, {255, 0, 0, 255}}, Case{12, 2, {0, 255, 0, 255}}, Case{2, 29, {0, 0, 255, 255}},
        Case{12, 29, {255, 255, 255, 255}}, Case{20, 5, {0, 0, 0, 255}}, Case{30, 30, {0, 0, 0, 255}}}) {
    EXPECT_TRUE(HeadlessGL::near(pixel(c.x, c.y), c.expected, 2))
        << c.x << "," << c.y << " " << describe(pixel(c.x, c.y));
  }
}

TEST_F(Grids, SetGridRetainsAndTheNodeReleasesItsGrid) {
  CCGrid3D* grid = CCGrid3D::create(CCSize(1, 1));
  ASSERT_NE(grid, nullptr);
  // The test's own reference keeps the grid alive after the node lets go, so its count can still
  // be read; the last release() pairs with it.
  grid->retain();
  const unsigned int count = grid->retainCount();
  {
    // Made with new rather than create(), so the node is not in the autorelease pool and release()
    // destroys it at once, before the count is read again.
    CCNode* node = new CCNode();
    node->init();
    node->setGrid(grid);
    // Setting the same grid again must leave one reference from the node, not two.
    node->setGrid(grid);
    EXPECT_EQ(grid->retainCount(), count + 1);
    EXPECT_EQ(node->getGrid(), grid);
    node->release();
  }
  EXPECT_EQ(grid->retainCount(), count);
  grid->release();
}

}  // namespace
}  // namespace cocos2d::testing
