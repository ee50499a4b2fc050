// Loading scenes: includes, templates and their overrides, references, the scene list,
// loads requested during a frame, reload, and resource templates.
#include "tests/engine/scene/SceneFixture.h"
#include "tests/support/TestWorld.h"

namespace outpost::scenetest {
namespace {

// Records what the systems are told, and whether any object was awake by then.
class SceneWatcher : public WorldSystem {
 public:
  explicit SceneWatcher(World& w) : world_(w) {}
  void sceneBuilt(const Json& s) override {
    settings = s;
    awakeAtBuilt = 0;
    for (auto* h : world_.findObjectsOfType<Holder>(true)) awakeAtBuilt += h->awakes;
    objectsAtBuilt = world_.allObjects().size();
  }
  void sceneUnloading() override { ++unloads; }
  World& world_;
  Json settings;
  int awakeAtBuilt = -1, unloads = 0;
  size_t objectsAtBuilt = 0;
};

TEST_F(SceneTest, FileWithNestedIncludesBuildsObjectsTemplatesAndSettings) {
  auto* watcher = world->addSystem(std::make_unique<SceneWatcher>(*world), {});
  SceneResult r = loader->load("first");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.scene, "first");
  EXPECT_EQ(world->sceneIndex(), 0);

  // Included objects come first, then the file's own.
  std::vector<std::string> roots;
  for (auto* o : world->roots()) roots.push_back(o->name());
  EXPECT_EQ(roots, (std::vector<std::string>{"Sun", "Player", "Crate_1", "Store"}));
  EXPECT_FLOAT_EQ(comp<Marker>("/Sun").value, 2);
  // Templates of includes of includes are prototypes: kept, never found, never awake.
  ASSERT_NE(world->prototype("Plank"), nullptr);
  EXPECT_EQ(world->find("Plank"), nullptr);
  EXPECT_EQ(world->find("Crate"), nullptr);
  EXPECT_EQ(world->findWithTag("Loot"), at("/Crate_1"));

  // The including file's block keys override the included ones, key by key.
  EXPECT_EQ(watcher->settings["navigation"], (Json{{"agentRadius", 0.4}, {"cellSize", 0.2}, {"climb", 0.5}}));
  EXPECT_EQ(watcher->settings["physics"]["gravity"], Json::array({0, -5, 0}));
  EXPECT_EQ(watcher->settings["physics"]["queriesHitTriggers"], false);
  // Systems see every object before the first Awake.
  EXPECT_EQ(watcher->awakeAtBuilt, 0);
  EXPECT_EQ(watcher->objectsAtBuilt, 5u);

  GameObject* player = at("/Player");
  EXPECT_EQ(player->tag(), "Player");
  EXPECT_EQ(player->layer(), 8);
  EXPECT_NEAR(player->transform().eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(player->transform().position(), (Vec3{0, 1, 0}));
  EXPECT_TRUE(at("/Store")->isStatic());
  Holder& h = comp<Holder>("/Player");
  EXPECT_EQ(h.count, 3);
  // Inactive objects are reachable by path and stay asleep.
  EXPECT_EQ(h.target.get(), at("/Store/Shelf"));
  EXPECT_FALSE(at("/Store/Shelf")->activeInHierarchy());
  EXPECT_EQ(h.peer.get(), &comp<Holder>("/Store"));
  EXPECT_EQ(h.anchor.get(), &at("/Store/Shelf")->transform());
  // References were in place before Awake, forward ones included.
  EXPECT_TRUE(h.targetSetAtAwake);
  EXPECT_EQ(h.awakes, 1);
}

TEST_F(SceneTest, TemplatesMergeComponentsByTypeAndChildrenByName) {
  ASSERT_TRUE(loadJson(R"({
    "templates": {
      "Base": {"tag": "Enemy", "layer": 3, "components": [{"type": "Holder", "count": 1, "speed": 2},
                                                          {"type": "Marker", "value": 5}],
               "children": [{"name": "Arm", "components": [{"type": "Marker", "value": 1}]}, {"name": "Leg"}]},
      "Big": {"template": "Base", "scale": [2, 2, 2], "components": [{"type": "Holder", "speed": 4}],
              "children": [{"name": "Arm", "position": [1, 0, 0]}]}
    },
    "objects": [
      {"template": "Big", "name": "Boss", "layer": 4,
       "components": [{"type": "Holder", "count": 10}, {"type": "Holder", "count": 20}, {"type": "Marker", "enabled": false}],
       "children": [{"name": "Arm", "components": [{"type": "Holder", "label": "arm"}]}, {"name": "Arm"}]},
      {"template": "Base", "position": [0, 0, 9]}
    ]})")
                  .ok);

