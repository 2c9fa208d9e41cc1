/*
 * Implements window-sized layers: a plain one that hands accelerometer samples and keypad keys to
 * the script engine, one filled with a colour, one with a gradient, and one that switches between
 * layers kept in an array. Input registration follows onEnter and onExit, so a setter called
 * before onEnter only leaves a flag for it to act on. Colour changes pass from the node's
 * displayed colour through the virtual updateColor into four corner colours, which draw sends to
 * GL with the corner positions written by setContentSize. The multiplex switches by removing one
 * child and adding another, while its array keeps the hidden layers alive.
 */
#include "cocos2dx/layer/CCLayer.h"

#include <cmath>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCKeepAlive.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Settles the reference that new gave the layer: on success the autorelease pool takes it over, on
// failure it is dropped at once and the caller gets null.
template <typename Layer>
Layer* autoreleasedOrNull(Layer* layer, bool initialised) {
  if (initialised) {
    layer->autorelease();
    return layer;
  }
  layer->release();
  return nullptr;
}

}  // namespace

CCLayer::CCLayer() {
  // The position then places the lower left corner, while the anchor of (0.5, 0.5) set below still
  // makes rotation and scaling turn about the centre.
  ignoreAnchorPointForPosition(true);
  setTouchMode(kCCTouchesOneByOne);
  setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCLayer::~CCLayer() = default;

CCLayer* CCLayer::create() {
  auto* layer = new CCLayer();
  return autoreleasedOrNull(layer, layer->init());
}

bool CCLayer::init() {
  const CCSize winSize = directorWinSize();
  // This call is virtual, so in a colour layer it already writes the corner positions;
  // initWithColor sets them again afterwards.
  setContentSize(winSize);
  setCascadeBoundingBox(CCRect(0, 0, winSize.width, winSize.height));
  setTouchEnabled(false);
  m_bAccelerometerEnabled = false;
  return true;
}

void CCLayer::setAccelerometerEnabled(bool enabled) {
  if (enabled == m_bAccelerometerEnabled) return;
  m_bAccelerometerEnabled = enabled;
  // A layer that is not running stores only the flag; onEnter registers it later.
  if (!m_bRunning) return;
  if (CCAccelerometer* accelerometer = directorAccelerometer()) accelerometer->setDelegate(enabled ? this : nullptr);
}

// The interval is not stored: a call made while the layer is disabled or not running has no effect
// and must be repeated after onEnter.
void CCLayer::setAccelerometerInterval(double interval) {
  if (m_bAccelerometerEnabled && m_bRunning) {
    if (CCAccelerometer* accelerometer = directorAccelerometer()) {
      accelerometer->setAccelerometerInterval(static_cast<float>(interval));
    }
  }
}

void CCLayer::setKeypadEnabled(bool enabled) {
  // Recorded before the early return, so that enabling an already enabled keypad still updates the
  // place that dispatchKey reports.
  if (enabled) m_keypadEnabledAt = ccScriptPlace();
  if (enabled == m_bKeypadEnabled) return;
  m_bKeypadEnabled = enabled;
  if (!m_bRunning) return;
  CCKeypadDispatcher* keypad = directorKeypadDispatcher();
  if (keypad == nullptr) return;
  if (enabled) {
    keypad->addDelegate(this);
  } else {
    keypad->removeDelegate(this);
  }
}

void CCLayer::didAccelerate(CCAcceleration* accelerationValue) {
  // Without script listeners the sample is dropped before the engine is looked up.
  if (!hasListeners()) return;
  if (CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine()) {
    engine->dispatchAccelerometerEvent(this, accelerationValue);
  }
}

void CCLayer::onBackClicked() { dispatchKey(kCCScriptKeyBack); }

void CCLayer::onMenuClicked() { dispatchKey(kCCScriptKeyMenu); }

// A keypad-enabled layer whose script hears no key takes the key from no one
// and gives it to nothing: said once per layer, at the first key.
void CCLayer::dispatchKey(int key) {
  CCScriptEngineProtocol* engine = CCScriptEngineHolder::installedEngine();
  if (engine == nullptr) return;
  if (!hasScriptEventListener(KEYPAD_EVENT)) {
    ccSayOnce(this, "keypad without a listener", [&] {
      return ccNameOf(this) + ": the " + (key == kCCScriptKeyBack ? "back" : "menu") +
             " key reached it, keypad-enabled" + (m_keypadEnabledAt.empty() ? "" : " at " + m_keypadEnabledAt) +
             ", but it has no KEYPAD_EVENT listener, so nothing hears the key";
    });
    // The key ends here; the engine is not called for a layer that has no keypad listener.
    return;
  }
  engine->dispatchKeypadEvent(this, key);
}

void CCLayer::onEnter() {
  CCNode::onEnter();
  CCAccelerometer* accelerometer = directorAccelerometer();
  CCKeypadDispatcher* keypad = directorKeypadDispatcher();
  // Acts on the flags that the setters stored while the layer was not running. The accelerometer
  // has one delegate slot, so the last layer to enter takes it, whereas keypad delegates are added
  // side by side.
  if (m_bAccelerometerEnabled && accelerometer != nullptr) accelerometer->setDelegate(this);
  if (m_bKeypadEnabled && keypad != nullptr) keypad->addDelegate(this);
}

void CCLayer::onExit() {
  // Declared first and therefore destroyed last, after the unregistering and CCNode::onExit have
  // finished with this layer.
  const CCKeepAlive keep(this);
  CCAccelerometer* accelerometer = directorAccelerometer();
  CCKeypadDispatcher* keypad = directorKeypadDispatcher();
  // The flags stay set, so a layer that enters again is registered again by onEnter.
  if (m_bAccelerometerEnabled && accelerometer != nullptr) accelerometer->setDelegate(nullptr);
  if (m_bKeypadEnabled && keypad != nullptr) keypad->removeDelegate(this);
  CCNode::onExit();
}

void CCLayer::onEnterTransitionDidFinish() {
  CCAccelerometer* accelerometer = directorAccelerometer();
  // Claims the accelerometer a second time: a layer that leaves during a transition clears the
  // single delegate slot in its onExit, which can happen after this layer's onEnter had filled it.
  if (m_bAccelerometerEnabled && accelerometer != nullptr) accelerometer->setDelegate(this);
  CCNode::onEnterTransitionDidFinish();
}

// This premultiplied blend function lasts only until initWithColor replaces it with the one for
// straight alpha.
CCLayerColor::CCLayerColor() { m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA}; }

