#pragma once

#include <string>

#include "extensions/dragonbones/core/DBGeometry.h"

namespace dragonBones {

class Armature;
class Bone;

// Common part of bones and slots: the transform chain origin + offset + tween
// composed with the parent into global.
class DBObject {
 public:
  DBObject();
  virtual ~DBObject();
  DBObject(const DBObject&) = delete;
  DBObject& operator=(const DBObject&) = delete;

  virtual void setVisible(bool value);
  virtual bool getVisible() const { return visible; }
  virtual Armature* getArmature() const { return armature; }
  virtual void setArmature(Armature* value);
  virtual void dispose();
  // Parents must be updated first in the same tick.
  virtual void update();

  Bone* getParent() const { return parent; }
  // Whether an armature's bone or slot list holds the object: that armature
  // deletes it when it goes.
  bool isListed() const { return listedIn != nullptr; }
  LinkTargets& linkTargets() { return links; }
  const AffineMatrix& getGlobalMatrix() const { return globalMatrix; }

  std::string name;
  void* userPointer = nullptr;
  bool fixedRotation = false;
  DBTransform global;
  DBTransform origin;
  DBTransform offset;
  // Written by the animation every tick; the zero scale adds nothing.
  DBTransform tween;
  int scaleLevel = 0;
  bool colorTinted = false;

 protected:
  friend class Armature;
  friend class Bone;
  // Takes the object out of its parent's children: a script may dispose of a
  // child, and then let it be collected, while the parent lives on.
  void leaveParent();
  // The fields dispose resets, without leaving the parent.
  void resetFields();

  bool visible = true;
  Bone* parent = nullptr;
  AffineMatrix globalMatrix;
  // A script may point any object at an armature that does not list it, and
  // let the armature go first.
  Link<Armature> armature;

 private:
  // The armature whose bone or slot list holds the object: the list holds an
  // object once, and an object that dies leaves it.
  Armature* listedIn = nullptr;
  LinkTargets links;
};

}  // namespace dragonBones
