// The real client binary in a virtual X display with software GL: what it draws, how it
// answers input, and how it fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/app/PngRead.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

namespace fs = std::filesystem;

struct ClientRun {
  int status = -1;
  std::string output;
  nlohmann::json report;
};

bool haveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

std::string quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/outpost-window-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string file(const std::string& name) const { return (dir_ / name).string(); }

  // The system's GL and D-Bus libraries keep allocations to exit; the client's own code is
  // leak-checked by the in-process tests.
  ClientRun run(const std::vector<std::string>& args, bool display = true,
                const std::string& content = sourcePath("tests/app/fixtures")) {
    // A virtual screen large enough for every window size the tests open.
    std::string cmd = display ? "xvfb-run -a -s '-screen 0 2000x2000x24' " : "";
    cmd += "env ";
    if (!display) cmd += "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    cmd += "LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 ";
    cmd += quote(OUTPOST_BINARY) + " --content " + quote(content) + " --prefs " +
           quote(file("prefs.db")) + " --report " + quote(file("report.json"));
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " 2>&1";
    ClientRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.output.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream rep(file("report.json"));
    if (rep) r.report = nlohmann::json::parse(rep, nullptr, false);
    // xvfb-run's own clean-up can replace the exit status; the client's report keeps it.
    if (r.report.is_object() && r.report.contains("status")) r.status = r.report["status"].get<int>();
    return r;
  }
  void writeFile(const std::string& name, const std::string& text) { std::ofstream(file(name)) << text; }

  fs::path dir_;
};

