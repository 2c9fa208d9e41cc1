/*
 * Checks bones, slots, the armature that lists them and the event classes with no engine behind
 * them. The tree tests build a Rig, change fields of its bones or slots, run Rig::update() where
 * global transforms are wanted, and compare those or the BridgeLog. The log belongs to the test
 * and is filled by the slot's RecordingBridge, so it shows what the slot asked of its display. The
 * lifetime tests skip Rig and delete armature, bone and slot by hand, as the order of deletion is
 * what they are about.
 */
#include "DragonBonesTestSupport.h"

namespace dragonBones::testing {
namespace {

// A root armature with bones added under given parents.
struct Rig {
  Armature armature{new NamedDisplay("container")};

  // The name is set before addBone because parents are looked up by name; a parent therefore has
  // to be added before its children.
  Bone* bone(const std::string& name, const std::string& parent = "") {
    auto* b = new Bone();
    b->name = name;
    armature.addBone(b, parent);
    return b;
  }
  // Displays are named after the slot and their index, so slot "s" with 3 displays holds s0, s1
  // and s2.
  Slot* slot(const std::string& name, Bone* parent, BridgeLog* log, int displays) {
    auto* s = new Slot(new RecordingBridge(log));
    s->name = name;
    std::vector<Object*> list;
    for (int i = 0; i < displays; ++i) list.push_back(new NamedDisplay(name + std::to_string(i)));
    s->setDisplayList(list);
    parent->addChild(s);
    return s;
  }
  // Goes through both lists from the back: the bone list has the deepest bones first, so a parent
  // gets its new global transform before a child reads it, and slots come last because they take
  // theirs from a bone. Testing i before lowering it keeps the unsigned index from wrapping on an
  // empty list.
  void update() {
    const auto& bones = armature.getBoneList();
    for (size_t i = bones.size(); i-- > 0;) bones[i]->update();
    const auto& slots = armature.getSlotList();
    for (size_t i = slots.size(); i-- > 0;) slots[i]->update();
  }
};

TEST(BoneScale, SlotsInheritTheirBoneScaleAndBonesOnlyWithScaleModeTwo) {
  for (int parentMode : {1, 2}) {
    Rig rig;
    Bone* parent = rig.bone("parent");
    Bone* child = rig.bone("child", "parent");
    BridgeLog log;
    Slot* slot = rig.slot("s", parent, &log, 1);
    slot->changeDisplay(0);
    parent->origin.scaleX = parent->origin.scaleY = 2.0f;
    parent->scaleMode = parentMode;
    rig.update();
    EXPECT_FLOAT_EQ(slot->global.scaleX, 2.0f) << parentMode;
    EXPECT_FLOAT_EQ(child->global.scaleX, parentMode >= 2 ? 2.0f : 1.0f) << parentMode;
    EXPECT_FLOAT_EQ(log.transform.scaleY, 2.0f);
  }
}

TEST(BoneTransform, ZeroTweenScaleLeavesOriginTimesOffset) {
  Rig rig;
  Bone* bone = rig.bone("b");
  // Scales multiply, 3 * 0.5 = 1.5, while positions add, 4 + 1 = 5.
  bone->origin.scaleX = 3.0f;
  bone->offset.scaleX = 0.5f;
  bone->origin.x = 4.0f;
  bone->tween.x = 1.0f;
  rig.update();
  EXPECT_FLOAT_EQ(bone->global.scaleX, 1.5f);
  EXPECT_FLOAT_EQ(bone->global.x, 5.0f);
}

TEST(BoneTree, AddingAnAncestorOrMissingChildThrows) {
  Rig rig;
  Bone* root = rig.bone("root");
  Bone* arm = rig.bone("arm", "root");
  Bone* hand = rig.bone("hand", "arm");
  const std::string loop =
      "An Bone cannot be added as a child to itself or one of its children (or children's children, etc.)";
  // hand sits two levels under root, so taking root as its child would close the ring root, arm,
  // hand, root.
  EXPECT_EQ(thrownText([&] { hand->addChild(root); }), loop);
  EXPECT_EQ(thrownText([&] { arm->addChild(arm); }), loop);
  EXPECT_EQ(thrownText([&] { arm->addChild(nullptr); }), "child is null");
  EXPECT_EQ(thrownText([&] { hand->removeChild(root); }), "child not found");
  EXPECT_EQ(thrownText([&] { rig.armature.addChild(nullptr, ""); }), "object is null");
  Bone loose;
  EXPECT_EQ(thrownText([&] { rig.armature.addChild(&loose, "nobody"); }), "parentName bone not found");
  EXPECT_TRUE(root->contains(hand));
  EXPECT_FALSE(hand->contains(root));
}

// A slot made without a display bridge (scripts can) leaves its bone like any
// other when the bone goes, and does not reach back to it when it goes itself.
TEST(BoneTree, ASlotWithoutABridgeForgetsItsBoneWhenTheBoneGoes) {
  auto* slot = new Slot(nullptr);
  auto* bone = new Bone();
  bone->addChild(slot);
  delete bone;
  EXPECT_EQ(slot->getParent(), nullptr);
  delete slot;

  bone = new Bone();
  slot = new Slot(nullptr);
  bone->addChild(slot);
  // Now the other order: the slot has to take itself out of the bone's children, or the bone's own
  // destructor would meet a dangling pointer.
  delete slot;
  EXPECT_TRUE(bone->getChildren().empty());
  delete bone;
}

// Objects a script lists in an armature it already disposed are let go when
// the armature goes, so none points at it afterwards.
TEST(BoneTree, ObjectsListedAfterDisposalForgetTheArmatureWhenItGoes) {
  auto* armature = new Armature(new NamedDisplay("container"));
  armature->dispose();
  auto* bone = new Bone();
  auto* slot = new Slot(nullptr);
  bone->setArmature(armature);
  armature->addDBObject(slot);
  EXPECT_TRUE(bone->isListed());
  // The two got onto the list in different ways, setArmature and addDBObject, and both have to be
  // released. Neither is deleted with the armature, so the test deletes them below.
  delete armature;
  EXPECT_FALSE(bone->isListed());
  EXPECT_FALSE(slot->isListed());
  EXPECT_EQ(bone->getArmature(), nullptr);
  delete bone;
  delete slot;
}

TEST(BoneTree, SortBoneListPutsTheDeepestFirst) {
  Rig rig;
  Bone* root = rig.bone("root");
  Bone* child = rig.bone("child", "root");
  Bone* grandchild = rig.bone("grandchild", "child");
  EXPECT_EQ(rig.armature.getBoneList(), (std::vector<Bone*>{grandchild, child, root}));
  // An empty parent name makes it a root again.
  rig.armature.addChild(grandchild, "");
  EXPECT_EQ(grandchild->getParent(), nullptr);
  EXPECT_EQ(rig.armature.getBone("grandchild"), grandchild);
}

TEST(SlotDisplay, AnIndexPastTheEndSelectsTheLastDisplay) {
  Rig rig;
  BridgeLog log;
  Slot* slot = rig.slot("s", rig.bone("b"), &log, 3);
  auto* data0 = new DisplayData();
  auto* data1 = new DisplayData();
  data1->transform.x = 42.0f;
  slot->displayDataList = {data0, data1};
  slot->changeDisplay(1);
  EXPECT_FLOAT_EQ(slot->origin.x, 42.0f);
  // Index 5 is cut to the last valid one, 3 - 1 = 2.
  slot->changeDisplay(5);
  EXPECT_EQ(slot->getDisplayIndex(), 2);
  EXPECT_EQ(static_cast<NamedDisplay*>(slot->getDisplay())->name, "s2");
  // No data for index 2: the rest transform stays.
  EXPECT_FLOAT_EQ(slot->origin.x, 42.0f);
  // The list holds plain pointers, so it is emptied before the data they point at is deleted.
  slot->displayDataList.clear();
  delete data0;
  delete data1;
}

TEST(SlotDisplay, HidingTwiceRemovesOnceAndShowingAgainDoesNotResetTheDisplay) {
  Rig rig;
  BridgeLog log;
  Slot* slot = rig.slot("s", rig.bone("b"), &log, 2);
  slot->changeDisplay(1);
  const int setCalls = log.setDisplayCalls;
  slot->changeDisplay(-1);
  slot->changeDisplay(-1);
  EXPECT_EQ(log.removeDisplayCalls, 1);
  EXPECT_FALSE(slot->isOnStage());
  const int addCalls = log.addDisplayCalls;
  // Index 1 was the one shown before hiding, so its display only has to be added to the stage
  // again, not handed to the bridge anew.
  slot->changeDisplay(1);
  EXPECT_EQ(log.addDisplayCalls, addCalls + 1);
  EXPECT_EQ(log.setDisplayCalls, setCalls);
  EXPECT_TRUE(slot->isOnStage());
}

TEST(SlotDisplay, AnEmptyDisplayListHidesTheSlot) {
  Rig rig;
  BridgeLog log;
  Slot* slot = rig.slot("s", rig.bone("b"), &log, 0);
  slot->changeDisplay(0);
  EXPECT_TRUE(slot->isHidden());
  EXPECT_FALSE(slot->isOnStage());
  EXPECT_EQ(slot->getDisplay(), nullptr);
  rig.update();
}

TEST(SlotZOrder, SettingTheCurrentSumDoesNotDirtyTheArmature) {
  Rig rig;
  BridgeLog log;
  Slot* slot = rig.slot("s", rig.bone("b"), &log, 1);
  slot->originZOrder = 2.0f;
  // Settles the order and leaves slotsZOrderDirty false, so the next lines show which setZOrder
  // call raises it.
  rig.armature.updateSlotsZOrder();
  slot->setZOrder(2.0f);
  EXPECT_FALSE(rig.armature.slotsZOrderDirty);
  slot->setZOrder(5.0f);
  EXPECT_TRUE(rig.armature.slotsZOrderDirty);
  EXPECT_FLOAT_EQ(slot->getZOrder(), 5.0f);
}

TEST(BoneColor, AnUntintedBoneSendsNoNeutralColour) {
  Rig rig;
  BridgeLog log;
  Bone* bone = rig.bone("b");
  rig.slot("s", bone, &log, 1);
  bone->updateColor(0, 0, 0, 0, 1, 1, 1, 1, false);
  EXPECT_EQ(log.colorCalls, 0);
  bone->updateColor(0, 0, 0, 0, 0.5f, 1, 1, 1, true);
  // The tint of the call before has to be undone, so this neutral colour is sent, making 2 calls;
  // the same call once more has nothing to undo and sends none.
  bone->updateColor(0, 0, 0, 0, 1, 1, 1, 1, false);
  EXPECT_EQ(log.colorCalls, 2);
  bone->updateColor(0, 0, 0, 0, 1, 1, 1, 1, false);
  EXPECT_EQ(log.colorCalls, 2);
}

TEST(ArmatureLookup, RemovingByEmptyNameDoesNothingAndUnknownObjectsThrow) {
  Rig rig;
  BridgeLog log;
  Slot* slot = rig.slot("s", rig.bone("b"), &log, 1);
  rig.armature.removeSlotByName("");
  EXPECT_EQ(rig.armature.getSlot("s"), slot);
  EXPECT_EQ(thrownText([&] { rig.armature.removeSlot(nullptr); }), "slot is null");
  EXPECT_EQ(thrownText([&] { rig.armature.removeBone(nullptr); }), "bone is null");
  Bone stranger;
  EXPECT_EQ(thrownText([&] { rig.armature.removeBone(&stranger); }), "bone not found");
  rig.armature.removeSlotByName("s");
  EXPECT_EQ(rig.armature.getSlot("s"), nullptr);
  delete slot;
}

TEST(SoundEventHub, ASecondInstanceThrows) {
  SoundEventHub::getInstance();
  EXPECT_EQ(thrownText([] { SoundEventHub another; }), "Singleton already constructed!");
}

TEST(EventDispatcher, DispatchReleasesTheEventEvenWithoutListeners) {
  EventDispatcher dispatcher;
  auto* event = new AnimationEvent(AnimationEvent::START);
  // A new event counts 1 and this makes it 2; dispatch gives up one, so the event is still there
  // to be asked and reads 1.
  event->retain();
  dispatcher.dispatch(event);
  EXPECT_EQ(event->retainCount(), 1u);
  int calls = 0;
  dispatcher.addListener(
      AnimationEvent::MOVEMENT_CHANGE, [&](Event*) { ++calls; }, "k");
  // A listener for MOVEMENT_CHANGE also hears FADE_IN, both in this query and in the dispatch
  // below.
  EXPECT_TRUE(dispatcher.hasListener(AnimationEvent::FADE_IN));
  dispatcher.dispatch(new AnimationEvent(AnimationEvent::FADE_IN));
  EXPECT_EQ(calls, 1);
  dispatcher.addListener("x", EventDispatcher::Listener(), "empty");
  EXPECT_THROW(dispatcher.dispatch(new Event("x")), std::bad_function_call);
  event->release();
}

}  // namespace
}  // namespace dragonBones::testing
