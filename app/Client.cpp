// The windowed client: an SDL2 window with a GL 3.3 core context (through libepoxy), the
// World stepped by real frame time, rendered by every active camera and the UI, fed by touch,
// mouse and keyboard, and heard through an SDL audio device.
#include "app/Client.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Audio.h"
#include "app/FrameScript.h"
#include "app/InputMapper.h"
#include "app/Png.h"
#include "app/Renderer.h"
#include "app/SceneGather.h"
#include "engine/Engine.h"
#include "engine/console/Console.h"
#include "engine/present/QualitySettings.h"
#include "engine/prefs/SqlitePreferences.h"
#include "engine/scene/SceneLoader.h"
#include "engine/present/Camera.h"
#include "engine/present/RenderComponents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/GameTypes.h"
#include "game/helpers/FreeCamera.h"
#include "net/Network.h"

namespace outpost {
namespace {

constexpr const char* kUsage =
    "usage: outpost [--content DIR] [--prefs FILE] [--seed N] [--scene NAME|INDEX] [--size WxH]\n"
    "               [--quality N] [--frames N] [--screenshot FILE] [--frame-script FILE]\n"
    "               [--fixed-dt SECONDS] [--report FILE] [--watch PATH]...\n"
    "               [--settings FILE] [--service embedded|HOST:PORT] [--version-url URL]\n"
    "               [--ca-file FILE] [--host-lan PORT] [--net-tick N]\n"
    "       outpost --headless ...   (the automation console, no window)\n";

struct ClientOptions {
  std::string content, prefs, scene = "0", screenshot, frameScript, report;
  uint64_t seed = 1;
  int width = 1280, height = 720;
  long frames = 0;  // 0: until the window closes
  int quality = -1;
  float fixedDt = 0;
  std::vector<std::string> watch;
  std::vector<std::pair<std::string, std::string>> net;  // the network's options
};

// What the client writes to --report: exit status and figures, so that a test under a
// wrapper that hides the exit status still reads them.
struct Report {
  std::string file;
  Json j = Json::object();
  void write(int status) {
    if (file.empty()) return;
    j["status"] = status;
    std::ofstream out(file, std::ios::trunc);
    out << j.dump(2) << "\n";
  }
};

int fail(Report& report, int status, const std::string& message) {
  std::cerr << "outpost: " << message << "\n";
  report.j["error"] = message;
  report.write(status);
  return status;
}

template <class T>
bool parseNumber(const std::string& s, T& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}


std::optional<std::string> parseOptions(int argc, char** argv, ClientOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    std::optional<std::string> v;
    if (a == "--help" || a == "-h") return std::string("help");
    if (a == "--content" || a == "--prefs" || a == "--scene" || a == "--screenshot" || a == "--frame-script" ||
        a == "--report" || a == "--watch" || a == "--seed" || a == "--size" || a == "--frames" ||
        a == "--quality" || a == "--fixed-dt") {
      v = value();
      if (!v || v->empty()) return a + " needs a value";
    } else if (net::NetSettings::isOption(a)) {
      v = value();
      if (!v || v->empty()) return a + " needs a value";
      o.net.push_back({a, *v});
      continue;
    } else {
      return "unknown option '" + a + "'";
    }
    const std::string& s = *v;
    if (a == "--content") o.content = s;
    else if (a == "--prefs") o.prefs = s;
    else if (a == "--scene") o.scene = s;
    else if (a == "--screenshot") o.screenshot = s;
    else if (a == "--frame-script") o.frameScript = s;
    else if (a == "--report") o.report = s;
    else if (a == "--watch") o.watch.push_back(s);
    else if (a == "--seed") {
      if (!parseNumber(s, o.seed)) return "--seed takes a whole number from 0, not '" + s + "'";
    } else if (a == "--frames") {
      if (!parseNumber(s, o.frames) || o.frames < 1) return "--frames takes a whole number from 1, not '" + s + "'";
    } else if (a == "--quality") {
      if (!parseNumber(s, o.quality) || o.quality < 0) return "--quality takes a level from 0, not '" + s + "'";
    } else if (a == "--fixed-dt") {
      if (!parseNumber(s, o.fixedDt) || !(o.fixedDt > 0 && o.fixedDt <= 1))
        return "--fixed-dt takes seconds in (0, 1], not '" + s + "'";
    } else if (a == "--size") {
      auto x = s.find('x');
      if (x == std::string::npos || !parseNumber(s.substr(0, x), o.width) ||
          !parseNumber(s.substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 8192 ||
          o.height > 8192)
        return "--size takes WIDTHxHEIGHT in pixels (64 to 8192), not '" + s + "'";
    }
  }
  if (!o.screenshot.empty() && o.frames == 0) return std::string("--screenshot needs --frames N");
  return std::nullopt;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// Area-averaged, so that a small screenshot for the docs keeps thin text readable.
std::vector<uint8_t> downscale(const std::vector<uint8_t>& px, int w, int h, int tw, int& th) {
  th = std::max(1, int(std::lround(double(h) * tw / w)));
  std::vector<uint8_t> out(size_t(tw) * size_t(th) * 3);
  for (int y = 0; y < th; ++y) {
    const int y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
    for (int x = 0; x < tw; ++x) {
      const int x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
      for (int c = 0; c < 3; ++c) {
        unsigned sum = 0;
        for (int yy = y0; yy < y1; ++yy)
          for (int xx = x0; xx < x1; ++xx) sum += px[(size_t(yy) * size_t(w) + size_t(xx)) * 3 + size_t(c)];
        out[(size_t(y) * size_t(tw) + size_t(x)) * 3 + size_t(c)] = uint8_t(sum / unsigned((y1 - y0) * (x1 - x0)));
      }
    }
  }
  return out;
}

bool saveScreenshot(app::Renderer& r, int w, int h, const std::string& file, int width, std::string& error) {
  std::vector<uint8_t> px = r.readPixels(w, h);
  if (width > 0 && width < w) {
    int th = 0;
    std::vector<uint8_t> small = downscale(px, w, h, width, th);
    return app::writePng(file, small.data(), width, th, 3, &error);
  }
  return app::writePng(file, px.data(), w, h, 3, &error);
}

// Frame times of the run, for the F3 readout and the report.
struct FrameStats {
  std::vector<float> ms;
  float recentAverage() const {
    const size_t n = std::min<size_t>(ms.size(), 30);
    if (n == 0) return 0;
    float s = 0;
    for (size_t i = ms.size() - n; i < ms.size(); ++i) s += ms[i];
    return s / float(n);
  }
  Json summary() const {
    // The first frames build glyphs and compile shaders lazily: leave them out.
    std::vector<float> v(ms.begin() + long(std::min<size_t>(ms.size(), 5)), ms.end());
    if (v.empty()) return Json::object();
    std::sort(v.begin(), v.end());
    float sum = 0;
    for (float x : v) sum += x;
    return {{"frames", v.size()},
            {"meanMs", sum / float(v.size())},
            {"medianMs", v[v.size() / 2]},
            {"p95Ms", v[std::min(v.size() - 1, v.size() * 95 / 100)]}};
  }
};

}  // namespace

// Typing into the edited input field: text appends, backspace removes the last character,
// return ends the edit. True when the event was the field's.
static bool editField(UISystem& ui, InputField& field, const SDL_Event& ev) {
  if (ev.type == SDL_TEXTINPUT) {
    field.text += ev.text.text;
    return true;
  }
  if (ev.type != SDL_KEYDOWN && ev.type != SDL_KEYUP) return false;
  const SDL_Keycode k = ev.key.keysym.sym;
  if (k == SDLK_ESCAPE || (k >= SDLK_F1 && k <= SDLK_F12)) return false;
  if (ev.type == SDL_KEYDOWN && k == SDLK_BACKSPACE && !field.text.empty()) {
    size_t n = field.text.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(field.text[n]) & 0xC0) == 0x80) --n;  // whole UTF-8 character
    field.text.erase(n);
  } else if (ev.type == SDL_KEYDOWN && (k == SDLK_RETURN || k == SDLK_KP_ENTER)) {
    ui.endEditing();
  }
  return true;  // other keys are typing, not game controls
}