#define REQUIRE_XVFB() \
  if (!haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed"

TEST_F(WindowTest, ScenePictureIsLitShadedAndNotBlank) {
  REQUIRE_XVFB();
  ClientRun r = run({"--scene", "boxes", "--frames", "3", "--quality", "4", "--screenshot", file("shot.png")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.report.value("status", -1), 0);
  Image img = readPng(file("shot.png"));
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);
  // Lighting and shadows give many shades; a blank or flat-shaded frame gives a handful.
  std::set<int> shades;
  for (int y = 0; y < img.height; y += 4)
    for (int x = 0; x < img.width; x += 4) {
      auto c = img.at(x, y);
      shades.insert(c[0] << 16 | c[1] << 8 | c[2]);
    }
  EXPECT_GT(shades.size(), 200u);
  // The sky above and the ground below are different things.
  EXPECT_NE(img.at(640, 20), img.at(640, 700));
}

// A normal start of the game finds every sound its scenes name (the build's placeholders) and,
// on a machine without a sound device, says so once and lets nothing else speak for it.
TEST_F(WindowTest, AStartOfTheGameLogsNoMissingSound) {
  REQUIRE_XVFB();
  ClientRun r = run({"--frames", "3"}, true, sourcePath("content"));
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  size_t mentions = 0;
  for (size_t at = r.output.find("no sound device"); at != std::string::npos;
       at = r.output.find("no sound device", at + 1))
    ++mentions;
  EXPECT_EQ(mentions, r.report.value("audio", true) ? 0u : 1u) << r.output;
}

// The arena at phone and desktop sizes, read back from the client's report.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  bool valid = false;
  float cx() const { return x + w / 2; }
  float cy() const { return y + h / 2; }
  // The gap between two rectangles (0 when they touch or overlap).
  float gap(const ScreenRect& o) const {
    const float dx = std::max({0.0f, o.x - (x + w), x - (o.x + o.w)});
    const float dy = std::max({0.0f, o.y - (y + h), y - (o.y + o.h)});
    return std::max(dx, dy);
  }
  bool overlaps(const ScreenRect& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};
ScreenRect rectOf(const nlohmann::json& report, const std::string& path) {
  ScreenRect r;
  const auto& o = report["objects"][path];
  if (!o.is_object() || !o.contains("screenRect")) return r;
  const auto& a = o["screenRect"];
  r = {a[0].get<float>(), a[1].get<float>(), a[2].get<float>(), a[3].get<float>(), true};
  return r;
}

struct ScreenSize {
  int w, h;
  std::string arg() const { return std::to_string(w) + "x" + std::to_string(h); }
};

// The walking stick's background is centred under the finger that placed it, in pixels, at
// any screen size (the scaled UI around it must not scale its place).
TEST_F(WindowTest, TheStickLandsUnderTheTouchAtEveryScreenSize) {
  REQUIRE_XVFB();
  for (ScreenSize s : {ScreenSize{1280, 720}, ScreenSize{720, 1280}, ScreenSize{800, 600}}) {
    SCOPED_TRACE(s.arg());
    const float x = float(s.w) * 0.2f, y = float(s.h) * 0.3f;
    writeFile("touch.script", "frame 20 touch 1 Began " + std::to_string(x) + " " + std::to_string(y) + "\n");
    ClientRun r = run({"--scene", "arena", "--size", s.arg(), "--frames", "24", "--fixed-dt", "0.016666668", "--frame-script",
                       file("touch.script"), "--watch", "/UI/Sticks/MoveJoystick"},
                      true, sourcePath("content"));
    ASSERT_EQ(r.status, 0) << r.output;
    ScreenRect stick = rectOf(r.report, "/UI/Sticks/MoveJoystick");
    ASSERT_TRUE(stick.valid) << r.report.dump();
    EXPECT_NEAR(stick.cx(), x, 2.0f);
    EXPECT_NEAR(stick.cy(), y, 2.0f);
  }
}

// Every on-screen button is big enough for a thumb on a phone (about 9 mm: a phone's short
// side is about 65 mm), spaced from the others, clear of the gun in hand (pistol or rifle)
// and on the screen, at phone sizes in both orientations and at desktop sizes.
TEST_F(WindowTest, ButtonsAreThumbSizedApartAndClearOfTheWeaponAtEverySize) {
  REQUIRE_XVFB();
  const std::vector<std::string> play = {"/UI/Ready", "/UI/Fire",  "/UI/Reload", "/UI/Switch",
                                         "/UI/Take",  "/UI/Cal",   "/UI/Run",    "/UI/Pause",
                                         "/UI/SquadOrder"};
  const std::vector<std::string> panel = {"/UI/PausePanel/Continue", "/UI/PausePanel/Restart"};
  const std::string camera = "/Player/Camera/Main Camera/";
  for (ScreenSize s : {ScreenSize{1280, 720}, ScreenSize{720, 1280}, ScreenSize{800, 600}, ScreenSize{1920, 1080}}) {
    for (bool rifle : {false, true}) {
      SCOPED_TRACE(s.arg() + (rifle ? " rifle" : " pistol"));
      // Tab switches to the rifle (in hand after 1.2 s); Q raises the gun, as aiming does.
      writeFile("keys.script", std::string(rifle ? "frame 2 key tab down\nframe 3 key tab up\n" : "") +
                                   "frame 80 key q down\nframe 81 key q up\n");
      std::vector<std::string> args = {"--scene", "arena", "--size", s.arg(), "--frames", "84", "--fixed-dt", "0.016666668",
                                       "--frame-script", file("keys.script"), "--watch",
                                       camera + (rifle ? "Avtomat_1" : "Pistol_1")};
      for (const auto& p : play) args.insert(args.end(), {"--watch", p});
      for (const auto& p : panel) args.insert(args.end(), {"--watch", p});
      ClientRun r = run(args, true, sourcePath("content"));
      ASSERT_EQ(r.status, 0) << r.output;
      const float shortSide = float(std::min(s.w, s.h));
      const float thumb = shortSide * 9.0f / 65.0f, spacing = shortSide * 2.0f / 65.0f;
      ScreenRect gun = rectOf(r.report, camera + (rifle ? "Avtomat_1" : "Pistol_1"));
      ASSERT_TRUE(gun.valid) << r.report.dump();
      for (const std::vector<std::string>* groupOf : {&play, &panel})
        for (size_t i = 0, n = groupOf->size(); i < n; ++i) {
          const std::vector<std::string>& group = *groupOf;
          ScreenRect b = rectOf(r.report, group[i]);
          ASSERT_TRUE(b.valid) << group[i];
          EXPECT_GE(std::min(b.w, b.h), thumb) << group[i];
          EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= float(s.w) && b.y + b.h <= float(s.h)) << group[i];
          if (groupOf == &play) {
            EXPECT_FALSE(b.overlaps(gun)) << group[i] << " covers the gun";
          }
          for (size_t j = i + 1; j < group.size(); ++j)
            EXPECT_GE(b.gap(rectOf(r.report, group[j])), spacing) << group[i] << " and " << group[j];
        }
    }
  }
}

