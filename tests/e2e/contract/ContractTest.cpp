// The scene format and the console as an outside tester sees them: every script under
// scripts/ runs through the real binary on the scenes under scenes/, and each command's answer
// is checked against the expectation written under it (tests/support/ExpectationScript.h).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/ExpectationScript.h"
#include "tests/support/Headless.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path kHere = fs::path(OUTPOST_SOURCE_DIR) / "tests/e2e/contract";

class Contract : public ::testing::Test {
 protected:
  // The runs of one test share a preference store.
  std::string prefsFile() const { return (scratch_.path() / "prefs.db").string(); }
  void check(const std::string& file) { outpost::test::checkExpectationScript({kHere, prefsFile(), false, {}}, file); }
  outpost::test::ScratchDir scratch_{"outpost-contract"};
};

TEST_F(Contract, SceneFormatEveryKeyValueAndReferenceForm) { check("scene_format.txt"); }
TEST_F(Contract, EngineComponentsEveryFieldAndOperation) { check("components.txt"); }
TEST_F(Contract, RefusedScenesLeaveThePreviousSceneRunning) { check("bad_scenes.txt"); }
TEST_F(Contract, ArgumentsQuotingPathsAndMalformedLines) { check("arguments.txt"); }
TEST_F(Contract, ObjectsFieldsAndReferencesThroughGetAndSet) { check("get_set.txt"); }
TEST_F(Contract, ClockStepTimeScaleAndLog) { check("clock.txt"); }
TEST_F(Contract, TouchPhasesAcrossFramesPointerCommandsAndRefusals) { check("input.txt"); }
TEST_F(Contract, PresentationAnimAudioText) { check("presentation.txt"); }
TEST_F(Contract, PreferencesRestOfLineValues) { check("prefs.txt"); }
TEST_F(Contract, ADamagedPreferenceFileIsSetAsideNotFatal) { check("prefs_damaged.txt"); }
TEST_F(Contract, StrictEndsAtTheFirstRefusalWithStatusOne) {
  check("strict.txt");
  // The write after the refusal never ran.
  outpost::test::HeadlessOptions o;
  o.content = (kHere / "scenes").string();
  o.prefsFile = prefsFile();
  outpost::test::HeadlessRun after = outpost::test::runHeadless("prefs get Kill\n", o);
  ASSERT_EQ(after.lines.size(), 1u) << after.err;
  EXPECT_EQ(Json::parse(after.lines[0])["value"], 1);
}

}  // namespace
