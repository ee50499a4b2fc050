/*
 * Sets up a World with the engine's types and systems, and works out where a running binary finds
 * its content and sounds. installEngine applies the log, resource and preference options before it
 * installs any system, and the two default functions probe the disk relative to the executable.
 */
#include "engine/Engine.h"

#include <filesystem>

#include "engine/prefs/SqlitePreferences.h"

namespace outpost {

void registerCoreTypes(TypeRegistry& r) { r.add<Transform>(); }

void registerEngineTypes(TypeRegistry& r) {
  registerCoreTypes(r);
  registerPhysicsTypes(r);
  registerNavTypes(r);
  registerPresentTypes(r);
  registerUiTypes(r);
}

void installEngine(World& w, const EngineOptions& options) {
  w.log().setEcho(options.echoLog);
  w.resources().setRoot(options.contentRoot);
  w.resources().setSoundFolders({options.soundFolders.begin(), options.soundFolders.end()});
  if (!options.prefsFile.empty()) w.setPreferences(SqlitePreferences::open(options.prefsFile, w.log()));
  installInput(w);
  installUi(w);
  installNav(w);
  installPhysics(w);
  installPresent(w);
  installScenes(w);
}

namespace {
// An unreadable link gives an empty path, so the upward walk in defaultContentRoot does not start
// and the fallback "content" is returned.
std::filesystem::path executableFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}
}  // namespace

std::string defaultContentRoot() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory("content", ec)) return "content";
  for (fs::path dir = executableFolder(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
    if (fs::is_directory(dir / "content", ec)) return (dir / "content").string();
  return "content";
}

std::vector<std::string> defaultSoundFolders() {
  const std::filesystem::path folder = executableFolder() / "sounds";
  std::error_code ec;
  // With an empty executable folder, the path above would be plain "sounds" and match one in the
  // working directory.
  if (executableFolder().empty() || !std::filesystem::is_directory(folder, ec)) return {};
  return {folder.string()};
}

}  // namespace outpost