TEST_F(WindowTest, UiElementsAreDrawnWhereTheirRectsSay) {
  REQUIRE_XVFB();
  ClientRun r = run({"--scene", "ui", "--frames", "2", "--screenshot", file("ui.png")});
  ASSERT_EQ(r.status, 0) << r.output;
  Image img = readPng(file("ui.png"));
  // The red panel spans x 100..300 and y 50..150 up from the bottom: rows 570..670 from the top.
  struct Probe {
    int x, y;
    bool red;
  } probes[] = {{101, 571, true}, {298, 668, true}, {200, 620, true}, {98, 620, false},
                {302, 620, false}, {200, 567, false}, {200, 672, false}};
  for (const auto& p : probes) {
    auto c = img.at(p.x, p.y);
    bool red = c[0] > 240 && c[1] < 15 && c[2] < 15;
    EXPECT_EQ(red, p.red) << "at (" << p.x << ", " << p.y << ") " << c[0] << "," << c[1] << "," << c[2];
  }
  // The label's text is drawn inside its rect near the top-left corner, in several scripts.
  int bright = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 20; x < 620; ++x) bright += img.at(x, y)[0] > 200 && img.at(x, y)[2] > 200;
  EXPECT_GT(bright, 500);
}

TEST_F(WindowTest, HeldFireButtonIsDrawnInItsHeldShadeUntilReleased) {
  REQUIRE_XVFB();
  writeFile("press.script",
            "frame 2 screenshot " + file("before.png") + "\n"
            "frame 3 key space down\n"
            "frame 6 screenshot " + file("held.png") + "\n"
            "frame 7 key space up\n");
  ClientRun r = run({"--scene", "ui", "--frames", "10", "--frame-script", file("press.script"), "--screenshot",
               file("after.png")});
  ASSERT_EQ(r.status, 0) << r.output;
  // The fire button's centre: 180 px left of the right edge, 180 px up from the bottom.
  auto green = [&](const std::string& f) { return readPng(file(f)).at(1280 - 180, 720 - 180)[1]; };
  EXPECT_EQ(green("before.png"), 255);
  EXPECT_NEAR(green("held.png"), 199, 2);
  EXPECT_EQ(green("after.png"), 255);
}

TEST_F(WindowTest, WithoutADisplayItSaysSoAndNamesXvfbAndTheConsole) {
  ClientRun r = run({"--frames", "1"}, false);
  EXPECT_EQ(r.status, 2) << r.output;
  ASSERT_TRUE(r.report.is_object()) << r.output;
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("xvfb-run"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("outpost --headless"), std::string::npos) << r.output;
  EXPECT_EQ(r.report.value("status", -1), 2);
}

TEST_F(WindowTest, BadInputIsRefusedWithAClearMessage) {
  REQUIRE_XVFB();
  writeFile("bad.script", "frame 1 touch 1 Began 10 10\nframe x key w down\n");
  writeFile("broken.json", "{\"format\": 1, \"name\": \"broken\", \"objects\": [{\"name\": \"A\", \"components\": "
                           "[{\"type\": \"NoSuchType\"}]}]}");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"--size", "12x"}, 2, "--size"},
      {{"--frames", "-3"}, 2, "--frames"},
      {{"--bogus"}, 2, "unknown option"},
      {{"--screenshot", file("x.png")}, 2, "--screenshot needs --frames"},
      {{"--frame-script", file("bad.script"), "--frames", "2"}, 2, "bad.script:2"},
      {{"--scene", file("broken.json"), "--frames", "2"}, 1, "NoSuchType"},
      {{"--scene", "no-such-scene", "--frames", "2"}, 1, "cannot load the scene"},
  };
  for (const auto& c : cases) {
    ClientRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << "\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args[0] << "\n" << r.output;
  }
}