CCLayerColor* CCLayerColor::create() {
  auto* layer = new CCLayerColor();
  return autoreleasedOrNull(layer, layer->init());
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color, GLfloat width, GLfloat height) {
  auto* layer = new CCLayerColor();
  return autoreleasedOrNull(layer, layer->initWithColor(color, width, height));
}

CCLayerColor* CCLayerColor::create(const ccColor4B& color) {
  auto* layer = new CCLayerColor();
  return autoreleasedOrNull(layer, layer->initWithColor(color));
}

bool CCLayerColor::init() {
  const CCSize winSize = directorWinSize();
  return initWithColor(ccc4(0, 0, 0, 0), winSize.width, winSize.height);
}

// The order matters. CCLayer::init and the colour setters reach virtual methods, so a subclass
// must have its own fields ready before it calls this. The corners are zeroed before
// setContentSize, which fills in three of them and leaves corner 0 at the origin.
bool CCLayerColor::initWithColor(const ccColor4B& color, GLfloat width, GLfloat height) {
  if (!CCLayer::init()) return false;
  m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  setColor(ccc3(color.r, color.g, color.b));
  setOpacity(color.a);
  for (ccVertex2F& vertex : m_pSquareVertices) vertex = vertex2(0, 0);
  updateColor();
  setContentSize(CCSize(width, height));
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
  return true;
}

bool CCLayerColor::initWithColor(const ccColor4B& color) {
  const CCSize winSize = directorWinSize();
  return initWithColor(color, winSize.width, winSize.height);
}

// Corners run (0, 0), (w, 0), (0, h), (w, h), the order in which a four-vertex triangle strip
// covers the rectangle. Every resize must come through here, or the drawn area and the content
// size would differ.
void CCLayerColor::setContentSize(const CCSize& size) {
  m_pSquareVertices[1] = vertex2(size.width, 0);
  m_pSquareVertices[2] = vertex2(0, size.height);
  m_pSquareVertices[3] = vertex2(size.width, size.height);
  CCLayer::setContentSize(size);
}

