// The lock overlays by the stored progress, and the on-screen log.
#include "tests/game/frontend/MenuFixture.h"

#include "game/frontend/Locks.h"
#include "game/frontend/Log.h"

namespace outpost::test {
namespace {

// `lock` must be one JSON object without a comma at its end, and it must be named "Lock", the path
// that stays() looks up.
std::string lockScene(const std::string& lock) {
  return R"({"format": 1, "name": "locks", "objects": [)" + languageObject() + ", " + lock + "]}";
}

struct Locks : ::testing::Test {
  // Loads the lock over the stored progress and runs its start; whether it is still there.
  bool stays(const std::string& lock, const char* key, int value) {
    // Each call replaces the world, so a lock removed in one case is back for the next.
    w = makeTextWorld();
    w->prefs().setInt(key, value);
    auto r = w->require<SceneLoader>().loadFromString(lockScene(lock), "locks.json");
    EXPECT_TRUE(r.ok) << r.error;
    // One frame is enough both for the lock's start and for its removal to take effect, so a null
    // result below means that it opened.
    w->step(1.0f / 60);
    return w->findPath("/Lock") != nullptr;
  }
  std::unique_ptr<World> w;
};

TEST_F(Locks, LevelLocksOpenWithComplite) {
  struct Case { int level, complite; bool stays; };
  // A lock opens once Complite reaches its level: level 2 stays locked at 1 and opens at 2.
  const Case cases[] = {{1, 0, true}, {1, 1, false}, {1, 2, false}, {2, 0, true}, {2, 1, true}, {2, 2, false}};
  for (const Case& c : cases) {
    const std::string lock = R"({"name": "Lock", "components": [{"type": "LockMenu", "level": )" +
                             std::to_string(c.level) + "}]}";
    EXPECT_EQ(stays(lock, "Complite", c.complite), c.stays) << "level " << c.level << ", Complite " << c.complite;
  }
}

// The threshold itself counts as reached: with `kill` at 30, a total of 29 keeps the lock and 30
// removes it.
TEST_F(Locks, WeaponLocksOpenAtTheirThreshold) {
  const std::string lock = R"({"name": "Lock", "components": [{"type": "DeleteLock", "kill": 30}]})";
  EXPECT_TRUE(stays(lock, "Kill", 12));
  EXPECT_TRUE(stays(lock, "Kill", 29));
  EXPECT_FALSE(stays(lock, "Kill", 30));
  EXPECT_FALSE(stays(lock, "Kill", 31));
}

TEST_F(Locks, TheLockTextSaysHowFarThePlayerIs) {
  const std::string lock =
      R"({"name": "Lock", "components": [{"type": "Text"}, {"type": "Menu_All_Kill", "kill": 30}]})";
  // The lock must still be there, or the text below would be read through a null pointer.
  ASSERT_TRUE(stays(lock, "Kill", 12));
  EXPECT_EQ(w->findPath("/Lock")->getComponent<Text>()->text, "Need to kill 12 / 30 monsters");
}

TEST(OnScreenLog, OperationsShareOneText) {
  // Doubled braces become single ones, and a placeholder without an argument stays as written:
  // with two arguments, {2} has nothing to show.
  EXPECT_EQ(frontend::Log::formatted("{0} of {1}, {{literal}} {2}", {"a", "b"}), "a of b, {literal} {2}");
  auto w = makeTextWorld();
  ASSERT_TRUE(w->require<SceneLoader>()
                  .loadFromString(R"({"format": 1, "name": "log", "objects": [
      {"name": "Board", "components": [{"type": "Text", "text": "start"}, {"type": "Log"}]},
      {"name": "Elsewhere", "components": [{"type": "Log"}]}]})",
                                  "log.json")
                  .ok);
  // "Elsewhere" has a Log but no Text, so what is sent through it can show up on the board alone.
  auto* board = w->findPath("/Board")->getComponent<Text>();
  // Called through any Log, they reach the one text.
  w->invoke(*w->findPath("/Elsewhere"), "Log.Add", {"one"});
  EXPECT_EQ(board->text, "start\none");
  w->invoke(*w->findPath("/Board"), "Log.AddFormat", {"kills: {0}", "3"});
  EXPECT_EQ(board->text, "start\none\nkills: 3");
  // Format replaces the whole text, while Add and AddFormat append a new line to it.
  w->invoke(*w->findPath("/Board"), "Log.Format", {"only {0}", "this"});
  EXPECT_EQ(board->text, "only this");
  w->invoke(*w->findPath("/Elsewhere"), "Log.Clear", {});
  EXPECT_EQ(board->text, "");
}

}  // namespace
}  // namespace outpost::test
