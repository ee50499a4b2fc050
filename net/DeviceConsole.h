#pragma once
// The automation console over several devices: each device is its own World with its own
// console, all on one embedded host (the in-process transport), stepped together. It takes the
// commands that concern devices and the network (device, step, net ...) and hands every other
// line to the current device's console. docs/CONSOLE.md describes the commands.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "net/Network.h"

namespace outpost::net {

class DeviceConsole {
 public:
  // Builds a device's World with the engine installed (content, preferences: the first device
  // gets the product's store, the others one in memory each); the network is added here.
  using WorldMaker = std::function<std::unique_ptr<World>(const std::string& name, bool first)>;
  DeviceConsole(WorldMaker make, NetSettings settings, std::shared_ptr<EmbeddedHost> host);
  ~DeviceConsole();

  Json run(const std::string& line);
  bool quitRequested() const;
  World& current() const { return *devices_[current_]->world; }
  size_t deviceCount() const { return devices_.size(); }

 private:
  struct Device {
    std::string name;
    std::unique_ptr<World> world;
    std::unique_ptr<Console> console;
    Client* client = nullptr;
  };
  Device& add(const std::string& name);
  Json cmdDevice(ArgReader& a);
  Json cmdStep(ArgReader& a);
  Json cmdNet(ArgReader& a);
  Json status(Device& d) const;

  WorldMaker make_;
  NetSettings settings_;
  std::shared_ptr<EmbeddedHost> host_;
  std::vector<std::unique_ptr<Device>> devices_;
  size_t current_ = 0;
};

}  // namespace outpost::net
