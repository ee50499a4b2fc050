#pragma once
// The World's random source. Whole-number draws include both ends; real draws include both
// ends. Seeded, so tests are repeatable.
#include <cstdint>
#include <random>

namespace outpost {

class Random {
 public:
  explicit Random(uint64_t seed = 1) : engine_(seed) {}
  void seed(uint64_t s) { engine_.seed(s); }
  // A whole number from a to b, both included.
  int range(int a, int b) {
    if (a > b) std::swap(a, b);
    return std::uniform_int_distribution<int>(a, b)(engine_);
  }
  // A real number from a to b, both included.
  float range(float a, float b) {
    uint32_t u = static_cast<uint32_t>(engine_());
    double t = static_cast<double>(u) / 4294967295.0;
    return static_cast<float>(a + (static_cast<double>(b) - a) * t);
  }
  float value() { return range(0.0f, 1.0f); }

 private:
  std::mt19937 engine_;
};

}  // namespace outpost