// Links the game asked to open since the last frame go to the desktop's browser. Only web
// links: a scene's text must not be able to start arbitrary handlers on the player's machine.
static void openNewLinks(World& world, size_t& opened) {
  const auto& urls = world.openedURLs();
  for (; opened < urls.size(); ++opened) {
    const std::string& url = urls[opened];
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
      world.log().warning("not opening a link that is not a web address: " + url);
      continue;
    }
    if (SDL_OpenURL(url.c_str()) != 0) world.log().warning(std::string("could not open link: ") + SDL_GetError());
  }
}

// Where an object is on the last frame, in screen pixels (x, y from the bottom-left, width,
// height): a UI element's rectangle, or the projected bounds of the meshes at and below a 3D
// object as the main camera sees them, cut to the screen. Nothing for an object that shows
// neither. For tests and tools that check a layout from outside.
static std::optional<Rect> screenRectOf(World& world, GameObject& o) {
  if (auto* rt = o.getComponent<RectTransform>(); rt && Canvas::rootCanvasOf(o)) return rt->screenRect();
  Camera* cam = Camera::main(world);
  if (!cam) return std::nullopt;
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  auto visit = [&](GameObject& g, auto& self) -> void {
    if (!g.activeInHierarchy()) return;
    if (auto* m = g.getComponent<MeshRenderer>(); m && m->isActiveAndEnabled()) {
      const Transform& t = g.transform();
      for (int c = 0; c < 8; ++c) {
        const Vec3 local{c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f};
        const Vec3 s = cam->worldToScreenPoint(t.transformPoint(local));
        if (s.z <= 0) continue;  // behind the camera
        x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y);
      }
    }
    for (GameObject* ch : g.children()) self(*ch, self);
  };
  visit(o, visit);
  x0 = std::max(x0, 0.0f), y0 = std::max(y0, 0.0f);
  x1 = std::min(x1, float(world.screenWidth())), y1 = std::min(y1, float(world.screenHeight()));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

