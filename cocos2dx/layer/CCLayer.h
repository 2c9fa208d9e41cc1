#pragma once

#include <cstdarg>
#include <string>

#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/input/CCAccelerometerDelegate.h"
#include "cocos2dx/input/CCKeypadDelegate.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCArray;

// A full-window node that can also hear accelerometer samples and the keypad's
// back and menu keys and pass both to its script listeners. Registration with
// the director's accelerometer and keypad dispatcher follows the running
// state; while not running the setters only store the flags.
class CCLayer : public CCNode, public CCAccelerometerDelegate, public CCKeypadDelegate {
 public:
  CCLayer();
  ~CCLayer() override;

  // Autoreleased; null when init fails.
  static CCLayer* create();
  // Window-sized, and counts as covering the whole window for touch hit tests.
  bool init() override;

  void didAccelerate(CCAcceleration* accelerationValue) override;
  virtual bool isAccelerometerEnabled() const { return m_bAccelerometerEnabled; }
  virtual void setAccelerometerEnabled(bool enabled);
  virtual void setAccelerometerInterval(double interval);
  virtual bool isKeypadEnabled() const { return m_bKeypadEnabled; }
  virtual void setKeypadEnabled(bool enabled);
  void onBackClicked() override;
  void onMenuClicked() override;

  void onEnter() override;
  void onExit() override;
  void onEnterTransitionDidFinish() override;

 protected:
  bool hasListeners() const { return scriptEventListeners != nullptr; }

  bool m_bAccelerometerEnabled = false;
  bool m_bKeypadEnabled = false;

 private:
  void dispatchKey(int key);
  // Where a script last enabled the keypad, for the line of a key no
  // listener hears.
  std::string m_keypadEnabledAt;
};

// A layer filled with one colour through the "ShaderPositionColor" program.
class CCLayerColor : public CCLayer, public CCBlendProtocol {
 public:
  CCLayerColor();

  static CCLayerColor* create();
  static CCLayerColor* create(const ccColor4B& color, GLfloat width, GLfloat height);
  static CCLayerColor* create(const ccColor4B& color);

  bool init() override;
  virtual bool initWithColor(const ccColor4B& color, GLfloat width, GLfloat height);
  virtual bool initWithColor(const ccColor4B& color);

  ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
  void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }

  void setContentSize(const CCSize& size) override;
  void changeWidthAndHeight(GLfloat width, GLfloat height);
  void changeWidth(GLfloat width);
  void changeHeight(GLfloat height);

  void draw() override;
  void setColor(const ccColor3B& color) override;
  void setOpacity(GLubyte opacity) override;
  // A parent's cascade changes the displayed colour too.
  void updateDisplayedColor(const ccColor3B& parentColor) override;
  void updateDisplayedOpacity(GLubyte parentOpacity) override;
  void setOpacityModifyRGB(bool value) override { (void)value; }
  bool isOpacityModifyRGB() const override { return false; }

  const ccVertex2F* getSquareVertices() const { return m_pSquareVertices; }
  const ccColor4F* getSquareColors() const { return m_pSquareColors; }

 protected:
  virtual void updateColor();

  ccVertex2F m_pSquareVertices[4] = {};
  ccColor4F m_pSquareColors[4] = {};
  ccBlendFunc m_tBlendFunc;
};

// A colour layer filled with a two-colour gradient along a vector: the start
// colour (the node's colour) where the vector starts, the end colour where it
// points. Compressed interpolation stretches a diagonal vector so that the two
// extreme corners reach the full start and end colours.
class CCLayerGradient : public CCLayerColor {
 public:
  static CCLayerGradient* create();
  static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end);
  static CCLayerGradient* create(const ccColor4B& start, const ccColor4B& end, const CCPoint& vector);

  bool init() override;
  // The vector (0, -1): start colour along the top edge, end colour along the bottom.
  virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end);
  virtual bool initWithColor(const ccColor4B& start, const ccColor4B& end, const CCPoint& vector);
  using CCLayerColor::initWithColor;

  virtual const ccColor3B& getStartColor() const { return m_realColor; }
  virtual void setStartColor(const ccColor3B& color) { setColor(color); }
  virtual const ccColor3B& getEndColor() const { return m_endColor; }
  virtual void setEndColor(const ccColor3B& color);
  virtual GLubyte getStartOpacity() const { return m_cStartOpacity; }
  virtual void setStartOpacity(GLubyte opacity);
  virtual GLubyte getEndOpacity() const { return m_cEndOpacity; }
  virtual void setEndOpacity(GLubyte opacity);
  virtual const CCPoint& getVector() const { return m_AlongVector; }
  virtual void setVector(const CCPoint& vector);
  virtual void setCompressedInterpolation(bool compressed);
  virtual bool isCompressedInterpolation() const { return m_bCompressedInterpolation; }

 protected:
  void updateColor() override;

  ccColor3B m_endColor = {0, 0, 0};
  GLubyte m_cStartOpacity = 0;
  GLubyte m_cEndOpacity = 0;
  CCPoint m_AlongVector;
  bool m_bCompressedInterpolation = false;
};

// A layer that shows one of several layers at a time.
class CCLayerMultiplex : public CCLayer {
 public:
  ~CCLayerMultiplex() override;

  // Without layers: a multiplex without a layer array.
  static CCLayerMultiplex* create();
  // A null-terminated list of layers; the first one is shown.
  static CCLayerMultiplex* create(CCLayer* layer, ...);
  static CCLayerMultiplex* createWithLayer(CCLayer* layer);
  static CCLayerMultiplex* createWithArray(CCArray* arrayOfLayers);

  bool initWithLayers(CCLayer* layer, va_list layers);
  bool initWithArray(CCArray* arrayOfLayers);

  void addLayer(CCLayer* layer);
  // Removes the shown layer with cleanup and shows layer n. An index past the
  // layers or of a released layer is refused with a log line.
  void switchTo(unsigned int n);
  // The same, and the layer array lets go of the layer that was shown.
  void switchToAndReleaseMe(unsigned int n);

  unsigned int getEnabledLayer() const { return m_nEnabledLayer; }
  CCArray* getLayers() const { return m_pLayers; }

 protected:
  bool canSwitchTo(unsigned int n, const char* operation) const;

  unsigned int m_nEnabledLayer = 0;
  // Every layer, the one shown among the children too.
  CCHeldPart<CCArray> m_pLayers{this, "layers"};
};

}  // namespace cocos2d