TEST_F(WindowTest, ScriptedTouchAndWalkKeysMoveThePlayerOfTheArena) {
  REQUIRE_XVFB();
  struct Case {
    const char* what;
    std::string script;
    float minForward, maxForward;  // metres along +z after the run, from where no input leaves it
  } cases[] = {
      {"no input", "", 0, 0},
      {"finger pushed up in the left half", "frame 5 touch 1 Began 300 200\nframe 6 touch 1 Moved 300 300\n", 1.0f, 1e9f},
      {"W held", "frame 5 key w down\nframe 50 key w up\n", 1.0f, 1e9f},
      {"S held", "frame 5 key s down\nframe 50 key s up\n", -1e9f, -1.0f},
      {"finger in the right half looks, it does not walk",
       "frame 5 touch 1 Began 1000 200\nframe 6 touch 1 Moved 1000 300\n", -0.05f, 0.05f},
  };
  float start = 0;
  for (const auto& c : cases) {
    writeFile("walk.script", c.script + "frame 55 quit\n");
    ClientRun r = run({"--scene", "arena", "--frames", "60", "--fixed-dt", "0.0166667", "--frame-script", file("walk.script"), "--watch",
                       "/Player"},
                      true, sourcePath("content"));
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.output;
    const auto& player = r.report["objects"]["/Player"];
    ASSERT_TRUE(player.is_object()) << c.what << ": no /Player in the arena";
    if (&c == &cases[0]) start = player["position"][2].get<float>();
    const float z = player["position"][2].get<float>() - start;
    EXPECT_GE(z, c.minForward) << c.what;
    EXPECT_LE(z, c.maxForward) << c.what;
  }
}


// One label in each script the game's languages use: each is drawn with real glyphs. A
// character no font has is drawn as the font's box, which the client reports; the label in a
// private-use character shows that the report sees it.
TEST_F(WindowTest, EveryScriptOfTheLanguagesIsDrawnWithGlyphs) {
  REQUIRE_XVFB();
  ClientRun r = run({"--scene", "scripts", "--frames", "2", "--screenshot", file("scripts.png")});
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(r.report.contains("undrawnCharacters")) << r.output;
  EXPECT_EQ(r.report["undrawnCharacters"], nlohmann::json::array({0xE000})) << r.report.dump();
  Image img = readPng(file("scripts.png"));
  const char* labels[] = {"Latin", "Cyrillic", "Japanese", "Korean"};
  for (int i = 0; i < 4; ++i) {
    // Label i spans x 20..720 and y 20 + 80 i .. 80 + 80 i from the top.
    int ink = 0;
    for (int y = 20 + 80 * i; y < 80 + 80 * i; ++y)
      for (int x = 20; x < 720; ++x) ink += img.at(x, y)[0] > 200 && img.at(x, y)[2] > 200;
    EXPECT_GT(ink, 600) << labels[i];
  }
}

// The arena with one monster walking up the player's line of fire (the end-to-end duel scene).
class ArenaWindowTest : public WindowTest {
 protected:
  ClientRun duel(const std::string& script, int frames, const std::vector<std::string>& watch = {}) {
    writeFile("duel.script", script);
    std::vector<std::string> args = {"--scene", sourcePath("tests/e2e/fixtures/arena_duel.json"), "--fixed-dt",
                                     "0.0166667", "--frames", std::to_string(frames), "--frame-script",
                                     file("duel.script")};
    for (const auto& w : watch) args.insert(args.end(), {"--watch", w});
    return run(args, true, sourcePath("content"));
  }
};

// Shot dead, the monster falls and lies on the ground: its body ends low, the monster's root
// where its feet stood (neither sunk into the floor nor lifted by its own hit zones).
TEST_F(ArenaWindowTest, ADyingMonsterFallsAndLiesOnTheGround) {
  REQUIRE_XVFB();
  ClientRun r = duel("frame 5 key q down\nframe 6 key q up\nframe 40 key space down\nframe 330 key space up\n",
                     420, {"/Monster_1", "/Monster_1/Model/Body", "/Monster_1/Model/Head_main_end/Skull"});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto& o = r.report["objects"];
  ASSERT_TRUE(o["/Monster_1/Model/Body"].is_object()) << r.report.dump();
  const float root = o["/Monster_1"]["position"][1].get<float>();
  const float body = o["/Monster_1/Model/Body"]["position"][1].get<float>();
  const float skull = o["/Monster_1/Model/Head_main_end/Skull"]["position"][1].get<float>();
  EXPECT_NEAR(root, 0.0f, 0.05f) << "the feet stay on the floor";
  EXPECT_GT(body, 0.1f) << "not sunk into the floor";
  EXPECT_LT(body, 0.45f) << "lying, not standing (a standing body is at 1.1 m)";
  EXPECT_GT(skull, 0.05f);
  EXPECT_LT(skull, 0.45f);
}

