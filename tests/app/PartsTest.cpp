// The client's parts in process: meshes, the PNG writer, text decoding, the frame script,
// the sound placeholders and panning, the input mapping and the gathering of a scene.
#include <gtest/gtest.h>

#include "app/Audio.h"
#include "app/FrameScript.h"
#include "app/InputMapper.h"
#include "app/Meshes.h"
#include "app/Png.h"
#include "app/SceneGather.h"
#include "app/Text.h"
#include "engine/scene/SceneLoader.h"
#include "engine/present/Camera.h"
#include "engine/present/Environment.h"
#include "engine/present/RenderComponents.h"
#include "engine/ui/UISystem.h"
#include "game/movement/PlayerCameraController.h"
#include "tests/app/PngRead.h"
#include "tests/support/TestWorld.h"

namespace outpost::test {
namespace {

using namespace outpost::app;

// Each index is bounds-checked before it is used, and the ASSERTs end the whole test at the first
// broken mesh, because later triangles would read past the vertex list.
TEST(Meshes, EveryTriangleIsCounterClockwiseSeenFromOutside) {
  // In the left-handed space a triangle counter-clockwise on screen has its cross product
  // pointing away from the viewer: for an outside viewer, into the solid.
  for (Shape s : {Shape::Box, Shape::Sphere, Shape::Capsule, Shape::Cylinder, Shape::Plane}) {
    MeshData m = buildMesh(s);
    ASSERT_FALSE(m.indices.empty());
    // The loop below reads i, i + 1 and i + 2, so a count that is not a multiple of three would
    // run off the end.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      for (int k = 0; k < 3; ++k) ASSERT_LT(m.indices[i + k], m.vertices.size());
      Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
           c = m.vertices[m.indices[i + 2]].position;
      Vec3 n = Vec3::cross(b - a, c - a);
      // The cross product is twice the triangle's area. A zero-area sliver, easily made at the
      // pole of a sphere, has no direction, so it is refused here rather than reported below as a
      // winding error.
      ASSERT_GT(n.magnitude(), 1e-8f) << "degenerate triangle in shape " << int(s);
      // The solids surround the origin, so the vector from there to a triangle's centre points
      // outward. The plane passes through the origin, where that vector would lie in the plane and
      // give a dot product of 0, so up is used instead.
      Vec3 outward = s == Shape::Plane ? Vec3::up() : (a + b + c) / 3.0f;
      EXPECT_LT(Vec3::dot(n, outward), 0) << "shape " << int(s) << " triangle " << i / 3;
    }
  }
}

TEST(Meshes, PrimitivesHaveTheUsualSizes) {
  struct Case {
    Shape shape;
    // The capsule's 1 includes its caps, so it is 2 high and 1 wide. The plane is 10 by 10 with no
    // thickness.
    Vec3 extent;  // half-size along x, y, z
  } cases[] = {{Shape::Box, {0.5f, 0.5f, 0.5f}},
               {Shape::Sphere, {0.5f, 0.5f, 0.5f}},
               {Shape::Capsule, {0.5f, 1, 0.5f}},
               {Shape::Cylinder, {0.5f, 1, 0.5f}},
               {Shape::Plane, {5, 0, 5}}};
  for (const auto& c : cases) {
    Vec3 hi{};
    for (const auto& v : buildMesh(c.shape).vertices) {
      // Keeps the largest distance from the origin on each axis. For a centred shape that is the
      // half-size; a mesh shifted to one side would show a larger value and fail.
      hi = {std::max(hi.x, std::fabs(v.position.x)), std::max(hi.y, std::fabs(v.position.y)),
            std::max(hi.z, std::fabs(v.position.z))};
      EXPECT_NEAR(v.normal.magnitude(), 1, 1e-4f);
    }
    EXPECT_NEAR(hi.x, c.extent.x, 1e-4f) << int(c.shape);
    EXPECT_NEAR(hi.y, c.extent.y, 1e-4f) << int(c.shape);
    EXPECT_NEAR(hi.z, c.extent.z, 1e-4f) << int(c.shape);
  }
  Shape s;
  EXPECT_TRUE(parseShape("Capsule", s));
  EXPECT_EQ(s, Shape::Capsule);
  EXPECT_FALSE(parseShape("torus", s));
}

TEST(Png, RoundTripsSmallAndMultiBlockImages) {
  // The middle image has 300 * 90 * 4 = 108000 bytes, more than the 65535 that one stored deflate
  // block can hold. The others cover a tiny image and a single pixel.
  for (auto [w, h, ch] : {std::tuple{3, 2, 3}, std::tuple{300, 90, 4}, std::tuple{1, 1, 3}}) {
    std::vector<uint8_t> px(size_t(w) * h * ch);
    // The pattern wraps at 256 and the i / 7 term keeps it from repeating evenly, so swapped rows
    // or channels show up: byte 7 is 259 + 1 = 260, stored as 4.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 37 + i / 7);
    Image img = decodePng(encodePng(px.data(), w, h, ch));
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    EXPECT_EQ(img.channels, ch);
    EXPECT_EQ(img.pixels, px);
  }
}

TEST(Png, RefusesBadImagesAndUnwritablePaths) {
  // Twelve bytes are exactly 2 x 2 pixels of 3 channels, so in the calls below only the width, the
  // channel count or the path is at fault, not the buffer.
  uint8_t px[12] = {};
  EXPECT_THROW(encodePng(px, 0, 2, 3), std::invalid_argument);
  EXPECT_THROW(encodePng(px, 2, 2, 2), std::invalid_argument);
  std::string error;
  // The encoder throws on bad arguments, while a failed write returns false and names the path in
  // the error, so callers have to handle both.
  EXPECT_FALSE(writePng("/nonexistent-dir/shot.png", px, 2, 2, 3, &error));
  EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos);
}