void CCLayerColor::changeWidthAndHeight(GLfloat width, GLfloat height) { setContentSize(CCSize(width, height)); }

void CCLayerColor::changeWidth(GLfloat width) { setContentSize(CCSize(width, m_obContentSize.height)); }

void CCLayerColor::changeHeight(GLfloat height) { setContentSize(CCSize(m_obContentSize.width, height)); }

// Reads the displayed colour and opacity, which include the parent's cascade, and scales bytes to
// the range 0 to 1: a red of 51 becomes 0.2.
void CCLayerColor::updateColor() {
  const ccColor4F color = {m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f, m_displayedColor.b / 255.0f,
                           m_displayedOpacity / 255.0f};
  for (ccColor4F& corner : m_pSquareColors) corner = color;
}

void CCLayerColor::draw() {
  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  CCGLProgram* program = getShaderProgram();
  if (program == nullptr) return;
  program->use();
  program->setBuiltinUniforms();
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
  // A stride of 0 means tightly packed elements. The pointers address this layer's own arrays,
  // which GL reads as client memory only while no array buffer is bound.
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pSquareVertices);
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, m_pSquareColors);
  ccGLCacheBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  CC_INCREMENT_GL_DRAWS(1);
}

void CCLayerColor::setColor(const ccColor3B& color) {
  // The base call comes first because updateColor reads the displayed colour that it changes; the
  // three methods below keep the same order.
  CCLayer::setColor(color);
  updateColor();
}

void CCLayerColor::setOpacity(GLubyte opacity) {
  CCLayer::setOpacity(opacity);
  updateColor();
}

void CCLayerColor::updateDisplayedColor(const ccColor3B& parentColor) {
  CCLayer::updateDisplayedColor(parentColor);
  updateColor();
}

void CCLayerColor::updateDisplayedOpacity(GLubyte parentOpacity) {
  CCLayer::updateDisplayedOpacity(parentOpacity);
  updateColor();
}

CCLayerGradient* CCLayerGradient::create() {
  auto* layer = new CCLayerGradient();
  return autoreleasedOrNull(layer, layer->init());
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end) {
  auto* layer = new CCLayerGradient();
  return autoreleasedOrNull(layer, layer->initWithColor(start, end));
}

CCLayerGradient* CCLayerGradient::create(const ccColor4B& start, const ccColor4B& end, const CCPoint& vector) {
  auto* layer = new CCLayerGradient();
  return autoreleasedOrNull(layer, layer->initWithColor(start, end, vector));
}

bool CCLayerGradient::init() { return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255)); }

bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end) {
  return initWithColor(start, end, CCPoint(0, -1));
}

// The gradient's fields are set before the base call, since that call reaches the virtual
// updateColor through setColor. The node itself gets opacity 255, because the start alpha is kept
// in m_cStartOpacity; the node's opacity can then fade both ends together.
bool CCLayerGradient::initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& vector) {
  m_endColor = ccc3(end.r, end.g, end.b);
  m_cEndOpacity = end.a;
  m_cStartOpacity = start.a;
  m_AlongVector = vector;
  m_bCompressedInterpolation = true;
  const CCSize winSize = directorWinSize();
  return CCLayerColor::initWithColor(ccc4(start.r, start.g, start.b, 255), winSize.width, winSize.height);
}

void CCLayerGradient::setEndColor(const ccColor3B& color) {
  m_endColor = color;
  updateColor();
}

void CCLayerGradient::setStartOpacity(GLubyte opacity) {
  m_cStartOpacity = opacity;
  updateColor();
}

void CCLayerGradient::setEndOpacity(GLubyte opacity) {
  m_cEndOpacity = opacity;
  updateColor();
}

void CCLayerGradient::setVector(const CCPoint& vector) {
  m_AlongVector = vector;
  updateColor();
}

void CCLayerGradient::setCompressedInterpolation(bool compressed) {
  m_bCompressedInterpolation = compressed;
  updateColor();
}

