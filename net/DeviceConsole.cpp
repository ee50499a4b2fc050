/*
 * Runs console lines against a set of devices, each with its own World and Console. run() reads
 * the first word: device, net and, once there are several devices, step are handled here, and
 * other lines go to the console of the device at current_. The constructor adds the first device,
 * so current_ can index devices_ without a check. The command functions refuse bad input by
 * throwing NetCommandError, which run() turns into an answer with ok false and the error text.
 */
#include "net/DeviceConsole.h"

#include <charconv>
#include <cmath>

namespace outpost::net {

namespace {
struct NetCommandError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Json okAnswer() { return Json{{"ok", true}}; }

// from_chars accepts "inf" and "nan" and stops at the first character it cannot use, so both
// finiteness and the end pointer are checked: "12x" leaves p at the x and is refused. Both bounds
// are themselves allowed.
double number(const std::string& s, const char* what, double lo, double hi) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < lo || v > hi)
    throw NetCommandError(std::string(what) + " must be a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" + s + "'");
  return v;
}

std::string need(ArgReader& a, const char* usage) {
  auto s = a.next();
  if (!s) throw NetCommandError(std::string("usage: ") + usage);
  return *s;
}

void noMore(ArgReader& a, const char* usage) {
  if (!a.atEnd()) throw NetCommandError(std::string("usage: ") + usage);
}
}  // namespace

DeviceConsole::DeviceConsole(WorldMaker make, NetSettings settings, std::shared_ptr<EmbeddedHost> host)
    : make_(std::move(make)), settings_(std::move(settings)), host_(std::move(host)) {
  add("A");
}

DeviceConsole::~DeviceConsole() {
  // Consoles and Worlds go before the host their links point at.
  devices_.clear();
}

DeviceConsole::Device& DeviceConsole::add(const std::string& name) {
  auto d = std::make_unique<Device>();
  d->name = name;
  // devices_.empty() is true here only for the first device, so the push must stay below the two
  // calls that ask.
  d->world = make_(name, devices_.empty());
  d->client = &installNetwork(*d->world, settings_, host_, devices_.empty());
  d->console = std::make_unique<Console>(*d->world);
  // Devices are held by pointer, so a reference to one stays good when the vector grows.
  devices_.push_back(std::move(d));
  return *devices_.back();
}

bool DeviceConsole::quitRequested() const {
  for (auto& d : devices_)
    if (d->console->quitRequested()) return true;
  return false;
}

Json DeviceConsole::run(const std::string& line) {
  ArgReader a(line);
  try {
    auto cmd = a.next();
    if (cmd && *cmd == "device") return cmdDevice(a);
    if (cmd && *cmd == "net") return cmdNet(a);
    if (cmd && *cmd == "step" && devices_.size() > 1) return cmdStep(a);
  } catch (const NetCommandError& e) {
    return Json{{"ok", false}, {"error", e.what()}};
  } catch (const std::runtime_error& e) {  // the argument reader's quoting errors
    return Json{{"ok", false}, {"error", e.what()}};
  }
  // Outside the try, so what the device's console throws is not caught here. It gets the whole
  // line, not what the reader has left.
  return devices_[current_]->console->run(line);
}

Json DeviceConsole::cmdDevice(ArgReader& a) {
  const char* usage = "device <name>";
  std::string name = need(a, usage);
  noMore(a, usage);
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i]->name == name) {
      current_ = i;
      Json r = okAnswer();
      r["device"] = name;
      r["created"] = false;
      return r;
    }
  // The device made by the constructor counts too, so 15 more can be added.
  if (devices_.size() >= 16) throw NetCommandError("at most 16 devices");
  add(name);
  // Set after add() has returned: if building the World throws, the current device stays as it
  // was.
  current_ = devices_.size() - 1;
  Json r = okAnswer();
  r["device"] = name;
  r["created"] = true;
  return r;
}

