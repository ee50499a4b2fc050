#pragma once
// Worlds for the front end's and the mission's tests, which read the localised text table of
// the object "Language": the English rows they compare, and the object for a test scene.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {

// The English rows the readers take (the others read "row N"), 53 rows.
inline std::vector<std::string> englishRows() {
  std::vector<std::string> rows(53);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = "row " + std::to_string(i);
  rows[0] = "No electricity - no connection. It is necessary to find and restore the operation of generators.";
  rows[1] = "An hour ago, the signal from the observation post for ORV-617 was lost.";
  rows[2] = "Perhaps one of the generators is out of order.";
  rows[3] = "You immediately go to a secret area to clarify the situation.";
  rows[4] = "Operation Code: 936";
  rows[5] = "Do not come into contact with ORV-617.";
  rows[6] = "Let's go.";
  rows[17] = "You: Headquarters, can you hear me? Reception.";
  rows[18] = "Signal: That's right. Report the situation.";
  rows[19] = "You: There is nobody at the post. No bodies were found either.";
  rows[20] = "You: ORV-617 has gotten out of control. Some creatures are trying to surround me. Reception.";
  rows[21] = "Signal: I understand you.";
  rows[22] = "Signal: Sending a helicopter to you, hold on!";
  rows[24] = "You: Accepted.";
  rows[26] = "A squad was sent to eliminate unknown creatures. ORV-617 is to be dried.";
  rows[27] = "Want to continue the game? - Vote in the app store.";
  rows[38] = "Need to kill ";
  rows[39] = " monsters";
  rows[43] = " Helicopter: I can\u2019t land while this huge creature is nearby.";
  rows[44] = " Helicopter: You must destroy it!";
  rows[45] = " You: Damn ...";
  rows[52] = "";
  return rows;
}

// The JSON of the object "Language" for a test scene. Its behaviour builds the table for
// "Lang" when it starts, and a fresh store reads as English.
inline std::string languageObject() {
  Json rows = englishRows();
  return R"({"name": "Language", "components": [{"type": "Language", "text": )" + rows.dump() + "}]}";
}

inline std::unique_ptr<World> makeTextWorld(const std::string& contentRoot = sourcePath("content"),
                                            uint64_t seed = 1) {
  return makeWorld(contentRoot, seed);
}

}  // namespace outpost::test