// Computes each corner as a mix of the start and end colours, weighted by how far the corner lies
// against the vector's direction.
void CCLayerGradient::updateColor() {
  CCLayerColor::updateColor();
  const float h = std::sqrt(m_AlongVector.x * m_AlongVector.x + m_AlongVector.y * m_AlongVector.y);
  // A zero vector has no direction, so the flat colour written by the base call stays, without the
  // start and end opacities.
  if (h == 0) return;

  const float c = std::sqrt(2.0f);
  float ux = m_AlongVector.x / h;
  float uy = m_AlongVector.y / h;
  if (m_bCompressedInterpolation) {
    // Makes |ux| + |uy| equal to the square root of 2, so that the extreme weights below come out
    // as exactly 0 and 1 but for rounding. The vector (0, -1) grows to (0, -1.414), while a
    // 45-degree vector already has that sum and keeps its length. Uncompressed, (0, -1) would give
    // weights of about 0.15 and 0.85.
    const float stretch = c / (std::fabs(ux) + std::fabs(uy));
    ux *= stretch;
    uy *= stretch;
  }

  const float opacity = m_displayedOpacity / 255.0f;
  // The end's own opacity is multiplied by the node's: a start opacity of 200 under a displayed
  // opacity of 128 gives about 0.39.
  const ccColor4F start = {m_displayedColor.r / 255.0f, m_displayedColor.g / 255.0f, m_displayedColor.b / 255.0f,
                           m_cStartOpacity * opacity / 255.0f};
  const ccColor4F end = {m_endColor.r / 255.0f, m_endColor.g / 255.0f, m_endColor.b / 255.0f,
                         m_cEndOpacity * opacity / 255.0f};
  // Corners in the order (0, 0), (w, 0), (0, h), (w, h).
  const float weights[4] = {(c + ux + uy) / (2 * c), (c - ux + uy) / (2 * c), (c + ux - uy) / (2 * c),
                            (c - ux - uy) / (2 * c)};
  for (int i = 0; i < 4; ++i) {
    // A weight of 1 is the pure start colour and 0 the pure end colour. With the compressed vector
    // (0, -1) the bottom corners get 0 and the top corners 1.
    const float f = weights[i];
    m_pSquareColors[i] = {end.r + (start.r - end.r) * f, end.g + (start.g - end.g) * f, end.b + (start.b - end.b) * f,
                          end.a + (start.a - end.a) * f};
  }
}

CCLayerMultiplex::~CCLayerMultiplex() = default;

CCLayerMultiplex* CCLayerMultiplex::create() {
  auto* multiplex = new CCLayerMultiplex();
  // Runs only the plain layer's init, so m_pLayers stays null, and addLayer and both switch
  // methods refuse to work on this object.
  return autoreleasedOrNull(multiplex, multiplex->CCLayer::init());
}

// The argument list must end with a null pointer, since initWithLayers has no other way to find
// its end.
CCLayerMultiplex* CCLayerMultiplex::create(CCLayer* layer, ...) {
  va_list layers;
  va_start(layers, layer);
  auto* multiplex = new CCLayerMultiplex();
  const bool initialised = multiplex->initWithLayers(layer, layers);
  va_end(layers);
  return autoreleasedOrNull(multiplex, initialised);
}

CCLayerMultiplex* CCLayerMultiplex::createWithLayer(CCLayer* layer) { return create(layer, nullptr); }

CCLayerMultiplex* CCLayerMultiplex::createWithArray(CCArray* arrayOfLayers) {
  auto* multiplex = new CCLayerMultiplex();
  return autoreleasedOrNull(multiplex, multiplex->initWithArray(arrayOfLayers));
}

bool CCLayerMultiplex::initWithLayers(CCLayer* layer, va_list layers) {
  // Checked before anything is built; create then releases the new multiplex and returns null.
  if (layer == nullptr) {
    ccSayOnceHere("CCLayerMultiplex needs at least one layer");
    return false;
  }
  if (!CCLayer::init()) return false;
  m_pLayers.adopt(new CCArray());
  m_pLayers->initWithCapacity(5);
  m_pLayers->addObject(layer);
  for (CCLayer* next = va_arg(layers, CCLayer*); next != nullptr; next = va_arg(layers, CCLayer*)) {
    m_pLayers->addObject(next);
  }
  m_nEnabledLayer = 0;
  addChild(layer);
  return true;
}