TEST(Text, DecodesUtf8AndReplacesMalformedBytes) {
  struct Case {
    // Two-byte example: D0 9F gives (0x10 << 6) + 0x1F = 0x41F. Malformed input yields one U+FFFD
    // per byte, not one per sequence. The literal with \xFF is split because the A after it would
    // otherwise be read as another hex digit.
    std::string in;
    std::vector<char32_t> out;
  } cases[] = {
      {"A", {0x41}},
      {"\xD0\x9F\xD1\x80", {0x41F, 0x440}},        // Пр
      {"\xE6\x97\xA5", {0x65E5}},                   // 日
      {"\xED\x95\x9C", {0xD55C}},                   // 한
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xFF" "A", {0xFFFD, 0x41}},
      {"\xE6\x97", {0xFFFD, 0xFFFD}},               // cut short
      {"\xC0\xAF", {0xFFFD, 0xFFFD}},               // overlong '/'
      {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},   // a surrogate
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

TEST(Text, FindsTheSystemFontsForEveryScriptTheGameUses) {
  FontFiles f = findSystemFonts();
  // Only a missing regular font skips the test. Once that one is found, a missing Japanese and
  // Korean font is a failure.
  if (f.regular.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  EXPECT_NE(f.regular.find("DejaVuSans.ttf"), std::string::npos);
  EXPECT_FALSE(f.cjkRegular.empty()) << "no font for Japanese and Korean";
}

TEST(FrameScript, ReadsEveryEventKind) {
  FrameScript s = FrameScript::parse(
      "# a comment\n\nframe 10 touch 1 Began 300 200\nframe 12 key W down\nframe 12 mouse left up 5 6\n"
      "frame 13 mouse move 7.5 8\nframe 20 screenshot a.png\nframe 30 quit\n",
      "t");
  ASSERT_EQ(s.eventsAt(10).size(), 1u);
  const ScriptEvent& t = s.eventsAt(10)[0];
  EXPECT_EQ(t.kind, ScriptEvent::Kind::Touch);
  EXPECT_EQ(t.finger, 1);
  EXPECT_EQ(t.phase, "Began");
  EXPECT_FLOAT_EQ(t.x, 300);
  EXPECT_FLOAT_EQ(t.y, 200);
  // Two events on one frame keep the order of their lines, which the index checks below rely on.
  ASSERT_EQ(s.eventsAt(12).size(), 2u);
  // The script says W; key names come out in lower case.
  EXPECT_EQ(s.eventsAt(12)[0].name, "w");
  EXPECT_EQ(s.eventsAt(12)[1].name, "left");
  EXPECT_EQ(s.eventsAt(13)[0].phase, "move");
  EXPECT_EQ(s.eventsAt(20)[0].name, "a.png");
  EXPECT_EQ(s.eventsAt(30)[0].kind, ScriptEvent::Kind::Quit);
  // A frame without events gives an empty list, so a caller can ask for every frame in turn.
  EXPECT_TRUE(s.eventsAt(11).empty());
  EXPECT_EQ(s.lastFrame(), 30);
}

TEST(FrameScript, ConsoleLinesAndSmallScreenshots) {
  FrameScript s = FrameScript::parse(
      "frame 3 console set /Player position [1, 2, 3]\nframe 4 screenshot small.png 640\nframe 5 console   time\n", "t");
  ASSERT_EQ(s.eventsAt(3).size(), 1u);
  EXPECT_EQ(s.eventsAt(3)[0].kind, ScriptEvent::Kind::Console);
  EXPECT_EQ(s.eventsAt(3)[0].name, "set /Player position [1, 2, 3]");  // the rest of the line, blanks kept
  EXPECT_EQ(s.eventsAt(4)[0].width, 640);
  // The blanks between the word console and the command are dropped; only those inside the command
  // stay.
  EXPECT_EQ(s.eventsAt(5)[0].name, "time");
  // In turn: a console line without a command, a width of 8, which is refused although it is a
  // number, and a width that is not a number.
  for (const char* line : {"frame 1 console", "frame 1 screenshot a.png 8", "frame 1 screenshot a.png wide"})
    EXPECT_THROW(FrameScript::parse(std::string(line) + "\n", "s.txt"), std::runtime_error) << line;
}

TEST(FrameScript, NamesTheLineOfAMalformedEvent) {
  const char* bad[] = {"frame x key w down",     "frame 1 touch 1 Pressed 1 1", "frame 1 touch 1 Began 1",
                       "frame 1 key w sideways", "frame 1 mouse middle down 1 1", "frame 1 jump",
                       "frame -1 quit",          "key w down"};
  // The bad line comes second, after a valid one, so the expected prefix s.txt:2: also proves that
  // lines are counted from 1.
  for (const char* line : bad) {
    try {
      FrameScript::parse(std::string("frame 0 quit\n") + line + "\n", "s.txt");
      // Reached only when parse did not throw. It records the failure and lets the loop go on to
      // the other lines.
      ADD_FAILURE() << "accepted: " << line;
    } catch (const std::runtime_error& e) {
      // rfind with position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(std::string(e.what()).rfind("s.txt:2: ", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(FrameScript::load("/nonexistent/script"), std::runtime_error);
}

// The build's placeholder sounds are plain WAV files: they load at the mixer's rate, and a
// clip name without a file plays as silence rather than as a made-up noise.
TEST(Audio, GeneratedPlaceholdersLoadAtTheMixRate) {
  std::string error;
  const std::string binary = OUTPOST_BINARY;
  // The sounds are looked up beside the binary, so its path must contain a slash and the build
  // must have written them there.
  auto shot = loadWav(binary.substr(0, binary.rfind('/')) + "/sounds/shot_pistol.wav", error);
  ASSERT_TRUE(shot) << error;
  // Samples divided by the mix rate give seconds. A file recorded at half that rate and loaded
  // without resampling would measure 0.175 instead of 0.35.
  EXPECT_NEAR(double(shot->samples.size()) / kMixRate, 0.35, 0.01);
  float peak = 0;
  for (float v : shot->samples) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.5f);
  EXPECT_LE(peak, 1.0f);
  EXPECT_FALSE(loadWav("/nonexistent/clip.wav", error));
  EXPECT_FALSE(error.empty());
}

TEST(Audio, DistanceQuietensAndSidePans) {
  // The listener is at the origin and its right is +x, so a sound on the z axis has no sideways
  // part and must reach both ears equally.
  const Vec3 ear{0, 0, 0}, right = Vec3::right();
  StereoGain near = spatialGain({0, 0, 1}, ear, right, 1);
  StereoGain far = spatialGain({0, 0, 60}, ear, right, 1);
  StereoGain onRight = spatialGain({5, 0, 0}, ear, right, 1);
  StereoGain onLeft = spatialGain({-5, 0, 0}, ear, right, 1);
  EXPECT_NEAR(near.left, near.right, 1e-5f);
  // Compares the sum of both sides, so that panning cannot pass for distance: at 60 units less
  // than half of the loudness at 1 unit may remain.
  EXPECT_LT(far.left + far.right, 0.5f * (near.left + near.right));
  EXPECT_GT(onRight.right, 2 * onRight.left);
  EXPECT_GT(onLeft.left, 2 * onLeft.right);
  StereoGain mute = spatialGain({0, 0, 1}, ear, right, 0);
  EXPECT_EQ(mute.left + mute.right, 0);
}

// The fingers the game sees, frame by frame.
class InputMapping : public ::testing::Test {
 protected:
  // The world and the mapper get the same screen size, since fingers are placed in its pixels. At
  // 1000 wide the left and right halves meet at x = 500, the limit used in the tests below.
  void SetUp() override {
    world = makeWorld(sourcePath("tests/app/fixtures"));
    world->setScreenSize(1000, 600);
    mapper = std::make_unique<InputMapper>(*world);
    mapper->setScreen(1000, 600);
  }
  // Null when no such finger is down. The tests ask again after every step instead of keeping the
  // pointer.
  const Touch* finger(int id) {
    for (const Touch& t : world->require<InputSystem>().touches())
      if (t.fingerId == id) return &t;
    return nullptr;
  }
  std::unique_ptr<World> world;
  // Declared after the world, so it is destroyed first: it was built from a reference to that
  // world.
  std::unique_ptr<InputMapper> mapper;
};

TEST_F(InputMapping, WalkKeysHoldTheJoystickFingerInTheLeftHalf) {
  mapper->key("w", true);
  world->step(1.0f / 60);
  ASSERT_NE(finger(kWalkFinger), nullptr);
  EXPECT_EQ(finger(kWalkFinger)->phase, TouchPhase::Began);
  // Copied by value, because the later offsets are measured from where the finger first came down.
  const Vec2 anchor = finger(kWalkFinger)->position;
  EXPECT_LT(anchor.x, 500);
  world->step(1.0f / 60);
  // A touch has to begin before it can move, so the stick is deflected only in the second step
  // after the key press.
  EXPECT_EQ(finger(kWalkFinger)->phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(finger(kWalkFinger)->position.y - anchor.y, kWalkRadius);
  // A second key turns the same finger diagonally, still at the same radius.
  mapper->key("d", true);
  world->step(1.0f / 60);
  Vec2 off = finger(kWalkFinger)->position - anchor;
  // W and D together give equal x and y parts, each the radius divided by the square root of 2, so
  // walking diagonally is no faster.
  EXPECT_NEAR(off.x, off.y, 1e-3f);
  EXPECT_NEAR(off.length(), kWalkRadius, 1e-3f);
  mapper->key("w", false);
  world->step(1.0f / 60);
  EXPECT_EQ(finger(kWalkFinger)->position - anchor, (Vec2{kWalkRadius, 0}));
  mapper->key("d", false);
  world->step(1.0f / 60);
  // The finger shows as Ended for exactly one step and is gone in the next.
  EXPECT_EQ(finger(kWalkFinger)->phase, TouchPhase::Ended);
  world->step(1.0f / 60);
  EXPECT_EQ(finger(kWalkFinger), nullptr);
}

TEST_F(InputMapping, RightDragLooksInTheRightHalfAndKeysPressTheirButtons) {
  // Button 3 is the right one. The press is in the left half on purpose: the look finger must
  // still appear in the right half, where the game reads looking.
  mapper->mouseButton(3, true, {100, 100});
  mapper->mouseMove({130, 90});
  world->step(1.0f / 60);
  ASSERT_NE(finger(kLookFinger), nullptr);
  EXPECT_GE(finger(kLookFinger)->position.x, 500);
  world->step(1.0f / 60);
  // The motion arrives one step after Began: 130 - 100 = 30 and 90 - 100 = -10, so the drag's size
  // is kept though its place is not.
  EXPECT_EQ(finger(kLookFinger)->deltaPosition, (Vec2{30, -10}));

  ASSERT_TRUE(world->require<SceneLoader>().load("ui").ok);
  world->step(1.0f / 60);
  mapper->key("space", true);
  world->step(1.0f / 60);
  // Finger 13 is the one the space key puts on the fire button.
  const Touch* fire = finger(13);
  ASSERT_NE(fire, nullptr);
  // On the fire button: 160 px square, 100 px in from the right and up from the bottom.
  EXPECT_FLOAT_EQ(fire->position.x, 1000 - 180);
  // The button's centre is its margin plus half its size: 100 + 160 / 2 = 180, from the bottom
  // here and from the right edge for x.
  EXPECT_FLOAT_EQ(fire->position.y, 180);
  world->step(1.0f / 60);
  EXPECT_TRUE(world->require<UISystem>().isHeld(*world->findPath("/UI/Fire")));
  mapper->key("space", false);
  world->step(1.0f / 60);
  world->step(1.0f / 60);
  EXPECT_FALSE(world->require<UISystem>().isHeld(*world->findPath("/UI/Fire")));
  // A key whose button the scene lacks does nothing, and says so once.
  mapper->key("r", true);
  // The second press checks that the warning is not repeated.
  mapper->key("r", true);
  world->step(1.0f / 60);
  EXPECT_EQ(finger(14), nullptr);
  int warnings = 0;
  for (const auto& e : world->log().entries()) warnings += e.text.find("/UI/Reload") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// The walking thumb moves the stick only; the pointer axes follow the look half's drag, and
// only its vertical part (the look behaviour turns the player by the horizontal one).
TEST_F(InputMapping, PointerAxesFollowOnlyTheLookHalf) {
  auto& input = world->require<InputSystem>();
  // The axes are set before the step, so that the world's behaviours read this frame's values in
  // it.
  auto frame = [&] {
    mapper->applyAxes();
    world->step(1.0f / 60);
  };
  mapper->key("w", true);
  frame();
  // By the second frame the walking finger has really moved, so the zero below shows that its
  // motion is left out.
  frame();
  EXPECT_EQ(input.getAxis("Mouse Y"), 0.0f);
  mapper->mouseButton(3, true, {700, 300});
  mapper->mouseMove({740, 320});
  frame();
  EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), -20 * InputMapper::kAxisPerPixel);  // up the screen: see below
  // The drag also went 40 pixels sideways, yet this axis stays at rest.
  EXPECT_EQ(input.getAxis("Mouse X"), 0.0f);
  frame();  // no motion since: the axes fall back to rest
  EXPECT_EQ(input.getAxis("Mouse Y"), 0.0f);
  mapper->key("w", false);
  frame();
  EXPECT_EQ(input.getAxis("Mouse Y"), 0.0f);
}

// Dragging up looks up in the orbit view too: a finger (or the right-button drag standing in
// for one) moved up the screen tilts the orbit camera's view upward, down tilts it down.
TEST_F(InputMapping, DraggingUpTiltsTheOrbitViewUp) {
  // Both directions are tried, so a camera that simply drifts one way fails one of them.
  for (float dy : {60.0f, -60.0f}) {
    SCOPED_TRACE(dy);
    // Makes a new world and mapper for the second direction; otherwise the tilt and the held
    // button of the first would carry over.
    SetUp();
    GameObject* target = world->createObject("Target");
    target->transform().setPosition({0, 1, 0});
    GameObject* rig = world->createObject("Rig");
    // Level with the target and 3 units behind it, so the view starts out with no tilt.
    rig->transform().setPosition({0, 1, -3});
    auto* orbit = rig->addComponent<PlayerCameraController>();
    orbit->cam = rig->addComponent<Camera>();
    orbit->target = &target->transform();
    world->step(1.0f / 60);
    mapper->mouseButton(3, true, {700, 300});
    for (int i = 1; i <= 6; ++i) {
      // Six moves of 10 pixels, for example 310, 320 and on to 360, so the drag is spread over
      // frames like a real one.
      mapper->mouseMove({700, 300 + dy * float(i) / 6});
      mapper->applyAxes();
      world->step(1.0f / 60);
    }
    const float lookUp = rig->transform().forward().y;
    // A forward y of 0.1 is a tilt of nearly 6 degrees. The sign is turned for the downward drag
    // so that one limit serves both.
    EXPECT_GT(dy > 0 ? lookUp : -lookUp, 0.1f);
  }
}

TEST_F(InputMapping, ScreenFingersGetSmallIdsClearOfTheDesktopOnes) {
  // Twelve device ids, 1000 to 1011, are more than the ten low numbers. The last two go on at 20,
  // leaving out the range that holds the key fingers such as 13.
  for (long long dev = 0; dev < 12; ++dev) mapper->touch(1000 + dev, TouchPhase::Began, {float(dev * 10), 10});
  world->step(1.0f / 60);
  std::vector<int> ids;
  for (const Touch& t : world->require<InputSystem>().touches()) ids.push_back(t.fingerId);
  // Sorted because the order of the touch list is not what is being tested.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 21}));
  // A motion of a finger that never began is not passed on.
  mapper->touch(42, TouchPhase::Moved, {1, 1});
  world->step(1.0f / 60);
  EXPECT_EQ(world->require<InputSystem>().touchCount(), 12);
}

TEST(Gather, TakesCamerasMeshesLightsAndTextsOfTheScene) {
  auto world = makeWorld(sourcePath("tests/app/fixtures"));
  ASSERT_TRUE(world->require<SceneLoader>().load("boxes").ok);
  world->step(1.0f / 60);
  RenderScene scene;
  gatherWorld(*world, scene);
  // An ASSERT, since the lines below index the first camera.
  ASSERT_EQ(scene.cameras.size(), 1u);
  EXPECT_TRUE(scene.cameras[0].clearColorBuffer);
  EXPECT_FLOAT_EQ(scene.cameras[0].farClip, 200);
  EXPECT_EQ(scene.meshes.size(), 5u);
  ASSERT_EQ(scene.lights.size(), 2u);
  EXPECT_EQ(scene.lights[0].kind, LightItem::Kind::Directional);
  EXPECT_TRUE(scene.lights[0].shadows);
  EXPECT_EQ(scene.lights[1].kind, LightItem::Kind::Point);
  ASSERT_EQ(scene.texts.size(), 1u);
  EXPECT_EQ(scene.texts[0].halign, 1);
  EXPECT_EQ(scene.texts[0].valign, 1);
  // A deactivated object leaves the picture.
  world->findPath("/Crate")->setActive(false);
  RenderScene again;
  // Gathered without a step in between: deactivating an object must take effect at once.
  gatherWorld(*world, again);
  EXPECT_EQ(again.meshes.size(), 4u);
}

// A scene's Environment sets the sky, the ambient light and the fog; switching set-ups (two
// suns, each with its own) switches them, and without one the renderer's daylight haze stays.
TEST(Gather, TheActiveEnvironmentSetsSkyAmbientAndFog) {
  auto world = makeWorld(sourcePath("tests/app/fixtures"));
  ASSERT_TRUE(world->require<SceneLoader>().load("boxes").ok);
  // A default scene holds the renderer's own values, so the check below need not repeat their
  // numbers.
  const RenderScene plain;
  auto setUp = [&](const char* name, Color sky, float fogEnd, bool active) {
    GameObject* o = world->createObject(name);
    auto* e = o->addComponent<Environment>();
    e->skyColor = sky;
    e->fogColor = sky;
    e->ambient = {0.1f, 0.1f, 0.2f, 1};
    e->fogStart = 5;
    e->fogEnd = fogEnd;
    // The fields are filled in before this, so an active set-up starts out complete.
    o->setActive(active);
    return o;
  };
  RenderScene before;
  gatherWorld(*world, before);
  EXPECT_FLOAT_EQ(before.fog.end, plain.fog.end);
  GameObject* dusk = setUp("Dusk", {0.3f, 0.2f, 0.2f, 1}, 70, true);
  GameObject* night = setUp("Night", {0.05f, 0.05f, 0.1f, 1}, 40, false);
  // Both objects exist all the time and only their active flags change, so the values must come
  // from the active one and not from the first or the newest.
  for (bool isNight : {false, true}) {
    SCOPED_TRACE(isNight);
    dusk->setActive(!isNight);
    night->setActive(isNight);
    world->step(1.0f / 60);
    RenderScene scene;
    gatherWorld(*world, scene);
    EXPECT_FLOAT_EQ(scene.fog.end, isNight ? 40 : 70);
    EXPECT_FLOAT_EQ(scene.fog.start, 5);
    // The sky colour reaches the renderer as the camera's clear colour.
    EXPECT_FLOAT_EQ(scene.cameras[0].clearColor.r, isNight ? 0.05f : 0.3f);
    EXPECT_FLOAT_EQ(scene.ambient.b, 0.2f);
  }
  // The surface noise of a mesh is handed on, kept within 0..1.
  world->findPath("/Crate")->getComponent<MeshRenderer>()->noise = 3;
  RenderScene noisy;
  gatherWorld(*world, noisy);
  // The highest noise of all meshes must be the crate's, with its 3 cut down to 1.
  float most = 0;
  for (const auto& m : noisy.meshes) most = std::max(most, m.noise);
  EXPECT_FLOAT_EQ(most, 1.0f);
}

TEST(Gather, HeldButtonsDarkenAndDisabledOnesFade) {
  Color c{1, 0.5f, 0, 1};
  EXPECT_EQ(uiTint(c, false, true), c);
  // Arguments are the colour, held and enabled. Holding multiplies the colour by 0.78, so 0.5
  // becomes 0.39, and leaves alpha alone.
  Color held = uiTint(c, true, true);
  EXPECT_NEAR(held.r, 0.78f, 1e-5f);
  EXPECT_NEAR(held.g, 0.39f, 1e-5f);
  EXPECT_FLOAT_EQ(held.a, 1);
  // Held and disabled at once: the fade to half alpha still applies.
  EXPECT_FLOAT_EQ(uiTint(c, true, false).a, 0.5f);
}

}  // namespace
}  // namespace outpost::test
