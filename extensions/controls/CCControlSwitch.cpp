/*
 * Turns touches into an on/off state and shows that state by sliding a picture behind a mask.
 * CCControlSwitch owns the state and the touch logic; its CCControlSwitchSprite owns the picture,
 * and the slider position is the one value that links them. Both a drag and the tween started by
 * setOn go through setSliderXPosition, which clamps the position and calls needsLayout to render
 * the strip again; draw then combines that strip with the mask in a shader. initWithMaskSprite
 * must have succeeded before setOn or the touch methods run, because they use the switch sprite
 * without a null check.
 */
#include "extensions/controls/CCControlSwitch.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/render/ccShaders.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d::extension {
namespace {

// Colours multiply the thumb's pixels, so 166 of 255 darkens it to about 65 percent and 255
// restores it.
const ccColor3B kPressedTint = {166, 166, 166};
const ccColor3B kNormalTint = {255, 255, 255};
constexpr float kSettleSeconds = 0.2f;

// Puts an object into a counted slot; null empties the slot. The new object is retained before the
// old one is released, so storing the object already held cannot drop its last reference.
template <typename T>
void replaceRetained(T*& slot, T* object) {
  if (object != nullptr) object->retain();
  if (slot != nullptr) slot->release();
  slot = object;
}

}  // namespace

CCControlSwitchSprite::CCControlSwitchSprite() = default;

CCControlSwitchSprite::~CCControlSwitchSprite() {
  if (m_maskTexture != nullptr) m_maskTexture->release();
}

