#pragma once

#include <string>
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
  bool isOnStage() const { return onStage; }
  bool isHidden() const { return hidden; }
  int getDisplayIndex() const { return displayIndex; }
  const std::vector<Object*>& getDisplayList() const { return displayList; }

  std::vector<DisplayData*> displayDataList;
  float originZOrder = 0.0f;
  float tweenZOrder = 0.0f;

 private:
  IDisplayBridge* bridge;
  bool onStage = false;
  bool hidden = false;
  float offsetZOrder = 0.0f;
  int displayIndex = -1;
  std::string blendMode = "normal";
  std::vector<Object*> displayList;
};

}  // namespace dragonBones