// The heartbeat indicator (top left, shown while aiming) is green at full health and turns
// amber once the blows take the player into the attention band (below 80). A blow lowers the
// weapon, which hides the indicator, so the aim is raised again just after that blow; the
// frame of the blow comes from a headless run of the same scene, which plays the same frames.
TEST_F(ArenaWindowTest, TheHeartbeatIndicatorsColourFollowsTheHealthBand) {
  REQUIRE_XVFB();
  std::string probe = "load " + sourcePath("tests/e2e/fixtures/arena_duel.json") + "\n";
  for (int i = 0; i < 3000; ++i) probe += "step 1\nget /UI UIControl.heath\n";
  writeFile("probe.txt", probe);
  const std::string cmd = "env ASAN_OPTIONS=detect_leaks=0 " + quote(OUTPOST_BINARY) + " --headless --content " +
                          quote(sourcePath("content")) + " --prefs " + quote(file("probe.db")) + " --script " +
                          quote(file("probe.txt")) + " 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  long frame = 0, attention = -1;
  char line[512];
  while (fgets(line, sizeof line, p)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.contains("frame")) frame = j["frame"].get<long>();
    if (attention < 0 && j.contains("value") && j["value"].is_number()) {
      const float h = j["value"].get<float>();
      if (h < 80 && h > 30) attention = frame;
    }
  }
  pclose(p);
  ASSERT_GT(attention, 60) << "no blow took the player into the attention band";

  // The answer names the frame count after the step that dealt the blow.
  const long blow = attention - 1;
  ClientRun r = duel("frame 5 key q down\nframe 6 key q up\n"
                     "frame 50 screenshot " + file("healthy.png") + "\n"
                     "frame " + std::to_string(blow + 3) + " key q down\n"
                     "frame " + std::to_string(blow + 4) + " key q up\n"
                     "frame " + std::to_string(blow + 28) + " screenshot " + file("hurt.png") + "\n",
                     int(blow) + 30);
  ASSERT_EQ(r.status, 0) << r.output;
  // The indicator's centre: 140 x 80 reference pixels from the top-left corner, at 2/3 scale.
  auto healthy = readPng(file("healthy.png")).at(93, 53);
  auto hurt = readPng(file("hurt.png")).at(93, 53);
  EXPECT_GT(int(healthy[1]), int(healthy[0]) + 80) << "green: " << int(healthy[0]) << "," << int(healthy[1]);
  EXPECT_GT(int(hurt[0]), 200) << int(hurt[0]) << "," << int(hurt[1]) << "," << int(hurt[2]) << " at " << blow;
  EXPECT_GT(int(hurt[0]), int(hurt[1]) + 30);
  EXPECT_LT(int(hurt[2]), 90);
}

}  // namespace
}  // namespace outpost::test

namespace outpost::test {
namespace {

// Every screen of the game in the window, through the frame script that also makes the
// README's pictures: each console line (teleports, clicks) must be accepted, and each
// screenshot must exist at its small size and differ from the one before it.
TEST_F(WindowTest, EveryScreenOfTheGamePlaysThroughInTheWindow) {
  REQUIRE_XVFB();
  std::ifstream in(sourcePath("tests/app/screens/screens.script"));
  std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(script.empty());
  for (size_t at = script.find("@OUT@"); at != std::string::npos; at = script.find("@OUT@", at))
    script.replace(at, 5, dir_.string());
  writeFile("screens.script", script);
  ClientRun r = run({"--size", "1280x720", "--fixed-dt", "0.0333333", "--frame-script", file("screens.script")}, true,
                    sourcePath("content"));
  ASSERT_EQ(r.status, 0) << r.output.substr(0, 4000);
  std::vector<uint8_t> previous;
  for (const char* screen : {"menu", "settings", "levels", "weapons", "intro", "play", "generator", "dialogue", "pause",
                             "final", "death"}) {
    Image img = readPng(file(std::string(screen) + ".png"));
    EXPECT_EQ(img.width, 640) << screen;
    EXPECT_EQ(img.height, 360) << screen;
    EXPECT_NE(img.pixels, previous) << screen << " looks like the screen before it";
    previous = img.pixels;
  }
}

}  // namespace
}  // namespace outpost::test