// Only the texture of maskSprite is used, never the sprite itself. The part setters don't lay
// anything out, so needsLayout runs once at the end, when the parts, the mask and the shader are
// all in place.
bool CCControlSwitchSprite::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                               CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel) {
  if (maskSprite == nullptr || onSprite == nullptr || offSprite == nullptr || thumbSprite == nullptr) return false;
  if (!CCSprite::initWithTexture(maskSprite->getTexture())) return false;

  m_onPosition = 0;
  // At this offset the thumb's centre lies half a thumb width from the left edge. With an on image
  // 50 wide and a thumb 28 wide the off position is 14 - 50 = -36, and needsLayout then puts the
  // thumb at 50 - 36 = 14.
  m_offPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
  m_sliderXPosition = m_onPosition;

  setOnSprite(onSprite);
  setOffSprite(offSprite);
  setThumbSprite(thumbSprite);
  setOnLabel(onLabel);
  setOffLabel(offLabel);
  // Only the thumb becomes a child. The images and labels stay out of the node tree because
  // needsLayout visits them by hand, into the strip.
  addChild(m_thumbSprite);
  setMaskTexture(maskSprite->getTexture());

  auto* program = new CCGLProgram();
  program->initWithShaderSources(ccPositionTextureColor_vert, ccControlSwitch_frag);
  setShaderProgram(program);
  // The sprite holds its own reference since setShaderProgram, so the pointer stays valid for the
  // calls below.
  program->release();
  // Attribute bindings take effect only when a program is linked, so they must come before link;
  // the uniform locations exist only after it.
  program->bindAttributeLocation(kCCAttributeNamePosition, kCCVertexAttrib_Position);
  program->bindAttributeLocation(kCCAttributeNameColor, kCCVertexAttrib_Color);
  program->bindAttributeLocation(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
  program->link();
  program->fetchBuiltinUniforms();
  m_textureLocation = GLuint(program->getUniformLocation("u_texture"));
  m_maskLocation = GLuint(program->getUniformLocation("u_mask"));

  setContentSize(m_maskTexture->getContentSize());
  needsLayout();
  return true;
}

void CCControlSwitchSprite::setMaskTexture(CCTexture2D* texture) { replaceRetained(m_maskTexture, texture); }
void CCControlSwitchSprite::setOnSprite(CCSprite* sprite) { m_onSprite.hold(sprite); }
void CCControlSwitchSprite::setOffSprite(CCSprite* sprite) { m_offSprite.hold(sprite); }
void CCControlSwitchSprite::setThumbSprite(CCSprite* sprite) { m_thumbSprite.hold(sprite); }
void CCControlSwitchSprite::setOnLabel(CCLabelTTF* label) { m_onLabel.hold(label); }
void CCControlSwitchSprite::setOffLabel(CCLabelTTF* label) { m_offLabel.hold(label); }

// Clamps, stores and redraws. With an off position of -36 and an on position of 0, a request for
// -50 gives -36 and one for 10 gives 0. The range must run from off up to on, since the lower
// limit is tested first.
void CCControlSwitchSprite::setSliderXPosition(float sliderXPosition) {
  if (sliderXPosition <= m_offPosition) {
    sliderXPosition = m_offPosition;
  } else if (sliderXPosition >= m_onPosition) {
    sliderXPosition = m_onPosition;
  }
  m_sliderXPosition = sliderXPosition;
  needsLayout();
}

// Called by the CCActionTween that CCControlSwitch::setOn starts. The key is ignored because the
// slider position is the only value tweened here.
void CCControlSwitchSprite::updateTweenValue(float value, const char* key) {
  (void)key;
  setSliderXPosition(value);
}

// Does nothing until both images, the thumb and the mask are set. Replacing a part through its
// setter doesn't call this, so the caller has to do so for the change to show in the strip.
void CCControlSwitchSprite::needsLayout() {
  if (m_onSprite == nullptr || m_offSprite == nullptr || m_thumbSprite == nullptr || m_maskTexture == nullptr) return;
  const CCSize on = m_onSprite->getContentSize();
  const CCSize off = m_offSprite->getContentSize();
  const CCSize mask = m_maskTexture->getContentSize();
  const float x = m_sliderXPosition;
  // The on image spans x to on.width + x and the off image starts where it ends, so that seam is
  // also the thumb's centre. With x = -36 and an on image 50 wide, the on image spans -36 to 14
  // and only its last 14 units fall inside the strip.
  m_onSprite->setPosition(CCPoint(on.width / 2 + x, on.height / 2));
  m_offSprite->setPosition(CCPoint(on.width + off.width / 2 + x, off.height / 2));
  m_thumbSprite->setPosition(CCPoint(on.width + x, mask.height / 2));
  // Each label moves away from the seam by a sixth of the thumb's width, because the thumb covers
  // part of both images there.
  const float labelShift = m_thumbSprite->getContentSize().width / 6;
  if (m_onLabel != nullptr) m_onLabel->setPosition(CCPoint(m_onSprite->getPosition().x - labelShift, on.height / 2));
  if (m_offLabel != nullptr)
    m_offLabel->setPosition(CCPoint(m_offSprite->getPosition().x + labelShift, off.height / 2));

  // Each layout renders into a new texture of the mask's size, cut to whole units. If it can't be
  // created, the sprite keeps the texture it had.
  CCRenderTexture* strip = CCRenderTexture::create(ccTruncatedInt(mask.width), ccTruncatedInt(mask.height));
  if (strip == nullptr) return;
  // Visits between begin and endToLua draw into the strip instead of the screen. The labels come
  // after the images so that they lie on top of them.
  strip->begin();
  m_onSprite->visit();
  m_offSprite->visit();
  if (m_onLabel != nullptr) m_onLabel->visit();
  if (m_offLabel != nullptr) m_offLabel->visit();
  strip->endToLua();

  // A render texture's rows are stored bottom up compared with a loaded image, hence the vertical
  // flip.
  setTexture(strip->getSprite()->getTexture());
  setFlipY(true);
}

// Replaces the ordinary sprite drawing because the shader samples two textures. Nothing is drawn
// while the program, the strip or the mask is missing.
void CCControlSwitchSprite::draw() {
  CCGLProgram* program = getShaderProgram();
  if (program == nullptr || getTexture() == nullptr || m_maskTexture == nullptr) return;
  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  program->use();
  program->setBuiltinUniforms();

  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
  ccGLCacheBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  program->setBuiltinUniforms();

  // The sampler uniforms take texture unit numbers, not texture names: the strip is on unit 0 and
  // the mask on unit 1.
  ccGLCacheBindTexture2DN(0, getTexture()->getName());
  program->setUniformInt(GLint(m_textureLocation), 0);
  ccGLCacheBindTexture2DN(1, m_maskTexture->getName());
  program->setUniformInt(GLint(m_maskLocation), 1);

  // The quad's four vertices lie one after another in memory from tl on, so a single base pointer
  // and stride serve all three attributes and the triangle strip.
  const ccV3F_C4B_T2F_Quad& quad = getQuad();
  const GLsizei stride = sizeof(ccV3F_C4B_T2F);
  const char* base = reinterpret_cast<const char*>(&quad.tl);
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, vertices));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                        base + offsetof(ccV3F_C4B_T2F, texCoords));
  // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        base + offsetof(ccV3F_C4B_T2F, colors));
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Binding the mask left unit 1 active; later code that binds a texture without choosing a unit
  // expects unit 0.
  glActiveTexture(GL_TEXTURE0);
}