  GameObject* boss = at("/Boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->tag(), "Enemy");
  EXPECT_EQ(boss->layer(), 4);
  EXPECT_EQ(boss->transform().localScale(), (Vec3{2, 2, 2}));
  auto holders = boss->getComponents<Holder>();
  ASSERT_EQ(holders.size(), 2u);
  EXPECT_EQ(holders[0]->count, 10);  // overridden field by field through two templates
  EXPECT_FLOAT_EQ(holders[0]->speed, 4);
  EXPECT_EQ(holders[1]->count, 20);  // a second of that type is added
  EXPECT_FLOAT_EQ(holders[1]->speed, 0);
  auto* marker = boss->getComponent<Marker>();
  EXPECT_FLOAT_EQ(marker->value, 5);
  EXPECT_FALSE(marker->enabled());

  // Children: Arm merged (template components kept, position from Big, Holder added), Leg
  // inherited, the second Arm added.
  std::vector<std::string> kids;
  for (auto* c : boss->children()) kids.push_back(c->name());
  EXPECT_EQ(kids, (std::vector<std::string>{"Arm", "Leg", "Arm"}));
  GameObject* arm = boss->children()[0];
  EXPECT_FLOAT_EQ(arm->getComponent<Marker>()->value, 1);
  EXPECT_EQ(arm->transform().localPosition(), (Vec3{1, 0, 0}));
  EXPECT_EQ(arm->getComponent<Holder>()->label, "arm");
  EXPECT_EQ(boss->children()[2]->getComponent<Marker>(), nullptr);

  // A templated object without a name takes the template's; the template is not altered.
  GameObject* plain = at("/Base");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->getComponent<Holder>()->count, 1);
  EXPECT_EQ(plain->children()[0]->transform().localPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(world->prototype("Big")->getComponent<Holder>()->count, 1);
}

TEST_F(SceneTest, TemplateReferencesHoldPrototypesAndRelativeReferencesStayInsideEachCopy) {
  ASSERT_TRUE(loadJson(R"({
    "templates": {
      "Turret": {"components": [{"type": "Holder", "target": "./Barrel", "peer": "./Barrel", "list": [".", "./Barrel/Tip", "/Spawner"]}],
                 "children": [{"name": "Barrel", "components": [{"type": "Holder", "target": ".."}],
                               "children": [{"name": "Tip"}]}]},
      "Shell": {"components": [{"type": "Marker", "other": "$Turret"}]}
    },
    "objects": [
      {"name": "Spawner", "components": [{"type": "Holder", "target": "$Turret"}, {"type": "Marker", "other": "$Shell"}]},
      {"template": "Turret", "name": "T1"},
      {"template": "Turret", "name": "T2"}
    ]})")
                  .ok);

  Holder& spawner = comp<Holder>("/Spawner");
  GameObject* proto = spawner.target.get();
  ASSERT_NE(proto, nullptr);
  EXPECT_TRUE(proto->isPrototype());
  EXPECT_EQ(proto, world->prototype("Turret"));
  EXPECT_EQ(referenceToJson(proto), "$Turret");
  // Prototypes refer to one another.
  EXPECT_EQ(world->prototype("Shell")->getComponent<Marker>()->other.get(), proto);

  auto expectOwn = [&](GameObject* root) {
    ASSERT_NE(root, nullptr);
    GameObject* barrel = root->children().at(0);
    Holder* h = root->getComponent<Holder>();
    EXPECT_EQ(h->target.get(), barrel);
    EXPECT_EQ(h->peer.get(), barrel->getComponent<Holder>());
    ASSERT_EQ(h->list.size(), 3u);
    EXPECT_EQ(h->list[0].get(), root);
    EXPECT_EQ(h->list[1].get(), barrel->children().at(0));
    EXPECT_EQ(h->list[2].get(), at("/Spawner"));  // outside the copy: kept
    EXPECT_EQ(barrel->getComponent<Holder>()->target.get(), root);
  };
  expectOwn(at("/T1"));
  expectOwn(at("/T2"));

