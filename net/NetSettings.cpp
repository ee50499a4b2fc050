/*
 * Builds the network settings from a JSON file and from command-line options. Both paths fill a
 * copy of the caller's settings and assign it back at the end, so a failed call changes nothing
 * but the error text. The options path loads the settings file into its own copy first and then
 * lays the other options over it.
 */
#include "net/NetSettings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

namespace outpost::net {

bool NetSettings::load(const std::string& file, NetSettings& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read the settings file '" + file + "'";
    return false;
  }
  // With exceptions turned off here, malformed text gives a discarded value, which the next test
  // reports.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = file + ": not a JSON object";
    return false;
  }
  NetSettings s = out;
  for (auto& [key, v] : j.items()) {
    // Both readers throw on a bad value, and the catch below turns that into an error naming the
    // file and the key.
    auto text = [&](std::string& dst) {
      if (!v.is_string()) throw std::runtime_error("'" + key + "' must be a string");
      dst = v.get<std::string>();
    };
    auto number = [&](double lo, double hi) {
      if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi)
        throw std::runtime_error("'" + key + "' must be a number from " + std::to_string(lo) + " to " + std::to_string(hi));
      return v.get<double>();
    };
    try {
      if (key == "service") text(s.service);
      else if (key == "versionUrl") text(s.versionUrl);
      else if (key == "versionAnswer") text(s.versionAnswer);
      else if (key == "caFile") text(s.caFile);
      else if (key == "httpTimeout") s.httpTimeout = number(0.1, 600);
      else if (key == "hostLanPort") s.hostLanPort = static_cast<int>(number(0, 65535));
      else if (key == "sendRate") s.sendRate = static_cast<float>(number(1, 120));
      else throw std::runtime_error("unknown key '" + key + "'");
    } catch (const std::exception& e) {
      error = file + ": " + e.what();
      return false;
    }
  }
  out = s;
  return true;
}

bool NetSettings::isOption(const std::string& n) {
  return n == "--settings" || n == "--service" || n == "--version-url" || n == "--ca-file" || n == "--host-lan" ||
         n == "--net-tick";
}

bool NetSettings::fromOptions(const std::vector<std::pair<std::string, std::string>>& options, NetSettings& out,
                              std::string& error) {
  NetSettings s = out;
  // The file is read in a pass of its own, so its place on the command line does not matter:
  // `--net-tick 20 --settings f` gives 20 even when f says 30.
  for (auto& [k, v] : options)
    if (k == "--settings" && !load(v, s, error)) return false;
  for (auto& [k, v] : options) {
    auto whole = [&](long lo, long hi, const char* what) -> long {
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // "80x" stops the conversion at the x and fails. Empty text stops at its own end, so it
      // needs its own test. Both callers start at 1, which leaves -1 free to mean failure.
      if (v.empty() || *end || n < lo || n > hi) {
        error = k + " takes " + what + ", not '" + v + "'";
        return -1;
      }
      return n;
    };
    if (k == "--service") s.service = v;
    else if (k == "--version-url") s.versionUrl = v;
    else if (k == "--ca-file") s.caFile = v;
    else if (k == "--host-lan") {
      long n = whole(1, 65535, "a port from 1 to 65535");
      if (n < 0) return false;
      s.hostLanPort = static_cast<int>(n);
    } else if (k == "--net-tick") {
      long n = whole(1, 120, "ticks a second from 1 to 120");
      if (n < 0) return false;
      s.sendRate = static_cast<float>(n);
    }
  }
  out = s;
  return true;
}

std::string NetSettings::versionEndpoint() const {
  if (versionUrl == kEmbedded || versionUrl.empty()) return kEmbedded;
  std::string base = versionUrl;
  // Without the slash the path would run into the host name or port.
  if (base.back() != '/') base += '/';
  return base + kVersionPath;
}

}  // namespace outpost::net
