// The pointer: labels and the action button under the view centre, taking objects into the
// inventory and using held items on active objects.
#include "engine/physics/Collider.h"
#include "engine/present/Animation.h"
#include "game/interaction/ActiveObject.h"
#include "tests/game/interaction/InteractionFixture.h"

namespace outpost::test {
namespace {

using Type = ItemTypes::InventoryItemType;
using Activation = ActiveObject::ActivationType;

// Places targets on the camera's axis and calls the action method directly in place of a button
// press. The ray is cast during a step, so a test must step after placing or moving a target and
// before press().
class PointerTest : public InteractionFixture {
 protected:
  // A box on the pointer's layer at `z` straight ahead of the camera.
  GameObject* target(const std::string& name, const std::string& tag, float z) {
    GameObject* o = w->createObject(name);
    o->setTag(tag);
    // The pointer's ray looks at this layer; a target left on another one would not be found.
    o->setLayer(8);
    o->transform().setPosition({0, 1.5f, z});
    o->addComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    return o;
  }
  GameObject* activeObject(const std::string& name, float z, Type needs, Activation a) {
    GameObject* o = target(name, "ActiveObject", z);
    // Creation order fixes the child indices used by the tests: 0 is the label for a missing item
    // and 1 is the name label. Both begin hidden, so a visible one was switched on by the pointer
    // or the object.
    w->createObject("NeedLabel", o)->setActive(false);
    w->createObject("NameLabel", o)->setActive(false);
    auto* ao = o->addComponent<ActiveObject>();
    ao->itemForActivation = needs;
    ao->activationType = a;
    return o;
  }
  GameObject* takeable(const std::string& name, float z, Type t) {
    GameObject* o = target(name, "TakeObject", z);
    o->addComponent<ItemTypes>()->itemType = t;
    return o;
  }
  GameObject* button() const { return pointer->actionBtn.get(); }
  void press() { pointer->TakeOrActiveObject(); }
};

TEST_F(PointerTest, LabelsAndButtonGoOnlyWhenTheRayHitsNothing) {
  GameObject* chest = activeObject("Chest", 2, Type::keyCasket, Activation::none);
  w->step(kDt);
  EXPECT_TRUE(chest->children()[1]->activeSelf());
  EXPECT_FALSE(chest->children()[0]->activeSelf());
  EXPECT_TRUE(button()->activeSelf());
  EXPECT_TRUE(pointer->mayActiveObject);

  // Another object on the layer, not active: everything stays as it was.
  chest->transform().setPosition({0, 1.5f, 30});
  // At z = 4 the key lies between activeDistance 3 and distance 6, while the chest at 30 is past
  // both. The ray thus hits the key alone.
  GameObject* key = takeable("Key", 4, Type::keyRoom);
  w->step(kDt);
  EXPECT_EQ(pointer->hitObject.get(), key);
  EXPECT_TRUE(button()->activeSelf());
  EXPECT_TRUE(chest->children()[1]->activeSelf());
  // The takeable one is taken from beyond activeDistance, within distance.
  press();
  EXPECT_FALSE(key->activeSelf());
  EXPECT_TRUE(inv->IsContainItem(Type::keyRoom));
  press();  // a second press before the next ray: taken once only
  EXPECT_EQ(inv->inventoryItems.size(), 1u);
  // The key is inactive now and the chest is out of range, so this is the first ray that hits
  // nothing, and it clears the label and button that the earlier hit had left on.
  w->step(kDt);
  EXPECT_EQ(pointer->hitObject.get(), nullptr);
  EXPECT_FALSE(button()->activeSelf());
  EXPECT_FALSE(chest->children()[1]->activeSelf());
}

TEST_F(PointerTest, UsingAnActiveObject) {
  struct Case {
    const char* name;
    Activation activation;
    int keysHeld;
    float z;
    int keysLeft;
    bool needLabel;
  };
  // Each row gives the name, the activation, the keys held before, the distance, the keys left
  // after and whether the missing-item label shows. The first row also proves that one use takes a
  // single key of the same type.
  const Case cases[] = {
      {"Chest", Activation::PlayAnimation, 2, 2, 1, false},  // one of two keys used up
      {"Chest", Activation::HideObject, 1, 2, 0, false},
      {"Chest", Activation::DestroyObject, 1, 2, 0, false},
      {"Chest", Activation::OpenDoor, 1, 2, 0, false},  // consumed, nothing else
      {"Chest", Activation::PlayAnimation, 0, 2, 0, true},
      {"key_class_room", Activation::PlayAnimation, 0, 2, 0, false},  // no item: silent
      {"Chest", Activation::PlayAnimation, 1, 4, 1, false},           // beyond activeDistance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + enumName(c.activation) + " keys " + std::to_string(c.keysHeld) +
                 " at " + std::to_string(c.z));
    reset();
    for (int i = 0; i < c.keysHeld; ++i) ASSERT_TRUE(inv->AddInventoryItem(Type::keyCasket, Type::none, Type::none));
    GameObject* chest = activeObject(c.name, c.z, Type::keyCasket, c.activation);
    auto* anim = chest->addComponent<Animation>();
    // The clip lasts 1 s, far longer than the single frame between the press and the checks, so a
    // started animation is still playing when it is examined.
    anim->clips["open"].length = 1;
    anim->clip = "open";
    Ref<GameObject> ref(chest);
    // This frame aims the ray at the chest; without it the press would have no object to act on.
    // The frame after the press lets a requested destruction take place.
    w->step(kDt);
    press();
    w->step(kDt);
    // Use is read from the keys: 2 held and 1 left means used, 1 held and 1 left, as in the row
    // beyond reach, means not used.
    const bool used = c.keysHeld > c.keysLeft;
    EXPECT_EQ(static_cast<int>(inv->inventoryItems.size()), c.keysLeft);
    // The reference is tested before isPlaying because the animation belongs to the chest and goes
    // with it in the DestroyObject row; the short circuit keeps the dead component from being
    // called.
    EXPECT_EQ(anim && ref && anim->isPlaying(), used && c.activation == Activation::PlayAnimation);
    EXPECT_EQ(!ref, used && c.activation == Activation::DestroyObject);
    if (ref) {
      EXPECT_EQ(!chest->activeSelf(), used && c.activation == Activation::HideObject);
      EXPECT_EQ(chest->children()[0]->activeSelf(), c.needLabel);
    }
    EXPECT_EQ(logged("Net predmeta"), c.needLabel);
  }
}

TEST_F(PointerTest, NeededItemLabelStaysUntilTheRayHitsNothing) {
  GameObject* chest = activeObject("Chest", 2, Type::keyCasket, Activation::none);
  w->step(kDt);
  press();
  // The ray keeps hitting the chest in these frames, so the label must not vanish on its own after
  // the press.
  for (int i = 0; i < 3; ++i) w->step(kDt);
  EXPECT_TRUE(chest->children()[0]->activeSelf());
  EXPECT_TRUE(chest->children()[1]->activeSelf());
  chest->setActive(false);
  w->step(kDt);
  // No frame runs after this, so no new ray can light the labels again. The checks read what the
  // one miss left behind.
  chest->setActive(true);
  EXPECT_FALSE(chest->children()[0]->activeSelf());
  EXPECT_FALSE(chest->children()[1]->activeSelf());
}

TEST_F(PointerTest, AnItemTheInventoryRefusesStaysInTheWorld) {
  // Fills each slot first, so the book is refused for lack of room and not because of its type.
  for (size_t i = 0; i < inv->iconPositions.size(); ++i) ASSERT_TRUE(inv->AddInventoryItem(Type::chalk, Type::none, Type::none));
  GameObject* book = takeable("Book", 2, Type::book);
  w->step(kDt);
  press();
  EXPECT_TRUE(book->activeSelf());
  EXPECT_FALSE(inv->IsContainItem(Type::book));
  EXPECT_TRUE(logged("pitausya"));
}

}  // namespace
}  // namespace outpost::test