int runWindowedClient(int argc, char** argv) {
  ClientOptions opt;
  Report report;
  // Found first, so that even a refused command line leaves its status there.
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--report") report.file = argv[i + 1];
  if (auto err = parseOptions(argc, argv, opt)) {
    if (*err == "help") {
      std::cout << kUsage;
      return 0;
    }
    std::cerr << kUsage;
    return fail(report, 2, *err);
  }

  std::optional<app::FrameScript> script;
  if (!opt.frameScript.empty()) {
    try {
      script = app::FrameScript::load(opt.frameScript);
    } catch (const std::exception& e) {
      return fail(report, 2, e.what());
    }
  }

  // ---- the window
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // SDL falls back to its offscreen driver when no display answers; a window nobody can see
  // is not a game, unless someone asked for that driver by name.
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  const bool initialised = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  const char* driver = initialised ? SDL_GetCurrentVideoDriver() : nullptr;
  const bool invisible = driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") &&
                         !(requested && *requested);
  if (!initialised || invisible || SDL_GetNumVideoDisplays() < 1) {
    std::string why = invisible ? "only SDL's " + std::string(driver) + " video driver is available" : SDL_GetError();
    SDL_Quit();
    return fail(report, 2,
                "no display found (" + (why.empty() ? std::string("no video display") : why) +
                    "). On a machine without a screen run it under a virtual one: xvfb-run -a -s \"-screen 0 "
                    "1280x720x24\" outpost ...; or use `outpost --headless` for the automation console.");
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("Outpost", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opt.width,
                                        opt.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::string why = SDL_GetError();
    SDL_Quit();
    return fail(report, 2, "cannot open a window (" + why + "). Run `outpost --headless` for the console instead.");
  }
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    std::string why = SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return fail(report, 1, "cannot create an OpenGL 3.3 core context (" + why + ")");
  }
  // Screenshots and measurements want every frame; a player wants no tearing.
  SDL_GL_SetSwapInterval(opt.frames > 0 ? 0 : 1);
  const char* glRenderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  report.j["gl"] = {{"renderer", glRenderer ? glRenderer : "?"}, {"version", glVersion ? glVersion : "?"}};

  int status = 0;
  {
    app::Renderer renderer;
    std::string rendererNote;
    if (!renderer.init(app::GlslDialect::Desktop330, rendererNote)) {
      SDL_GL_DeleteContext(gl);
      SDL_DestroyWindow(window);
      SDL_Quit();
      return fail(report, 1, "the renderer cannot start: " + rendererNote);
    }
    if (!rendererNote.empty()) std::cerr << "outpost: " << rendererNote << "; text is not drawn\n";
    report.j["fonts"] = {{"regular", renderer.text().files().regular},
                         {"cjk", renderer.text().files().cjkRegular}};

    // ---- the World
    World world(productTypes(), opt.seed);
    EngineOptions eo;
    eo.contentRoot = opt.content.empty() ? defaultContentRoot() : opt.content;
    eo.soundFolders = defaultSoundFolders();
    eo.prefsFile = opt.prefs.empty() ? defaultPrefsFile() : opt.prefs;
    eo.echoLog = true;
    try {
      installEngine(world, eo);
    } catch (const std::exception& e) {
      SDL_GL_DeleteContext(gl);
      SDL_DestroyWindow(window);
      SDL_Quit();
      return fail(report, 1, std::string("cannot start the engine: ") + e.what());
    }
    // The network: the embedded host runs in this process (and takes other devices over UDP
    // with --host-lan); the settings may point at an outpost-server instead.
    net::NetSettings netSettings;
    std::string netError;
    std::shared_ptr<net::EmbeddedHost> netHost;
    if (!net::NetSettings::fromOptions(opt.net, netSettings, netError)) {
      status = fail(report, 2, netError);
    } else {
      netHost = std::make_shared<net::EmbeddedHost>(world.types(), opt.seed, [](const std::string& l) {
        std::cerr << "service: " << l << "\n";
      });
      if (netSettings.hostLanPort > 0 && !netHost->openLan(static_cast<uint16_t>(netSettings.hostLanPort), netError))
        status = fail(report, 1, netError);
      else
        net::installNetwork(world, netSettings, netHost, true);
    }
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    world.setScreenSize(dw, dh);
    // Without --quality the level the settings stored: "QualutySet" holds 2, 3 or 5, and
    // anything else (a first start) means 2, as the menu's settings read it.
    if (opt.quality >= 0) {
      world.setQualityLevel(opt.quality);
    } else {
      const int stored = world.prefs().getInt("QualutySet");
      world.setQualityLevel(stored == 5 || stored == 3 ? stored : 2);
    }

    auto* loader = world.system<SceneLoader>();
    if (!loader) {
      status = fail(report, 1, "this build has no scene loader");
    } else if (status != 0) {
    } else if (SceneResult r = loader->load(opt.scene); !r.ok) {
      status = fail(report, 1, "cannot load the scene '" + opt.scene + "': " + r.error);
    }
    if (status == 0) {
      report.j["scene"] = world.sceneName();

      app::AudioOut audio;
      std::string audioError;
      const bool sound = audio.open(audioError);
      if (!sound) std::cerr << "outpost: no sound device (" << audioError << "); playing silently\n";
      report.j["audio"] = sound;

      app::InputMapper input(world);
      std::optional<Console> console;  // for the frame script's console lines
      input.setScreen(dw, dh);
      FrameStats stats;
      bool showFrameTime = false, running = true;
      long frame = 0;
      size_t linksOpened = 0;  // of world.openedURLs(), handed to the browser so far
      auto last = std::chrono::steady_clock::now();
      std::vector<std::pair<std::string, int>> screenshotsDue;  // file, width (0: the window's)

      auto applyKey = [&](const std::string& name, bool down) {
        if (down && name == "f3") {
          showFrameTime = !showFrameTime;
        } else if (down && name == "f2") {
          // The scene's free cameras (a debug aid): on, or back to the game's view.
          for (FreeCamera* f : world.findObjectsOfType<FreeCamera>(true)) f->setEnabled(!f->enabled());
        } else if (down && name == "f4") {
          auto* q = world.system<QualitySettings>();
          int count = q ? int(q->levels().size()) : 1;
          world.setQualityLevel((std::clamp(world.qualityLevel(), 0, count - 1) + 1) % std::max(1, count));
          std::cerr << "outpost: quality " << world.qualityLevel() << (q ? " (" + q->current().name + ")" : "")
                    << "\n";
        } else {
          input.key(name, down);
        }
      };

      while (running) {
        // ---- input
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const float sx = ww > 0 ? float(dw) / float(ww) : 1, sy = wh > 0 ? float(dh) / float(wh) : 1;
        world.setScreenSize(dw, dh);
        input.setScreen(dw, dh);
        auto mousePos = [&](int x, int y) { return Vec2{float(x) * sx, float(dh) - float(y) * sy}; };
        // Text typed while an input field is being edited goes into it (with the platform's
        // on-screen keyboard where there is one) instead of reaching the game's keys.
        auto* ui = world.system<UISystem>();
        InputField* editing = ui ? ui->focusedInputField() : nullptr;
        if ((editing != nullptr) != (SDL_IsTextInputActive() == SDL_TRUE)) {
          if (editing) SDL_StartTextInput();
          else SDL_StopTextInput();
        }
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
          if (InputField* f = ui ? ui->focusedInputField() : nullptr; f && editField(*ui, *f, ev)) continue;
          switch (ev.type) {
            case SDL_QUIT: running = false; break;
            case SDL_WINDOWEVENT:
              if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.releaseAll();
              break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
              // Normalised, y down; the game wants pixels, y up.
              Vec2 p{ev.tfinger.x * float(dw), (1.0f - ev.tfinger.y) * float(dh)};
              TouchPhase ph = ev.type == SDL_FINGERDOWN   ? TouchPhase::Began
                              : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Moved;
              input.touch(static_cast<long long>(ev.tfinger.fingerId), ph, p);
              break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
              if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // already seen as a finger
              if (ev.button.button == SDL_BUTTON_LEFT || ev.button.button == SDL_BUTTON_RIGHT)
                input.mouseButton(ev.button.button == SDL_BUTTON_LEFT ? 1 : 3, ev.type == SDL_MOUSEBUTTONDOWN,
                                  mousePos(ev.button.x, ev.button.y));
              break;
            case SDL_MOUSEMOTION:
              if (ev.motion.which != SDL_TOUCH_MOUSEID) input.mouseMove(mousePos(ev.motion.x, ev.motion.y));
              break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
              if (ev.key.repeat) break;
              applyKey(lower(SDL_GetKeyName(ev.key.keysym.sym)), ev.type == SDL_KEYDOWN);
              break;
            default: break;
          }
        }
        if (script)
          for (const app::ScriptEvent& e : script->eventsAt(frame)) {
            using K = app::ScriptEvent::Kind;
            if (e.kind == K::Touch) {
              TouchPhase ph;
              parseTouchPhase(e.phase, ph);
              input.finger(e.finger, ph, {e.x, e.y});
            } else if (e.kind == K::Key) {
              applyKey(e.name, e.phase == "down");
            } else if (e.kind == K::Mouse) {
              if (e.phase == "move") input.mouseMove({e.x, e.y});
              else input.mouseButton(e.name == "left" ? 1 : 3, e.phase == "down", {e.x, e.y});
            } else if (e.kind == K::Screenshot) {
              screenshotsDue.push_back({e.name, e.width});
            } else if (e.kind == K::Quit) {
              running = false;
            } else if (e.kind == K::Console) {
              if (!console) console.emplace(world);
              const Json answer = console->run(e.name);
              if (!answer.value("ok", false)) {
                std::cerr << "outpost: frame " << frame << ": console '" << e.name << "': " << answer.dump() << "\n";
                report.j["consoleError"] = answer;
                status = 1;
                running = false;
              }
            }
          }

        input.applyAxes();

        // ---- the frame
        auto now = std::chrono::steady_clock::now();
        float realDt = std::chrono::duration<float>(now - last).count();
        last = now;
        // A stall (a debugger, a dragged window) is not a leap in game time.
        float dt = opt.fixedDt > 0 ? opt.fixedDt : std::clamp(realDt, 0.0001f, 0.1f);
        world.step(dt);
        audio.update(world);

        app::RenderScene scene;
        app::gatherWorld(world, scene);
        app::gatherUi(world, scene);
        const app::RenderSettings rs = app::renderSettingsFor(world);
        if (showFrameTime) {
          app::UiItem t;
          t.kind = app::UiItem::Kind::Text;
          float ms = stats.recentAverage();
          char buf[128];
          auto* q = world.system<QualitySettings>();
          std::snprintf(buf, sizeof buf, "%.1f ms  %.0f fps  quality %d %s", ms, ms > 0 ? 1000.0f / ms : 0.0f,
                        world.qualityLevel(), q ? q->current().name.c_str() : "");
          t.text = buf;
          t.pixelSize = 15;
          t.color = {1, 1, 0.3f, 1};
          // At the bottom edge, centred: the HUD keeps the corners and the top, the buttons
          // stand clear of the bottom edge, and the sticks are drawn over only the scene.
          const float w = 340, h = 24;
          app::UiItem bg;
          bg.kind = app::UiItem::Kind::Rect;
          bg.color = {0, 0, 0, 0.5f};
          bg.rect = {std::floor((float(dw) - w) / 2), 0, w, h};
          t.rect = {bg.rect.x + 6, 0, w - 12, h};
          t.valign = 1;
          t.wrap = false;
          scene.ui.push_back(bg);
          scene.ui.push_back(t);
        }
        renderer.render(scene, dw, dh, rs);
        glFinish();  // the frame's time includes the GPU's work, not only its submission
        const auto drawn = std::chrono::steady_clock::now();
        stats.ms.push_back(std::chrono::duration<float, std::milli>(drawn - now).count());

        ++frame;
        const bool lastFrame = opt.frames > 0 && frame >= opt.frames;
        if (lastFrame && !opt.screenshot.empty()) screenshotsDue.push_back({opt.screenshot, 0});
        for (const auto& [file, width] : screenshotsDue) {
          std::string error;
          if (!saveScreenshot(renderer, dw, dh, file, width, error)) {
            std::cerr << "outpost: screenshot failed: " << error << "\n";
            status = 1;
          }
        }
        screenshotsDue.clear();
        SDL_GL_SwapWindow(window);
        openNewLinks(world, linksOpened);
        if (lastFrame || world.quitRequested()) running = false;
      }

      report.j["frames"] = frame;
      report.j["screen"] = {dw, dh};
      report.j["quality"] = world.qualityLevel();
      if (auto* q = world.system<QualitySettings>()) report.j["qualityName"] = q->current().name;
      report.j["frameTime"] = stats.summary();
      report.j["drawCalls"] = renderer.drawCalls();
      // Characters some text asked for that no installed font has: drawn as boxes.
      Json undrawn = Json::array();
      for (char32_t cp : renderer.text().undrawn()) undrawn.push_back(static_cast<unsigned>(cp));
      report.j["undrawnCharacters"] = undrawn;
      Json watched = Json::object();
      for (const std::string& path : opt.watch) {
        GameObject* o = world.findPath(path);
        if (!o) {
          watched[path] = nullptr;
          continue;
        }
        Vec3 p = o->transform().position(), e = o->transform().eulerAngles();
        watched[path] = {{"position", {p.x, p.y, p.z}}, {"rotation", {e.x, e.y, e.z}},
                         {"activeInHierarchy", o->activeInHierarchy()}};
        if (auto rect = screenRectOf(world, *o)) watched[path]["screenRect"] = {rect->x, rect->y, rect->width, rect->height};
      }
      report.j["objects"] = watched;
    }
  }
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  report.write(status);
  return status;
}

}  // namespace outpost
