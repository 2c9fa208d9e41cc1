/*
 * Turns an object's own pose into a global one and keeps its ties to parent and armature in step.
 * update() combines origin, offset and tween, then applies the parent's matrix, which must already
 * hold this tick's values. The outcome lands in global and globalMatrix, where the object's
 * children read it. dispose() leaves the parent and resets the pose; the destructor also breaks
 * the links and leaves the armature's list.
 */
#include "extensions/dragonbones/core/DBObject.h"

#include <cmath>

#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"

namespace dragonBones {

DBObject::DBObject() { tween.scaleX = tween.scaleY = 0.0f; }

DBObject::~DBObject() {
  links.breakAll();
  leaveParent();
  if (listedIn != nullptr) listedIn->removeDBObject(this);
  if (Object::destroyListener != nullptr) Object::destroyListener(this);
}

void DBObject::setVisible(bool value) { visible = value; }

void DBObject::setArmature(Armature* value) {
  if (armature != nullptr) armature->removeDBObject(this);
  armature = value;
  if (armature != nullptr) armature->addDBObject(this);
}

void DBObject::leaveParent() {
  if (parent == nullptr) return;
  parent->forgetChild(this);
  parent = nullptr;
}

void DBObject::dispose() {
  leaveParent();
  resetFields();
}

void DBObject::resetFields() {
  userPointer = nullptr;
  parent = nullptr;
  armature = nullptr;
  fixedRotation = false;
  scaleLevel = 0;
  colorTinted = false;
  global = DBTransform();
  origin = DBTransform();
  offset = DBTransform();
  tween = DBTransform();
  globalMatrix = AffineMatrix();
  globalMatrix.a = globalMatrix.d = 0.0f;
}

void DBObject::update() {
  // Tween scale is added and offset scale multiplies: origin 1, tween 0.5 and offset 2 give 3.
  global.scaleX = (origin.scaleX + tween.scaleX) * offset.scaleX;
  global.scaleY = (origin.scaleY + tween.scaleY) * offset.scaleY;
  const float x = origin.x + offset.x + tween.x;
  const float y = origin.y + offset.y + tween.y;
  const float skewX = origin.skewX + offset.skewX + tween.skewX;
  const float skewY = origin.skewY + offset.skewY + tween.skewY;

  if (parent == nullptr) {
    global.x = globalMatrix.tx = x;
    global.y = globalMatrix.ty = y;
    global.skewX = skewX;
    global.skewY = skewY;
  } else {
    const AffineMatrix& p = parent->globalMatrix;
    global.x = globalMatrix.tx = p.a * x + p.c * y + p.tx;
    global.y = globalMatrix.ty = p.b * x + p.d * y + p.ty;
    global.skewX = fixedRotation ? skewX : skewX + parent->global.skewX;
    global.skewY = fixedRotation ? skewY : skewY + parent->global.skewY;
    // A parent scaleMode of 0 passes scale on to level 0; a slot's level 1 needs 1 or more. The
    // position above has gone through the parent's scaled matrix either way.
    if (parent->scaleMode >= scaleLevel) {
      global.scaleX *= parent->global.scaleX;
      global.scaleY *= parent->global.scaleY;
    }
  }
  // skewY turns the x axis and skewX the y axis: both at 90 degrees with scale 1 give a 0, b 1, c
  // -1, d 0.
  globalMatrix.a = global.scaleX * std::cos(global.skewY);
  globalMatrix.b = global.scaleX * std::sin(global.skewY);
  globalMatrix.c = -global.scaleY * std::sin(global.skewX);
  globalMatrix.d = global.scaleY * std::cos(global.skewX);
}

}  // namespace dragonBones
