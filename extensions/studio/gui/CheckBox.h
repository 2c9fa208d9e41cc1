/*
 * Declares a two-state toggle built from five sprites, three backgrounds and two crosses, each
 * paired with a stored file name and texture type. Images come in through loadTextures or the
 * single loaders, while loadInto and fitRenderer handle one sprite at a time. The state is a
 * single bool that setSelectedState changes silently; changes made by touch are reported to one
 * listener, held as a target and a member-function pointer. The sprite pointers start null, so
 * createRenderers has to run before anything uses them.
 */
#pragma once

#include <string>

#include "extensions/studio/gui/Widget.h"

namespace cocos2d {
class CCSprite;
}

namespace cocos2d::ui {

enum CheckBoxEventType : int { CHECKBOX_STATE_EVENT_SELECTED = 0, CHECKBOX_STATE_EVENT_UNSELECTED = 1 };

// A member-function pointer typed on CCObject, so a listener has to derive from CCObject to be
// called through it.
typedef void (CCObject::*SEL_SelectedStateEvent)(CCObject*, CheckBoxEventType);
// The C-style cast accepts a method of a derived class, but it also turns off signature checking.
// The method must take exactly (CCObject*, CheckBoxEventType), and the target passed with it must
// really be of that class.
#define checkboxselectedeventselector(_SELECTOR) (cocos2d::ui::SEL_SelectedStateEvent)(&_SELECTOR)

// A box with a cross shown while selected; a completed tap toggles it.
class CheckBox : public Widget {
 public:
  CheckBox() = default;
  ~CheckBox() override = default;

  // Autoreleased; null when init fails.
  static CheckBox* create();

  bool init() override;

  // Five names of the same type stand in a row, so the compiler won't notice two swapped
  // arguments. One texType covers all five; use the single loaders when the images come from
  // different kinds of source.
  void loadTextures(const char* backGround, const char* backGroundSelected, const char* cross,
                    const char* backGroundDisabled, const char* frontCrossDisabled,
                    TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadTextureBackGround(const char* backGround, TextureResType type = UI_TEX_TYPE_LOCAL);
  void loadTextureBackGroundSelected(const char* backGroundSelected, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadTextureFrontCross(const char* cross, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadTextureBackGroundDisabled(const char* backGroundDisabled, TextureResType texType = UI_TEX_TYPE_LOCAL);
  void loadTextureFrontCrossDisabled(const char* frontCrossDisabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

  // Sends no event.
  void setSelectedState(bool selected);
  bool getSelectedState() const { return m_bIsSelected; }

  // The target is not retained; null turns the events off.
  void addEventListenerCheckBox(CCObject* target, SEL_SelectedStateEvent selector);

  void setAnchorPoint(const CCPoint& point) override;
  // The background image's size.
  const CCSize& getContentSize() const override;
  void onTouchEnded(CCTouch* touch, CCEvent* event) override;
  CCNode* getVirtualRenderer() override;
  std::string getDescription() const override;

  // These return borrowed pointers, null until createRenderers has run.
  CCSprite* getBackGroundRenderer() const { return m_pBackGroundBoxRenderer; }
  CCSprite* getBackGroundSelectedRenderer() const { return m_pBackGroundSelectedBoxRenderer; }
  CCSprite* getFrontCrossRenderer() const { return m_pFrontCrossRenderer; }
  CCSprite* getBackGroundDisabledRenderer() const { return m_pBackGroundBoxDisabledRenderer; }
  CCSprite* getFrontCrossDisabledRenderer() const { return m_pFrontCrossDisabledRenderer; }
  const std::string& getBackGroundFileName() const { return m_backGroundFileName; }
  const std::string& getBackGroundSelectedFileName() const { return m_backGroundSelectedFileName; }
  const std::string& getFrontCrossFileName() const { return m_frontCrossFileName; }
  const std::string& getBackGroundDisabledFileName() const { return m_backGroundDisabledFileName; }
  const std::string& getFrontCrossDisabledFileName() const { return m_frontCrossDisabledFileName; }
  TextureResType getBackGroundTextureType() const { return m_eBackGroundTexType; }

 protected:
  void refreshAfterResize() override;
  void createRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override;
  void applyColorToRenderers() override;
  void applyOpacityToRenderers() override;
  void applyColorAndOpacityToRenderers() override;
  void applyFlipXToRenderers() override;
  void applyFlipYToRenderers() override;
  Widget* newCloneInstance() override;
  void copyOwnProperties(Widget* model) override;

 private:
  // The renderer and both out pointers must belong to the same image, for example
  // m_pFrontCrossRenderer with m_frontCrossFileName and m_eFrontCrossTexType.
  void loadInto(CCSprite* renderer, const char* name, TextureResType type, std::string* storedName,
                TextureResType* storedType);
  void fitRenderer(CCSprite* renderer);
  void selectedEvent();
  void unSelectedEvent();

  // The destructor is defaulted, so this class releases none of these sprites itself.
  CCSprite* m_pBackGroundBoxRenderer = nullptr;
  CCSprite* m_pBackGroundSelectedBoxRenderer = nullptr;
  CCSprite* m_pFrontCrossRenderer = nullptr;
  CCSprite* m_pBackGroundBoxDisabledRenderer = nullptr;
  CCSprite* m_pFrontCrossDisabledRenderer = nullptr;
  // Starts true, so a box counts as selected unless something clears this first.
  bool m_bIsSelected = true;
  // A plain pointer that does not keep its target alive: whoever registers a listener must pass
  // null before that object is destroyed.
  CCObject* m_pCheckBoxEventListener = nullptr;
  SEL_SelectedStateEvent m_pfnCheckBoxEventSelector = nullptr;
  // Kept beside the file names below, since a name can only be loaded again together with its
  // texture type.
  TextureResType m_eBackGroundTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eBackGroundSelectedTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eFrontCrossTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eBackGroundDisabledTexType = UI_TEX_TYPE_LOCAL;
  TextureResType m_eFrontCrossDisabledTexType = UI_TEX_TYPE_LOCAL;
  std::string m_backGroundFileName;
  std::string m_backGroundSelectedFileName;
  std::string m_frontCrossFileName;
  std::string m_backGroundDisabledFileName;
  std::string m_frontCrossDisabledFileName;
};

}  // namespace cocos2d::ui
