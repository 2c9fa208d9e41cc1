#pragma once

#include <string>

#include "cocos2dx/base/CCAffineTransform.h"
#include "extensions/studio/gui/Widget.h"

namespace cocos2d {
class CCDrawNode;
class CCLayerColor;
class CCLayerGradient;
}  // namespace cocos2d

namespace cocos2d::ui {

enum LayoutBackGroundColorType : int { LAYOUT_COLOR_NONE = 0, LAYOUT_COLOR_SOLID = 1, LAYOUT_COLOR_GRADIENT = 2 };

enum LayoutType : int {
  LAYOUT_ABSOLUTE = 0,
  LAYOUT_LINEAR_VERTICAL = 1,
  LAYOUT_LINEAR_HORIZONTAL = 2,
  LAYOUT_RELATIVE = 3
};

enum LayoutClippingType : int { LAYOUT_CLIPPING_STENCIL = 0, LAYOUT_CLIPPING_SCISSOR = 1 };

// The container widget: clips its content to its own rectangle (stencil or
// scissor, nesting correctly), draws a colour, gradient or image background,
// and places its widget children by their layout parameters. Its node content
// size equals its size, so its box is (0, 0, width, height) whatever the anchor.
// Placement runs lazily, when drawing sorts the children after a change.
class Layout : public Widget {
 public:
  Layout();
  ~Layout() override;

  static Layout* create();

  bool init() override;

  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;
  // Then places the children when something asked for it.
  void sortAllChildren() override;
  void onEnter() override;
  void onExit() override;
  void visit() override;
  bool hitTest(const CCPoint& point) override;
  std::string getDescription() const override;

  virtual void setClippingEnabled(bool enabled);
  virtual bool isClippingEnabled() const { return m_bClippingEnabled; }
  virtual void setLayoutType(LayoutType type);
  virtual LayoutType getLayoutType() const { return m_eLayoutType; }
  // Positions the widget children by the layout type; only while dirty.
  virtual void doLayout();

  void setClippingType(LayoutClippingType type);
  LayoutClippingType getClippingType() const { return m_eClippingType; }
  void requestDoLayout() { m_bDoLayoutDirty = true; }
  bool isLayoutDirty() const { return m_bDoLayoutDirty; }
  // The world rectangle the scissor box clips to: this layout's box within
  // every enclosing clipping layout's.
  const CCRect& getClippingRect();
  Layout* getClippingParent() const { return m_pClippingParent; }

  void setBackGroundColorType(LayoutBackGroundColorType type);
  LayoutBackGroundColorType getBackGroundColorType() const { return m_colorType; }
  void setBackGroundColor(const ccColor3B& color);
  const ccColor3B& getBackGroundColor() const { return m_cColor; }
  void setBackGroundColor(const ccColor3B& startColor, const ccColor3B& endColor);
  const ccColor3B& getBackGroundStartColor() const { return m_gStartColor; }
  const ccColor3B& getBackGroundEndColor() const { return m_gEndColor; }
  void setBackGroundColorOpacity(GLubyte opacity);
  GLubyte getBackGroundColorOpacity() const { return m_nCOpacity; }
  void setBackGroundColorVector(const CCPoint& vector);
  const CCPoint& getBackGroundColorVector() const { return m_AlongVector; }

  // An empty or null name keeps the current image.
  void setBackGroundImage(const char* fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void removeBackGroundImage();
  void setBackGroundImageScale9Enabled(bool enabled);
  bool isBackGroundImageScale9Enabled() const { return m_bBackGroundScale9Enabled; }
  void setBackGroundImageCapInsets(const CCRect& capInsets);
  const CCRect& getBackGroundImageCapInsets() const { return m_backGroundImageCapInsets; }
  void setBackGroundImageColor(const ccColor3B& color);
  const ccColor3B& getBackGroundImageColor() const { return m_backGroundImageColor; }
  void setBackGroundImageOpacity(GLubyte opacity);
  GLubyte getBackGroundImageOpacity() const { return m_backGroundImageOpacity; }
  const CCSize& getBackGroundImageTextureSize() const { return m_backGroundImageTextureSize; }
  CCNode* getBackGroundImageRenderer() const { return m_pBackGroundImage; }
  CCLayerColor* getColorRenderer() const { return m_pColorRender; }
  CCLayerGradient* getGradientRenderer() const { return m_pGradientRender; }

 protected:
  void removeChildWhileHeld(CCNode* child, bool cleanup) override;
  void removeAllChildrenWhileHeld(bool cleanup) override;
  void refreshAfterResize() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;
  void cloneChildrenFrom(Widget* model) override;

  // Gives the child the parameter kind that the current layout type reads.
  void supplyMissingLayoutParameter(Widget* child);
  void resizeStencil();
  void drawWithStencilClip();
  void drawWithScissorClip();
  void createBackGroundImageRenderer();
  void layoutLinearVertical();
  void layoutLinearHorizontal();
  void layoutRelative();

  bool m_bClippingEnabled = false;
  bool m_bBackGroundScale9Enabled = false;
  CCNode* m_pBackGroundImage = nullptr;
  std::string m_strBackGroundImageFileName;
  CCRect m_backGroundImageCapInsets;
  LayoutBackGroundColorType m_colorType = LAYOUT_COLOR_NONE;
  TextureResType m_eBGImageTexType = UI_TEX_TYPE_LOCAL;
  CCLayerColor* m_pColorRender = nullptr;
  CCLayerGradient* m_pGradientRender = nullptr;
  ccColor3B m_cColor = {255, 255, 255};
  ccColor3B m_gStartColor = {255, 255, 255};
  ccColor3B m_gEndColor = {255, 255, 255};
  CCPoint m_AlongVector = CCPoint(0.0f, -1.0f);
  GLubyte m_nCOpacity = 255;
  CCSize m_backGroundImageTextureSize;
  LayoutType m_eLayoutType = LAYOUT_ABSOLUTE;
  LayoutClippingType m_eClippingType = LAYOUT_CLIPPING_STENCIL;
  CCHeldPart<CCDrawNode> m_pClippingStencil{this, "clipping stencil"};
  bool m_bHandleScissor = false;
  CCRect m_clippingRect;
  Layout* m_pClippingParent = nullptr;
  bool m_bDoLayoutDirty = true;
  bool m_bClippingRectDirty = true;
  ccColor3B m_backGroundImageColor = {255, 255, 255};
  GLubyte m_backGroundImageOpacity = 255;

 private:
  // What the cached clipping rectangle was computed from.
  CCAffineTransform m_clippingWorldTransform = CCAffineTransformIdentity;
  CCRect m_clippingParentRect;
};

}  // namespace cocos2d::ui
