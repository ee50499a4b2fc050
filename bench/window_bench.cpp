// Frame time of the windowed client's work per quality level: one World step, gathering the
// scene and the UI, and drawing them with the GL renderer until the GPU is done (glFinish).
// Needs a display: run under `xvfb-run -a -s "-screen 0 1280x720x24"` with
// LIBGL_ALWAYS_SOFTWARE=1 for the software rasteriser's figures.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <string>

#include "app/Renderer.h"
#include "app/SceneGather.h"
#include "engine/Engine.h"
#include "engine/present/QualitySettings.h"
#include "engine/scene/SceneLoader.h"
#include "game/GameTypes.h"

namespace {

using namespace outpost;

// One window and GL context for the whole run: X servers and drivers do not like being
// opened and closed for every case.
struct Gl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

void frameAtQuality(benchmark::State& state, Gl& gl, const std::string& scene) {
  app::Renderer renderer;
  std::string note;
  World world(productTypes(), 1);
  EngineOptions eo;
  eo.contentRoot = std::string(OUTPOST_SOURCE_DIR) + "/content";
  installEngine(world, eo);
  world.setScreenSize(1280, 720);
  if (!renderer.init(app::GlslDialect::Desktop330, note) || !world.require<SceneLoader>().load(scene).ok) {
    state.SkipWithError(("cannot start: " + note).c_str());
    return;
  }
  world.setQualityLevel(int(state.range(0)));
  auto frame = [&] {
    world.step(1.0f / 60);
    app::RenderScene s;
    app::gatherWorld(world, s);
    app::gatherUi(world, s);
    renderer.render(s, 1280, 720, app::renderSettingsFor(world));
    glFinish();
    SDL_GL_SwapWindow(gl.window);
  };
  // Warm up: glyphs, the shadow map, lazily built GL state.
  for (int i = 0; i < 10; ++i) frame();
  for (auto _ : state) frame();
  state.counters["drawCalls"] = renderer.drawCalls();
  state.SetLabel(world.require<QualitySettings>().current().name);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Gl gl;
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || std::string(SDL_GetCurrentVideoDriver()) == "offscreen") {
    std::fprintf(stderr, "window_bench: no display (run under xvfb-run)\n");
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  gl.window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL);
  gl.context = gl.window ? SDL_GL_CreateContext(gl.window) : nullptr;
  if (!gl.context) {
    std::fprintf(stderr, "window_bench: no GL 3.3 core context: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GL_SetSwapInterval(0);
  benchmark::RegisterBenchmark("BM_ArenaFrame1280x720", [&](benchmark::State& s) { frameAtQuality(s, gl, "arena"); })
      ->DenseRange(0, 5)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(2.0)
      ->UseRealTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  SDL_GL_DeleteContext(gl.context);
  SDL_DestroyWindow(gl.window);
  SDL_Quit();
  return 0;
}
