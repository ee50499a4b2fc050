// outpost: the windowed game, or with --headless the automation console on a World with no
// window. The console reads one command a line from a script or standard input and prints one
// JSON answer a line, flushed at once so that a driving process can wait for each answer.
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/console/Console.h"
#include "engine/prefs/SqlitePreferences.h"
#include "game/GameTypes.h"
#include "net/DeviceConsole.h"
#ifdef OUTPOST_WITH_WINDOW
#include "app/Client.h"
#endif

namespace {

constexpr const char* kUsage =
    "usage: outpost --headless [--content DIR] [--prefs FILE] [--seed N] [--script FILE] [--strict] [--echo-log]\n"
    "                          [--settings FILE] [--service embedded|HOST:PORT] [--version-url URL]\n"
    "                          [--ca-file FILE] [--host-lan PORT] [--net-tick N]\n"
    "       outpost            (the windowed game)\n";

// An empty `content` or `prefs` means the default place, and an empty `script` means standard
// input. `netOptions` keeps name and value as typed; they are checked in runHeadless().
struct HeadlessOptions {
  std::string content;
  std::string prefs;
  std::string script;
  uint64_t seed = 1;
  bool strict = false;
  bool echoLog = false;
  std::vector<std::pair<std::string, std::string>> netOptions;
};

// Returns the exit status for wrong usage, 2, so callers can end with it directly. Status 1 is
// kept for a failed start and for a failed command under --strict.
int badOption(const std::string& why) {
  std::cerr << "outpost: " << why << "\n" << kUsage;
  return 2;
}


int runHeadless(const HeadlessOptions& opt) {
  std::ifstream file;
  if (!opt.script.empty()) {
    file.open(opt.script);
    if (!file) return badOption("cannot read the script '" + opt.script + "'");
  }
  // `in` only refers to `file` or std::cin, so `file` has to live as long as the command loop.
  std::istream& in = opt.script.empty() ? std::cin : file;

  std::error_code ec;
  // With `ec` given, a path that cannot be examined counts as no folder instead of throwing.
  if (!opt.content.empty() && !std::filesystem::is_directory(opt.content, ec))
    return badOption("the content folder '" + opt.content + "' does not exist");

  outpost::net::NetSettings net;
  std::string netError;
  if (!outpost::net::NetSettings::fromOptions(opt.netOptions, net, netError)) return badOption(netError);

  // Every device: its own World with the same content and seed; the first one keeps the
  // product's preference store, the others one in memory each.
  auto makeWorld = [&](const std::string&, bool first) {
    auto world = std::make_unique<outpost::World>(outpost::productTypes(), opt.seed);
    outpost::EngineOptions eo;
    eo.contentRoot = opt.content.empty() ? outpost::defaultContentRoot() : opt.content;
    eo.soundFolders = outpost::defaultSoundFolders();
    // The other devices leave `prefsFile` unset, so two worlds never write to one store.
    if (first) eo.prefsFile = opt.prefs.empty() ? outpost::defaultPrefsFile() : opt.prefs;
    eo.echoLog = opt.echoLog;
    outpost::installEngine(*world, eo);
    return world;
  };
  bool echo = opt.echoLog;
  // `echo` is copied into the callback, since the host is shared and must not depend on a local
  // variable of this function.
  auto host = std::make_shared<outpost::net::EmbeddedHost>(outpost::productTypes(), opt.seed, [echo](const std::string& l) {
    if (echo) std::cerr << "service: " << l << "\n";
  });
  if (net.hostLanPort > 0) {
    // Opened before the devices are built, so a port that cannot be opened ends the run before any
    // world exists.
    if (!host->openLan(static_cast<uint16_t>(net.hostLanPort), netError)) {
      std::cerr << "outpost: " << netError << "\n";
      return 1;
    }
  }
  std::unique_ptr<outpost::net::DeviceConsole> devices;
  try {
    devices = std::make_unique<outpost::net::DeviceConsole>(makeWorld, net, host);
  } catch (const std::exception& e) {
    std::cerr << "outpost: cannot start the engine: " << e.what() << "\n";
    return 1;
  }
  auto& console = *devices;
  std::string line;
  while (outpost::readCommandLine(in, line)) {
    if (outpost::isConsoleComment(line)) continue;
    outpost::Json answer = console.run(line);
    std::cout << outpost::formatAnswer(answer) << std::endl;
    // Tested after the answer is printed, so the reader still sees the failure that ended the run.
    // An answer without "ok" counts as failed.
    if (opt.strict && !answer.value("ok", false)) return 1;
    if (console.quitRequested()) break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  // A first pass over all arguments, so --headless may stand anywhere and the windowed client gets
  // the untouched argument list.
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--headless") headless = true;
  if (!headless) {
#ifdef OUTPOST_WITH_WINDOW
    return outpost::runWindowedClient(argc, argv);
#else
    return badOption("this build has no window; run with --headless");
#endif
  }
  HeadlessOptions opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument and moves `i` past it, so the loop does not read the value as an
    // option. False at the end of the line.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--headless") {
      continue;
    } else if (a == "--strict") {
      opt.strict = true;
    } else if (a == "--echo-log") {
      opt.echoLog = true;
    } else if (a == "--content" || a == "--prefs" || a == "--script") {
      std::string& out = a == "--content" ? opt.content : a == "--prefs" ? opt.prefs : opt.script;
      // An empty value is refused because runHeadless() would take it for "not given" and use the
      // default without a word.
      if (!value(out) || out.empty()) return badOption(a + " needs a value");
    } else if (a == "--seed") {
      std::string s;
      if (!value(s)) return badOption("--seed needs a value");
      // The whole text must be used up: "12x" stops at the x and is refused, as are "-1" and a
      // number beyond 64 bits.
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), opt.seed);
      if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return badOption("--seed takes a whole number from 0, not '" + s + "'");
    } else if (outpost::net::NetSettings::isOption(a)) {
      std::string v;
      if (!value(v)) return badOption(a + " needs a value");
      opt.netOptions.push_back({a, v});
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else {
      return badOption("unknown option '" + a + "'");
    }
  }
  return runHeadless(opt);
}
