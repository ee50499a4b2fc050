/*
 * Chooses the language suffix, instantiates templates under a parent, and gives world positions
 * that are valid before anything is drawn. Both layout helpers work from parent to child, since a
 * rectangle's place depends on the one above it.
 */
#include "game/interaction/Language.h"

#include <array>

#include "engine/core/Core.h"
#include "engine/ui/RectTransform.h"

namespace outpost {

namespace {
// The position in this array is the value of the preference: 2 gives "_de".
constexpr std::array<const char*, 5> kSuffixes{"_ru", "_en", "_de", "_pl", "_uk"};

// Lays out the rectangles from the top down: each one's Transform then holds the place its
// anchors give it under its present parent.
void settle(GameObject& o) {
  if (auto* rt = o.getComponent<RectTransform>()) (void)rt->anchoredPosition();
  for (GameObject* c : o.children()) settle(*c);
}
}  // namespace

std::string languageSuffix(World& w, const std::string& previous) {
  const int language = w.prefs().getInt("language");
  if (language >= 0 && language < static_cast<int>(kSuffixes.size())) return kSuffixes[language];
  // Reached for a number out of range: 7 keeps a previous "_pl" but turns "ru" into "_ru".
  for (const char* s : kSuffixes)
    if (previous == s) return previous;
  return kSuffixes[0];
}

GameObject* instantiateResource(World& w, const std::string& path, Transform& parent, const std::string& name) {
  GameObject* proto = w.resources().loadTemplate(path);
  if (!proto) return nullptr;
  GameObject* o = w.instantiate(*proto, &parent.gameObject());
  o->transform().setLocalPosition({0, 0, 0});
  o->transform().setLocalRotation(Quat{});
  o->transform().setLocalScale({1, 1, 1});
  o->setName(name);
  // Comes after parenting and the pose reset, as both affect the layout.
  settle(*o);
  return o;
}

Vec3 laidOutPosition(Transform& t) {
  std::vector<GameObject*> chain;
  for (GameObject* o = &t.gameObject(); o; o = o->parent()) chain.push_back(o);
  // The chain was gathered from the transform upwards, so it is walked backwards to start at the
  // root.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (auto* rt = (*it)->getComponent<RectTransform>()) (void)rt->anchoredPosition();
  return t.position();
}

}  // namespace outpost