Json DeviceConsole::cmdStep(ArgReader& a) {
  const char* usage = "step [n] [dt]";
  double n = 1, dt = 1.0 / 60;
  if (auto s = a.next()) n = number(*s, "frame count", 0, 1e7);
  if (auto s = a.next()) dt = number(*s, "frame time", 0, 3600);
  noMore(a, usage);
  // 2.5 passes the range check but differs from its floor, 2. After this test the cast to int64_t
  // loses nothing.
  if (n != std::floor(n)) throw NetCommandError("frame count must be a whole number");
  // Devices advance together, frame by frame: with two of them, "step 3" steps both once, then
  // both again, then both a third time. Quit is checked between rounds, so a round once begun is
  // finished for every device.
  for (int64_t i = 0; i < static_cast<int64_t>(n) && !quitRequested(); ++i)
    for (auto& d : devices_) d->world->step(static_cast<float>(dt));
  World& w = current();
  Json r = okAnswer();
  r["frame"] = w.frameCount();
  r["time"] = w.time();
  return r;
}

Json DeviceConsole::status(Device& d) const {
  Client& c = *d.client;
  Json r = okAnswer();
  r["state"] = stateName(c.state());
  // Outside a room these keys are still present, with an empty Json as value.
  r["room"] = c.inRoom() ? Json(c.roomName()) : Json();
  r["actor"] = c.inRoom() ? Json(c.localActor()) : Json();
  r["master"] = c.inRoom() ? Json(c.masterActor()) : Json();
  r["level"] = c.inRoom() && !c.roomLevel().empty() ? Json(c.roomLevel()) : Json();
  Json players = Json::array();
  for (auto& p : c.players()) players.push_back({{"actor", p.actor}, {"name", p.name}});
  r["players"] = players;
  Json rooms = Json::array();
  for (auto& room : c.rooms())
    rooms.push_back({{"name", room.name}, {"players", room.players}, {"open", room.open}, {"listed", room.listed}});
  r["rooms"] = rooms;
  r["playersInRooms"] = c.playersInRooms();
  r["service"] = c.serviceLabel();
  r["device"] = d.name;
  return r;
}

Json DeviceConsole::cmdNet(ArgReader& a) {
  const char* usage = "net status | server <host:port|embedded> | fault <loss> <delay ms> [jitter ms] | drop | version <text>";
  std::string sub = need(a, usage);
  Device& d = *devices_[current_];
  if (sub == "status") {
    noMore(a, usage);
    return status(d);
  }
  if (sub == "server") {
    std::string target = need(a, "net server <host:port>");
    noMore(a, usage);
    std::string error;
    if (!useService(*d.client, target, host_.get(), error)) throw NetCommandError(error);
    Json r = okAnswer();
    r["service"] = target;
    return r;
  }
  if (sub == "fault") {
    // Starts from the defaults, so a jitter left out does not keep its earlier value. The hub is
    // touched only after all arguments have passed, and the settings then hold for every link on
    // it.
    FaultSettings f;
    f.loss = number(need(a, "net fault <loss 0..1> <delay ms> [jitter ms]"), "loss", 0, 1);
    f.delayMs = number(need(a, "net fault <loss 0..1> <delay ms> [jitter ms]"), "delay", 0, 60000);
    if (auto s = a.next()) f.jitterMs = number(*s, "jitter", 0, 60000);
    noMore(a, usage);
    host_->hub().setFaults(f);
    Json r = okAnswer();
    r["loss"] = f.loss;
    r["delay"] = f.delayMs;
    r["jitter"] = f.jitterMs;
    return r;
  }
  if (sub == "drop") {
    noMore(a, usage);
    // Read before the drop, so the answer tells whether there was a connection to end.
    bool was = d.client->state() != ClientState::Disconnected;
    d.client->dropConnection();
    Json r = okAnswer();
    r["dropped"] = was;
    return r;
  }
  if (sub == "version") {
    // The rest of the line, verbatim: an answer may hold blanks; \n stands for a line break.
    std::string text = a.rest();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      // A backslash counts as an escape only before n or another backslash, and the pair is
      // consumed whole. The four characters 1\n2 become 1, a line break, 2, while \\n becomes a
      // backslash and an n. A backslash before anything else, or at the very end, is copied as it
      // is.
      if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
        out += text[i + 1] == 'n' ? '\n' : '\\';
        ++i;
      } else {
        out += text[i];
      }
    }
    *host_->versionAnswer() = out;
    Json r = okAnswer();
    r["version"] = out;
    return r;
  }
  throw NetCommandError(std::string("usage: ") + usage);
}

}  // namespace outpost::net
