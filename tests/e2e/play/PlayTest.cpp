// The whole single-player game through the real binary on the shipped content: from the
// menu of scene 0 through a level to the final screen and back, with the stored progress
// checked on the way. The bot teleports between the stations, the laptop and the extraction.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ExpectationScript.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;

namespace {

TEST(Play, FromTheMenuThroughLevelsZeroAndOneToTheFinalScreen) {
  outpost::test::ScratchDir scratch{"outpost-play"};
  outpost::test::ScriptCheck check{fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/play",
                                   (scratch.path() / "prefs.db").string(), true,
                                   fs::path(OUTPOST_SOURCE_DIR) / "content"};
  outpost::test::checkExpectationScript(check, "levels.txt");
}

TEST(Play, SceneZeroCarriesTheBagPointerAndJournalIntoPlayOnly) {
  outpost::test::ScratchDir scratch{"outpost-play-interaction"};
  outpost::test::ScriptCheck check{fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/play",
                                   (scratch.path() / "prefs.db").string(), true,
                                   fs::path(OUTPOST_SOURCE_DIR) / "content"};
  outpost::test::checkExpectationScript(check, "interaction.txt");
}

}  // namespace
