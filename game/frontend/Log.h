#pragma once
// Log: a small on-screen log, one UI text shared by the whole program: the text of the object
// carrying a Log behaviour, taken when it wakes (the one woken last serves). The operations
// act on that shared text of the World wherever they are called from; nothing in the game
// calls them, they are a developer's aid (bind a button, or `call` from the console).
//
// Formats use numbered holes: "{0}" is the first argument, "{1}" the second; "{{" and "}}"
// are the braces themselves.
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace outpost {

class Text;

namespace frontend {

class Log : public Behaviour {
  OUTPOST_COMPONENT(Log, Behaviour)
 public:
  void Awake() override;
  void OnDestroy() override;

  // Appends a line break and `s`.
  static void Add(World& w, const std::string& s);
  // Replaces the text by the formatted string.
  static void Format(World& w, const std::string& format, const std::vector<std::string>& args);
  // Appends a line break and the formatted string.
  static void AddFormat(World& w, const std::string& format, const std::vector<std::string>& args);
  static void Clear(World& w);

  static std::string formatted(const std::string& format, const std::vector<std::string>& args);

 private:
  // The shared text of `w`, or nullptr before any Log woke.
  static Text* shared(World& w);
  Ref<Text> text_;
  uint64_t wokenAt_ = 0;
};

}  // namespace frontend
}  // namespace outpost
