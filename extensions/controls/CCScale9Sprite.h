#pragma once

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {
class CCSprite;
class CCSpriteBatchNode;
class CCSpriteFrame;
}  // namespace cocos2d

namespace cocos2d::extension {

// One rectangle of a texture cut into a 3 × 3 grid by cap insets and drawn at
// any size: the corners keep their size, the edges stretch along one axis and
// the centre along both. Its only child is a batch node holding the nine pieces.
class CCScale9Sprite : public CCNode {
 public:
  // Tags of the pieces in the batch node.
  enum Piece { kCentre = 0, kTop, kLeft, kRight, kBottom, kTopRight, kTopLeft, kBottomRight, kBottomLeft };

  CCScale9Sprite();
  ~CCScale9Sprite() override;

  static CCScale9Sprite* create();
  static CCScale9Sprite* create(const char* file, const CCRect& rect, const CCRect& capInsets);
  static CCScale9Sprite* create(const char* file, const CCRect& rect);
  static CCScale9Sprite* createWithInsets(const CCRect& capInsets, const char* file);
  static CCScale9Sprite* create(const char* file);
  static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets);
  static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame);
  static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets);
  static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName);

  // A new sprite over this one's batch node and rectangle, sliced by other insets.
  CCScale9Sprite* resizableSpriteWithCapInsets(const CCRect& capInsets);

  virtual CCSize getOriginalSize() const { return m_originalSize; }
  virtual CCSize getPreferredSize() const { return m_preferredSize; }
  virtual void setPreferredSize(CCSize size);
  virtual CCRect getCapInsets() const { return m_capInsets; }
  virtual void setCapInsets(CCRect capInsets);
  virtual float getInsetLeft() const { return m_insetLeft; }
  virtual void setInsetLeft(float inset);
  virtual float getInsetTop() const { return m_insetTop; }
  virtual void setInsetTop(float inset);
  virtual float getInsetRight() const { return m_insetRight; }
  virtual void setInsetRight(float inset);
  virtual float getInsetBottom() const { return m_insetBottom; }
  virtual void setInsetBottom(float inset);

  virtual bool initWithBatchNode(CCSpriteBatchNode* batchNode, const CCRect& rect, bool rotated,
                                 const CCRect& capInsets);
  virtual bool initWithBatchNode(CCSpriteBatchNode* batchNode, const CCRect& rect, const CCRect& capInsets);
  virtual bool initWithFile(const char* file, const CCRect& rect, const CCRect& capInsets);
  virtual bool initWithFile(const char* file, const CCRect& rect);
  virtual bool initWithFile(const CCRect& capInsets, const char* file);
  virtual bool initWithFile(const char* file);
  virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, const CCRect& capInsets);
  virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
  virtual bool initWithSpriteFrameName(const char* spriteFrameName, const CCRect& capInsets);
  virtual bool initWithSpriteFrameName(const char* spriteFrameName);
  // Rebuilds the nine pieces; always true.
  virtual bool updateWithBatchNode(CCSpriteBatchNode* batchNode, const CCRect& rect, bool rotated,
                                   const CCRect& capInsets);
  virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);
  // Forwarded to the batch node; without one they log and change nothing.
  virtual void setBlendFunc(ccBlendFunc blendFunc);
  virtual ccBlendFunc getBlendFunc();

  bool init() override;
  void setContentSize(const CCSize& size) override;
  void visit() override;

  CCSpriteBatchNode* getBatchNode() const { return m_pScale9Image; }
  // The piece of that tag, or null before the pieces are built.
  CCSprite* getPiece(Piece piece) const;

 protected:
  void updatePositions();
  void updateCapInset();

  CCSize m_originalSize;
  CCSize m_preferredSize;
  CCRect m_capInsets;
  float m_insetLeft = 0;
  float m_insetTop = 0;
  float m_insetRight = 0;
  float m_insetBottom = 0;
  bool m_bSpritesGenerated = false;
  CCRect m_spriteRect;
  bool m_bSpriteFrameRotated = false;
  CCRect m_capInsetsInternal;
  bool m_positionsAreDirty = false;

  CCHeldPart<CCSpriteBatchNode> m_pScale9Image{this, "batch node"};
  CCHeldPart<CCSprite> m_pTopLeft{this, "top left piece"};
  CCHeldPart<CCSprite> m_pTop{this, "top piece"};
  CCHeldPart<CCSprite> m_pTopRight{this, "top right piece"};
  CCHeldPart<CCSprite> m_pLeft{this, "left piece"};
  CCHeldPart<CCSprite> m_pCentre{this, "centre piece"};
  CCHeldPart<CCSprite> m_pRight{this, "right piece"};
  CCHeldPart<CCSprite> m_pBottomLeft{this, "bottom left piece"};
  CCHeldPart<CCSprite> m_pBottom{this, "bottom piece"};
  CCHeldPart<CCSprite> m_pBottomRight{this, "bottom right piece"};

 private:
  void releasePieces();
};

}  // namespace cocos2d::extension
