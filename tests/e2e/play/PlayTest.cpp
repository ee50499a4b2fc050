// The whole single-player game through the real binary on the shipped content: from the
// menu of scene 0 through a level to the final screen and back, with the stored progress
// checked on the way. The bot teleports between the stations, the laptop and the extraction.
// Online: from the menu's online button through the lobby into the networked level.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ExpectationScript.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

// Runs scripts/<file> on the shipped content with a fresh preference store.
void play(const std::string& file) {
  outpost::test::ScratchDir scratch{"outpost-play"};
  outpost::test::ScriptCheck check{fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/play",
                                   (scratch.path() / "prefs.db").string(), true,
                                   fs::path(OUTPOST_SOURCE_DIR) / "content"};
  outpost::test::checkExpectationScript(check, file);
}

TEST(Play, FromTheMenuThroughLevelsZeroAndOneToTheFinalScreen) { play("levels.txt"); }

// Online on the embedded host, two devices.
TEST(Play, OnlineFromTheMenuThroughTheLobbyToTheNetworkedLevelWithTwoDevices) { play("online.txt"); }

TEST(Play, SceneZeroCarriesTheBagPointerAndJournalIntoPlayOnly) { play("interaction.txt"); }

}  // namespace