CCControlSwitch::CCControlSwitch() = default;

CCControlSwitch::~CCControlSwitch() = default;

CCControlSwitch* CCControlSwitch::create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite) {
  return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

// The result is autoreleased, so the caller must retain it or add it to a parent to keep it. A
// failed init releases the half-built control at once.
CCControlSwitch* CCControlSwitch::create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel) {
  if (maskSprite == nullptr || onSprite == nullptr || offSprite == nullptr || thumbSprite == nullptr) {
    ccSayOnceHere("CCControlSwitch: the mask, on, off and thumb sprites are required");
    return nullptr;
  }
  auto* control = new CCControlSwitch();
  if (!control->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
    control->release();
    return nullptr;
  }
  control->autorelease();
  return control;
}

bool CCControlSwitch::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel) {
  if (!CCControl::init()) return false;
  setTouchEnabled(true);
  // Matches the new sprite's slider, which starts at the on position, so no setOn call is needed
  // and no event is sent during init.
  m_on = true;

  auto* sprite = new CCControlSwitchSprite();
  if (!sprite->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
    sprite->release();
    return false;
  }
  // The reference from new passes to m_switchSprite, which is why only the failure branch releases
  // the sprite.
  m_switchSprite.adopt(sprite);
  const CCSize size = m_switchSprite->getContentSize();
  // Centring the sprite in a control of equal size makes both cover the same area, which the
  // half-width test in ccTouchEnded relies on.
  m_switchSprite->setPosition(CCPoint(size.width / 2, size.height / 2));
  addChild(m_switchSprite);

  ignoreAnchorPointForPosition(false);
  setAnchorPoint(CCPoint(0.5f, 0.5f));
  setContentSize(size);
  return true;
}

void CCControlSwitch::setOn(bool isOn) { setOn(isOn, false); }

// The event goes out on each call, even if isOn equals the current state, and also when code
// rather than a touch makes the call. m_on is stored first, so a listener that reads isOn sees the
// new state while the tween is still to run.
void CCControlSwitch::setOn(bool isOn, bool animated) {
  m_on = isOn;
  const float target = m_on ? m_switchSprite->getOnPosition() : m_switchSprite->getOffPosition();
  if (animated) {
    // Starting at the current position lets a released drag carry on from where the finger left
    // it, for example from -10 to 0.
    m_switchSprite->runAction(
        CCActionTween::create(kSettleSeconds, "sliderXPosition", m_switchSprite->getSliderXPosition(), target));
  } else {
    m_switchSprite->setSliderXPosition(target);
  }
  sendActionsForControlEvents(CCControlEventValueChanged);
}

// The null check allows a call before the switch sprite exists.
void CCControlSwitch::setEnabled(bool enabled) {
  m_bEnabled = enabled;
  if (m_switchSprite != nullptr) m_switchSprite->setOpacity(enabled ? 255 : 128);
}

// Returning false declines the touch, so the moved and ended calls for it don't arrive.
bool CCControlSwitch::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  (void)event;
  if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
  m_moved = false;
  const CCPoint location = getTouchLocation(touch);
  // Keeps the distance between finger and slider so that the thumb doesn't jump to the finger. A
  // touch at 40 with the slider at -36 stores 76; moving to 60 then gives 60 - 76 = -16.
  m_initialTouchXPosition = location.x - m_switchSprite->getSliderXPosition();
  m_switchSprite->getThumbSprite()->setColor(kPressedTint);
  m_switchSprite->needsLayout();
  return true;
}

void CCControlSwitch::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  (void)event;
  // There is no minimum distance: a single move event makes the touch a drag, and ccTouchEnded
  // then no longer toggles. m_on itself stays unchanged until the touch ends.
  m_moved = true;
  const CCPoint location = getTouchLocation(touch);
  m_switchSprite->setSliderXPosition(location.x - m_initialTouchXPosition);
}

void CCControlSwitch::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  (void)event;
  const CCPoint location = getTouchLocation(touch);
  m_switchSprite->getThumbSprite()->setColor(kNormalTint);
  if (m_moved) {
    // After a drag the finger's place decides, not the slider's. On a switch 64 wide, 31 settles
    // off and 32, the exact middle, settles on.
    setOn(!(location.x < m_switchSprite->getContentSize().width / 2), true);
  } else {
    setOn(!m_on, true);
  }
}

// Games rely on a cancelled tap toggling the switch like a lifted one.
void CCControlSwitch::ccTouchCancelled(CCTouch* touch, CCEvent* event) { ccTouchEnded(touch, event); }

}  // namespace cocos2d::extension
