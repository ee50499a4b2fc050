// The placeholder sound generator: every recipe makes a sound of its length that is heard and
// never clips; the table refuses what it cannot make, naming the line. (That a start of the
// game finds every clip it names is the window's test.)
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Resources.h"
#include "tools/soundgen/Recipes.h"

namespace outpost::soundgen {
namespace {

TEST(SoundGen, EveryRecipeIsAudibleAndNeverClips) {
  for (const Recipe& r : recipes()) {
    SCOPED_TRACE(r.name);
    const std::vector<float> s = r.make(Params{});
    ASSERT_GT(s.size(), size_t(kRate / 50));
    EXPECT_LT(s.size(), size_t(kRate * 10));
    float peak = 0, energy = 0;
    for (float v : s) {
      ASSERT_TRUE(std::isfinite(v));
      peak = std::max(peak, std::fabs(v));
      energy += v * v;
    }
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(energy / float(s.size()), 1e-4f);
  }
  // Parameters change the sound: a longer cry is longer, another seed another noise.
  Params longer;
  longer.values["length"] = 0.9f;
  EXPECT_GT(findRecipe("pain")->make(longer).size(), findRecipe("pain")->make(Params{}).size() * 3 / 2);
  Params other;
  other.values["seed"] = 9;
  EXPECT_NE(findRecipe("gunshot")->make(other), findRecipe("gunshot")->make(Params{}));
  EXPECT_EQ(findRecipe("gunshot")->make(Params{}), findRecipe("gunshot")->make(Params{}));  // deterministic
}

TEST(SoundGen, TableRefusesWhatItCannotMakeNamingTheLine) {
  const auto table = parseTable("# comment\n\nshot gunshot pitch=1.2\nhum_1 hum\n", "t.txt");
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].clip, "shot");
  EXPECT_FLOAT_EQ(table[0].params.get("pitch", 0), 1.2f);
  for (const char* bad : {"lonely", "x nosuchrecipe", "x gunshot pitch", "x gunshot pitch=loud",
                          "x gunshot colour=2", "x gunshot pitch=-1", "x tension length=600", "../x click",
                          "shot click"}) {
    SCOPED_TRACE(bad);
    try {
      parseTable(std::string("shot gunshot\n") + bad + "\n", "t.txt");
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("t.txt:2: ", 0), 0u) << e.what();
    }
  }
}

TEST(SoundGen, WavFilesReadBackWithTheirLength) {
  const std::string file = ::testing::TempDir() + "/soundgen_click.wav";
  const std::vector<float> s = findRecipe("click")->make(Params{});
  ASSERT_TRUE(writeWav(file, s));
  EXPECT_NEAR(wavLengthSeconds(file), double(s.size()) / kRate, 1e-4);
  EXPECT_FALSE(writeWav("/nonexistent/dir/x.wav", s));
}

}  // namespace
}  // namespace outpost::soundgen