  world->step(1.0f / 60);
  GameObject* c1 = world->instantiate(*proto);
  GameObject* c2 = world->instantiate(*proto, Vec3{5, 0, 0}, Quat{});
  expectOwn(c1);
  expectOwn(c2);
  EXPECT_TRUE(c1->activeInHierarchy());
  EXPECT_EQ(c1->getComponent<Holder>()->awakes, 1);
  EXPECT_EQ(proto->getComponent<Holder>()->awakes, 0);
}

TEST_F(SceneTest, ScenesLoadByIndexNameOrPath) {
  struct Case {
    std::string request, scene;
    int index;
    const char* object;
  };
  for (const Case& c : {Case{"1", "second", 1, "/Door"}, Case{"first", "first", 0, "/Player"},
                        Case{"sub/second.json", "second", -1, "/Door"}, Case{"sub/second", "second", -1, "/Door"},
                        Case{fixtures() + "/first.json", "first", -1, "/Player"}}) {
    SceneResult r = loader->load(c.request);
    ASSERT_TRUE(r.ok) << c.request << ": " << r.error;
    EXPECT_EQ(r.scene, c.scene) << c.request;
    EXPECT_EQ(world->sceneName(), c.scene) << c.request;
    EXPECT_EQ(world->sceneIndex(), c.index) << c.request;
    EXPECT_NE(at(c.object), nullptr) << c.request;
    world->step(1.0f / 60);
  }
}

TEST_F(SceneTest, LoadRequestedDuringFrameHappensAtItsEnd) {
  auto* watcher = world->addSystem(std::make_unique<SceneWatcher>(*world), {});
  ASSERT_TRUE(loader->load("first").ok);
  Ref<GameObject> player = at("/Player");
  comp<Holder>("/Player").requestScene = "1";
  world->step(1.0f / 60);

  // Replacing the scene from inside the frame is refused; the request is carried out after it.
  EXPECT_FALSE(player);
  EXPECT_EQ(world->sceneName(), "second");
  EXPECT_NE(at("/Door"), nullptr);
  EXPECT_EQ(watcher->unloads, 2);
  EXPECT_TRUE(world->log().contains("cannot be replaced during a frame"));
}

TEST_F(SceneTest, ReloadRestoresTheFileValues) {
  ASSERT_TRUE(loader->load("first").ok);
  world->step(1.0f / 60);
  comp<Holder>("/Player").count = 50;
  at("/Player")->transform().setPosition({9, 9, 9});
  world->destroy(at("/Sun"));
  world->instantiate(*world->prototype("Crate"));
  world->step(1.0f / 60);

  ASSERT_TRUE(loader->reload().ok);
  EXPECT_EQ(comp<Holder>("/Player").count, 3);
  EXPECT_EQ(at("/Player")->transform().position(), (Vec3{0, 1, 0}));
  EXPECT_NE(at("/Sun"), nullptr);
  EXPECT_EQ(world->findGameObjectsWithTag("Loot").size(), 1u);
  EXPECT_EQ(world->roots().size(), 4u);

  // Reloading a scene given as a string works too.
  ASSERT_TRUE(loadJson(R"({"objects": [{"name": "X", "components": [{"type": "Holder", "count": 4}]}]})").ok);
  comp<Holder>("/X").count = 1;
  ASSERT_TRUE(loader->reload().ok);
  EXPECT_EQ(comp<Holder>("/X").count, 4);
  EXPECT_EQ(world->sceneName(), "test");
}

TEST_F(SceneTest, TaggedTemplatesLeaveNoTraceInTheTagIndexAcrossLoads) {
  // Prototypes once entered the tag index and stayed there after being destroyed.
  const std::string scene = R"({"templates": {"M": {"tag": "monster", "name": "Renamed"}}, "objects": []})";
  ASSERT_TRUE(loadJson(scene).ok);
  EXPECT_EQ(world->findWithTag("monster"), nullptr);
  ASSERT_TRUE(loadJson(scene).ok);
  EXPECT_EQ(world->findWithTag("monster"), nullptr);
  EXPECT_TRUE(world->findGameObjectsWithTag("monster").empty());
  GameObject* copy = world->instantiate(*world->prototype("M"));
  EXPECT_EQ(world->findWithTag("monster"), copy);
  EXPECT_EQ(world->find("Renamed"), copy);
}

TEST_F(SceneTest, ResourceTemplatesLoadOnceAsPrototypes) {
  ASSERT_TRUE(loader->load("first").ok);
  ResourceStore& store = world->resources();

  GameObject* key = store.loadTemplate("Items/Key");
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->isPrototype());
  EXPECT_EQ(store.loadTemplate("Items/Key"), key);
  EXPECT_EQ(world->findWithTag("Item"), nullptr);
  GameObject* copy = world->instantiate(*key);
  EXPECT_EQ(copy->getComponent<Holder>()->target.get(), copy->children().at(0));
  EXPECT_FLOAT_EQ(copy->children()[0]->getComponent<Marker>()->value, 9);

  // A document of templates: the one named like the file, built from its own base template.
  GameObject* pouch = store.loadTemplate("Items/Pouch");
  ASSERT_NE(pouch, nullptr);
  EXPECT_EQ(pouch->getComponent<Holder>()->label, "pouch");
  EXPECT_FLOAT_EQ(pouch->getComponent<Marker>()->value, 3);

  const size_t objectsBefore = world->allObjects().size();
  for (const char* bad : {"Items/Broken", "Items/Missing", "../first", ""}) {
    EXPECT_EQ(store.loadTemplate(bad), nullptr) << bad;
  }
  EXPECT_TRUE(world->log().contains("Items/Broken.json: /components/0/count: expected an int"));
  // Nothing of the refused one is left behind.
  EXPECT_EQ(world->allObjects().size(), objectsBefore);
  EXPECT_EQ(world->prototype("Items/Broken"), nullptr);

  // A new scene drops the kept prototypes; the path loads again.
  ASSERT_TRUE(loader->load("second").ok);
  GameObject* again = store.loadTemplate("Items/Key");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isPrototype());
}

}  // namespace
}  // namespace outpost::scenetest

namespace outpost::scenetest {
namespace {

TEST(SceneContent, DemoLoadsByNameWithTheProductTypes) {
  auto w = test::makeWorld();
  SceneResult r = w->require<SceneLoader>().load("demo");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.scene, "demo");
  EXPECT_EQ(w->findGameObjectsWithTag("Crate").size(), 2u);
  test::steps(*w, 3);
  EXPECT_NE(w->find("Main Camera"), nullptr);
}

}  // namespace
}  // namespace outpost::scenetest