bool CCLayerMultiplex::initWithArray(CCArray* arrayOfLayers) {
  // The order of the tests protects objectAtIndex from a null or empty array. Only entry 0 is
  // checked for its type here; canSwitchTo checks the others when they are asked for.
  if (arrayOfLayers == nullptr || arrayOfLayers->count() == 0 ||
      dynamic_cast<CCLayer*>(arrayOfLayers->objectAtIndex(0)) == nullptr) {
    ccSayOnceHere("CCLayerMultiplex::createWithArray needs a non-empty array of layers");
    return false;
  }
  if (!CCLayer::init()) return false;
  m_pLayers.adopt(new CCArray());
  m_pLayers->initWithCapacity(arrayOfLayers->count());
  m_pLayers->addObjectsFromArray(arrayOfLayers);
  m_nEnabledLayer = 0;
  addChild(static_cast<CCNode*>(m_pLayers->objectAtIndex(0)));
  return true;
}

// Appends without showing: the new layer's index is the previous count, to be passed to switchTo.
void CCLayerMultiplex::addLayer(CCLayer* layer) {
  if (m_pLayers == nullptr) {
    ccSayOnceOf(this, "addLayer: this multiplex was made without layers");
    return;
  }
  if (layer == nullptr) {
    ccSayOnceOf(this, "addLayer: null layer");
    return;
  }
  if (!ccMayHoldPart(this, layer, "layer")) return;
  m_pLayers->addObject(layer);
}

// Both switch methods ask this before they change anything, so a refused switch leaves the shown
// layer and its index as they were. The range test must precede objectAtIndex; a negative argument
// arrives as a huge unsigned number and fails it too.
bool CCLayerMultiplex::canSwitchTo(unsigned int n, const char* operation) const {
  if (m_pLayers == nullptr) {
    ccSayOnceOf(this, "%s: this multiplex was made without layers", operation);
    return false;
  }
  if (n >= m_pLayers->count()) {
    ccSayOnceOf(this, "%s(%u): there are only %u layers", operation, n, m_pLayers->count());
    return false;
  }
  // The plain CCObject that switchToAndReleaseMe leaves behind is not a CCLayer, so the cast
  // yields null for a released entry.
  if (dynamic_cast<CCLayer*>(m_pLayers->objectAtIndex(n)) == nullptr) {
    ccSayOnceOf(this, "%s(%u): that layer was released", operation, n);
    return false;
  }
  return true;
}

void CCLayerMultiplex::switchTo(unsigned int n) {
  if (!canSwitchTo(n, "switchTo")) return;
  if (auto* shown = dynamic_cast<CCNode*>(m_pLayers->objectAtIndex(m_nEnabledLayer))) {
    // The array still holds the layer, so it survives its removal and can be shown again.
    // Switching to the index already shown removes the layer and adds it back.
    removeChild(shown, true);
  }
  m_nEnabledLayer = n;
  addChild(static_cast<CCNode*>(m_pLayers->objectAtIndex(n)));
}

void CCLayerMultiplex::switchToAndReleaseMe(unsigned int n) {
  if (!canSwitchTo(n, "switchToAndReleaseMe")) return;
  // Going on would replace entry n with the placeholder and then hand that placeholder to addChild
  // as a node.
  if (n == m_nEnabledLayer) {
    ccSayOnceOf(this, "switchToAndReleaseMe(%u): cannot release the layer it switches to", n);
    return;
  }
  if (auto* shown = dynamic_cast<CCNode*>(m_pLayers->objectAtIndex(m_nEnabledLayer))) {
    removeChild(shown, true);
    // An empty entry keeps the indices of the other layers.
    CCObject* placeholder = new CCObject();
    m_pLayers->replaceObjectAtIndex(m_nEnabledLayer, placeholder);
    // Drops the reference from new, leaving the array's own. With three layers and a switch from 0
    // to 2, entry 0 becomes the placeholder, the count stays 3 and index 2 still finds its layer.
    placeholder->release();
  }
  m_nEnabledLayer = n;
  addChild(static_cast<CCNode*>(m_pLayers->objectAtIndex(n)));
}

}  // namespace cocos2d
