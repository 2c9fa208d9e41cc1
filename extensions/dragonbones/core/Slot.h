#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "extensions/dragonbones/core/DBObject.h"

namespace dragonBones {

class IDisplayBridge;
struct DisplayData;

// Shows one display of its list through its bridge. Owns the bridge and the
// displays; not the display data.
class Slot : public DBObject {
 public:
  explicit Slot(IDisplayBridge* bridge);
  ~Slot() override;

  float getZOrder() const { return originZOrder + tweenZOrder + offsetZOrder; }
  void setZOrder(float value);
  std::string getBlendMode() const { return blendMode; }
  void setBlendMode(const std::string& value);

  // The selected display; a child armature answers its container.
  Object* getDisplay() const;
  Armature* getChildArmature() const;
  // Both take over the object, unless another owner deletes it already or the
  // slot lists it at another index; the one replaced is deleted.
  void setDisplayValue(Object* display);
  void setChildArmature(Armature* childArmature);
  void setDisplayList(const std::vector<Object*>& list);
  // Hands the object to the bridge without entering it in the display list.
  void setDisplay(Object* display);
  // -1 hides; an index past the end selects the last display.
  void changeDisplay(int index);
  void updateChildArmatureAnimation();
  void updateVisible(bool value);

  void setVisible(bool value) override;
  void setArmature(Armature* value) override;
  void dispose() override;
  void update() override;

  IDisplayBridge* getBridge() const { return bridge; }
  // The skeleton data its display records belong to, kept alive with the
  // slot: a script may move the slot to another armature and let the one
  // built with it go.
  void holdData(std::shared_ptr<const void> data) { heldData = std::move(data); }
  bool isOnStage() const { return onStage; }
  bool isHidden() const { return hidden; }
  int getDisplayIndex() const { return displayIndex; }
  const std::vector<Object*>& getDisplayList() const { return displayList; }

  std::vector<DisplayData*> displayDataList;
  float originZOrder = 0.0f;
  float tweenZOrder = 0.0f;

 private:
  // Whether the slot may own display from now on (and delete it): not one it
  // lists at another index, nor one another owner deletes; logs a refusal.
  bool mayTake(Object* display);

  IDisplayBridge* bridge;
  bool onStage = false;
  bool hidden = false;
  float offsetZOrder = 0.0f;
  int displayIndex = -1;
  std::string blendMode = "normal";
  std::vector<Object*> displayList;
  std::shared_ptr<const void> heldData;
};

}  // namespace dragonBones
