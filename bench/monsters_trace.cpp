// A seeded run of the monsters bench's arena, written out so that a change made for speed can
// be shown to keep every answer: each monster's position, its last sight-ray hit (point,
// distance, the object hit and whether it is a falling body), its heading and its brain's
// flags, and where the player and the squad mates stand, every 30 frames over 600 frames.
//
//   bench_monsters_trace [monsters]            the full trace, one line a monster a sample
//   --every K                                  samples every K frames instead (to find the first
//                                              frame that differs)
//   bench_monsters_trace --digest [monsters]   one hash a sample (what bench/monsters_trace.digest holds)
//   bench_monsters_trace --check FILE [monsters]
//                                              compares the digests with FILE; exit status 1 and
//                                              the first differing sample when they differ
//
// bench/monsters_trace.digest was recorded with 200 monsters by the code before the frame-cost
// work (cached world transforms, moved-collider sync); re-record it only for a change that is
// meant to alter behaviour or content, never to make a speed change pass.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ArenaBench.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "game/monsters/Monster.h"
#include "game/player/UIControl.h"

namespace outpost {
namespace {

std::string hexf(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%a", static_cast<double>(v));
  return buf;
}

std::string hexv(Vec3 v) { return hexf(v.x) + " " + hexf(v.y) + " " + hexf(v.z); }

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The samples: each one the frame number and the text of every monster then.
std::vector<std::pair<int, std::string>> run(int n, int every) {
  std::vector<std::pair<int, std::string>> out;
  auto world = bench::arenaWithoutSpawners(5);
  if (!world) return out;
  const Vec3 player = world->find("Player")->transform().position();
  for (int i = 0; i < n; ++i) {
    bench::placeOnRing(*world, player, i, n, 40, 50, 7);
    if (i % 200 == 199) world->step(1.0f / 60);
  }
  world->step(1.0f / 60);
  auto* hub = world->find("UI")->getComponent<UIControl>();
  for (int frame = 1; frame <= 600; ++frame) {
    hub->heath = 100;
    world->step(1.0f / 60);
    if (frame % every) continue;
    std::ostringstream s;
    // The player and the squad mates: the monsters' targets, and what their sight rays meet.
    for (auto* c : world->findObjectsOfType<CharacterController>())
      s << c->gameObject().name() << " " << hexv(c->transform().position()) << "\n";
    int i = 0;
    for (auto* m : world->findObjectsOfType<Monster>()) {
      const Quat q = m->transform().rotation();
      s << i++ << " " << hexv(m->transform().position()) << " " << hexf(q.x) << " " << hexf(q.y) << " " << hexf(q.z)
        << " " << hexf(q.w) << " stoped " << m->stoped << " friends " << m->AIFriends
        << " hit " << (m->hit.collider ? m->hit.collider->gameObject().name() : std::string("-")) << " "
        << hexf(m->hit.distance) << " " << hexv(m->hit.point);
      // Whether the object hit belongs to a falling body (a killed monster): Bullet simulates
      // those, and their poses depend on the order its broadphase finds their contacts.
      if (m->hit.collider) {
        const GameObject* r = &m->hit.collider->gameObject();
        while (r->parent()) r = r->parent();
        s << " body " << (r->getComponent<Rigidbody>() != nullptr);
      }
      s << "\n";
    }
    out.push_back({frame, s.str()});
  }
  return out;
}

}  // namespace
}  // namespace outpost

int main(int argc, char** argv) {
  using namespace outpost;
  bool digest = false;
  std::string check;
  int n = 200, every = 30;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--digest")) digest = true;
    else if (!std::strcmp(argv[i], "--every") && i + 1 < argc) every = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--check") && i + 1 < argc) check = argv[++i];
    else n = std::atoi(argv[i]);
  }
  const auto samples = run(n, every);
  if (samples.empty()) {
    std::cerr << "the arena did not load\n";
    return 2;
  }
  std::ostringstream digests;
  for (auto& [frame, text] : samples) {
    char line[64];
    std::snprintf(line, sizeof line, "%d %016" PRIx64 "\n", frame, fnv1a(text));
    digests << line;
  }
  if (!check.empty()) {
    std::ifstream in(check);
    if (!in) {
      std::cerr << "cannot read " << check << "\n";
      return 2;
    }
    std::istringstream mine(digests.str());
    std::string want, got;
    int line = 0;
    while (true) {
      const bool a = static_cast<bool>(std::getline(in, want)), b = static_cast<bool>(std::getline(mine, got));
      if (!a && !b) break;
      ++line;
      if (a != b || want != got) {
        std::cout << "differs at sample " << line << ": recorded '" << want << "', now '" << got << "'\n";
        return 1;
      }
    }
    std::cout << "same as " << check << " (" << line << " samples of " << n << " monsters)\n";
    return 0;
  }
  if (digest) {
    std::cout << digests.str();
  } else {
    for (auto& [frame, text] : samples) std::cout << "frame " << frame << "\n" << text;
  }
  return 0;
}
