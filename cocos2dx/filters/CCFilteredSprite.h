#pragma once

#include "cocos2dx/sprite/CCSprite.h"

namespace cocos2d {

class CCArray;
class CCFilter;

// A sprite shown through filters. setFilters retains the array and lets the
// subclass apply it; draw gives the subclass the moment just before the
// quad is drawn, with the sprite's program current.
class CCFilteredSprite : public CCSprite {
 public:
  CCFilteredSprite() = default;
  ~CCFilteredSprite() override;

  // Null for a negative index, one past the end, or no filters.
  virtual CCFilter* getFilter(int index);
  virtual void setFilter(CCFilter* filter) = 0;
  virtual CCArray* getFilters() { return m_pFilters; }
  virtual void setFilters(CCArray* filters);
  virtual void clearFilter() = 0;

  void draw() override;

 protected:
  virtual void applyFilter() = 0;
  // False when there is nothing to apply.
  virtual bool refreshFilters() = 0;

  CCHeldPart<CCArray> m_pFilters{this, "filters"};
};

// Draws its texture through one filter's program every frame; the filter
// uploads its uniforms at each draw through its program, so parameter
// changes show at once.
class CCFilteredSpriteWithOne : public CCFilteredSprite {
 public:
  static CCFilteredSpriteWithOne* create();
  static CCFilteredSpriteWithOne* create(const char* filename);
  static CCFilteredSpriteWithOne* create(const char* filename, const CCRect& rect);
  static CCFilteredSpriteWithOne* createWithTexture(CCTexture2D* texture);
  static CCFilteredSpriteWithOne* createWithTexture(CCTexture2D* texture, const CCRect& rect);
  // A frame rotated in its atlas is first rendered upright into a texture of
  // its own, so filters always see an unrotated image.
  static CCFilteredSpriteWithOne* createWithSpriteFrame(CCSpriteFrame* frame);
  static CCFilteredSpriteWithOne* createWithSpriteFrameName(const char* name);

  // The one filter, whatever the index.
  CCFilter* getFilter(int index) override;
  // Null removes the filter and restores the default program.
  void setFilter(CCFilter* filter) override;
  // Ignored: this sprite takes its filter through setFilter only.
  void setFilters(CCArray* filters) override;
  void clearFilter() override;

 protected:
  void applyFilter() override;
  bool refreshFilters() override;
};

// Bakes a chain of filters into one texture when the chain is set: its
// source image goes through each filter in turn by way of one render
// texture, never cleared between stages. It shows nothing until setFilters
// or clearFilter.
class CCFilteredSpriteWithMulti : public CCFilteredSprite {
 public:
  static CCFilteredSpriteWithMulti* create();
  static CCFilteredSpriteWithMulti* create(const char* filename);
  static CCFilteredSpriteWithMulti* create(const char* filename, const CCRect& rect);
  static CCFilteredSpriteWithMulti* createWithTexture(CCTexture2D* texture);
  static CCFilteredSpriteWithMulti* createWithTexture(CCTexture2D* texture, const CCRect& rect);
  static CCFilteredSpriteWithMulti* createWithSpriteFrame(CCSpriteFrame* frame);
  static CCFilteredSpriteWithMulti* createWithSpriteFrameName(const char* name);

  CCFilteredSpriteWithMulti() = default;
  ~CCFilteredSpriteWithMulti() override;

  // Ignored: the chain is set with setFilters.
  void setFilter(CCFilter* filter) override;
  // Shows the unfiltered source again.
  void clearFilter() override;

  CCTexture2D* getSourceTexture() const { return m_pSourceTexture; }
  CCSpriteFrame* getSourceFrame() const { return m_pSourceFrame; }
  const CCRect& getSourceRect() const { return m_sourceRect; }

 protected:
  void applyFilter() override;
  bool refreshFilters() override;

  CCTexture2D* m_pSourceTexture = nullptr;  // retained
  CCSpriteFrame* m_pSourceFrame = nullptr;  // retained
  CCRect m_sourceRect;
};

}  // namespace cocos2d
