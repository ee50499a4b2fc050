#pragma once
// C++20 coroutines owned by a component:
//   Coroutine Blink() { while (true) { flip(); co_await WaitForSeconds{0.5f}; } }
//   startCoroutine(Blink());
// Waits count frame time, so a time scale of 0 holds them.
#include <coroutine>
#include <exception>
#include <utility>

namespace outpost {

struct WaitForSeconds {
  float seconds;
};
struct WaitForFrame {};

class Coroutine {
 public:
  struct promise_type {
    float waitSeconds = 0;
    bool waitFrame = false;
    std::exception_ptr error;
    Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    std::suspend_always await_transform(WaitForSeconds w) {
      waitSeconds = w.seconds;
      waitFrame = false;
      return {};
    }
    std::suspend_always await_transform(WaitForFrame) {
      waitSeconds = 0;
      waitFrame = true;
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Coroutine() = default;
  explicit Coroutine(Handle h) : h_(h) {}
  Coroutine(Coroutine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Coroutine& operator=(Coroutine&& o) noexcept {
    if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
    return *this;
  }
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;
  ~Coroutine() { reset(); }

  bool done() const { return !h_ || h_.done(); }
  // Resumes until the next wait; rethrows what the body threw.
  void resume() {
    if (done()) return;
    h_.resume();
    if (h_.promise().error) std::rethrow_exception(std::exchange(h_.promise().error, nullptr));
  }
  promise_type& promise() { return h_.promise(); }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

}  // namespace outpost
