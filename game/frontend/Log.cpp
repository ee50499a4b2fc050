/*
 * Keeps no global pointer to the shared text: every operation looks it up again through shared(),
 * which picks among the Logs of the given World the one with the highest wake stamp. Awake sets a
 * Log's text and stamp, OnDestroy clears the text, and from then on the next latest Log serves.
 */
#include "game/frontend/Log.h"

#include "engine/ui/Graphic.h"

namespace outpost::frontend {

void Log::reflect(TypeBuilder<Log>& b) {
  // Reached through any Log of the scene, they act on the World's shared text.
  b.op("Add", [](Log& l, std::string s) { Add(l.world(), s); })
      .op("Format", [](Log& l, std::string f) { Format(l.world(), f, {}); })
      .op("Format", [](Log& l, std::string f, std::string a) { Format(l.world(), f, {a}); })
      .op("AddFormat", [](Log& l, std::string f) { AddFormat(l.world(), f, {}); })
      .op("AddFormat", [](Log& l, std::string f, std::string a) { AddFormat(l.world(), f, {a}); })
      .op("Clear", [](Log& l) { Clear(l.world()); });
}

void Log::Awake() {
  text_ = getComponent<Text>();
  wokenAt_ = world().nextCreationOrder();
}

void Log::OnDestroy() { text_ = nullptr; }

Text* Log::shared(World& w) {
  Log* latest = nullptr;
  // A Log without a text is passed over, so one whose object has no Text never hides an older one
  // that has it.
  for (Log* l : w.findObjectsOfType<Log>(true))
    if (l->text_ && (!latest || l->wokenAt_ > latest->wokenAt_)) latest = l;
  return latest ? latest->text_.get() : nullptr;
}

// One pass from left to right: "{{{0}}}" with "a" gives "{a}". Inserted arguments are not scanned
// again, so braces inside them stay as they are.
std::string Log::formatted(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      size_t close = format.find('}', i);
      if (close != std::string::npos && close > i + 1) {
        const std::string digits = format.substr(i + 1, close - i - 1);
        // Digits alone, at least one and at most five, keep std::stoul from throwing; "{}", "{x}"
        // and "{123456}" are copied as written.
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() < 6) {
          const size_t k = std::stoul(digits);
          if (k < args.size()) {
            out += args[k];
            i = close;
            continue;
          }
        }
      }
    }
    out += c;  // not a hole we can fill: kept as written
  }
  return out;
}

void Log::Add(World& w, const std::string& s) {
  // Without a shared text the call does nothing.
  if (Text* t = shared(w)) t->text += "\n" + s;
}

void Log::Format(World& w, const std::string& format, const std::vector<std::string>& args) {
  if (Text* t = shared(w)) t->text = formatted(format, args);
}

void Log::AddFormat(World& w, const std::string& format, const std::vector<std::string>& args) {
  if (Text* t = shared(w)) t->text += "\n" + formatted(format, args);
}

void Log::Clear(World& w) {
  if (Text* t = shared(w)) t->text.clear();
}

}  // namespace outpost::frontend
