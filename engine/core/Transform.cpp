/*
 * Turns local position, rotation and scale into world values and back through the chain of
 * parents. The local setters end in changed(), which notes a watched object with the World and
 * drops the cached poses below it; worldPose() refills them on the next read. The world setters
 * convert their argument into the parent's space and go through the local ones. The rest
 * re-parents objects, orders siblings and resolves slash paths.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cctype>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace outpost {

void Transform::reflect(TypeBuilder<Transform>&) {}

// Unlike invalidateWorld(), this does not stop when the object's own cache is already dropped, so
// a move is noted even if no world value was read since the last one.
void Transform::changed() {
  GameObject& g = gameObject();
  if (g.poseWatchers_) g.world_->noteMoved(&g);
  poseValid_ = false;
  for (GameObject* c : g.children_) c->transform_->invalidateWorld();
}

void Transform::invalidateWorld() {
  if (!poseValid_) return;
  poseValid_ = false;
  GameObject& g = gameObject();
  if (g.poseWatchers_) g.world_->noteMoved(&g);
  for (GameObject* c : g.children_) c->transform_->invalidateWorld();
}

const Transform::WorldPose& Transform::worldPose() const {
  if (poseValid_) return pose_;
  if (const GameObject* p = gameObject().parent_) {
    const Transform& pt = *p->transform_;
    // Fills the caches of the ancestors first, which keeps the rule invalidateWorld() relies on:
    // above a valid pose all poses are valid.
    const WorldPose& pp = pt.worldPose();
    pose_.position = pt.transformPoint(localPosition_);
    pose_.rotation = (pp.rotation * localRotation_).normalized();
    pose_.scale = Vec3::scale(pp.scale, localScale_);
  } else {
    pose_ = {localPosition_, localRotation_, localScale_};
  }
  poseValid_ = true;
  return pose_;
}

void Transform::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  changed();
}
void Transform::setLocalRotation(Quat q) {
  localRotation_ = q.normalized();
  changed();
}
void Transform::setLocalScale(Vec3 s) {
  localScale_ = s;
  changed();
}

Transform* Transform::parent() const {
  GameObject* p = gameObject().parent();
  return p ? &p->transform() : nullptr;
}

// Walked, not cached: the point goes through each level in turn, as it always did.
Vec3 Transform::transformPoint(Vec3 local) const {
  Vec3 inParent = localPosition_ + localRotation_ * Vec3::scale(localScale_, local);
  Transform* p = parent();
  return p ? p->transformPoint(inParent) : inParent;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  Transform* p = parent();
  // Undoes the levels from the root down. With position 1, scale 2 and no rotation, 5 in the
  // parent's space becomes (5 - 1) / 2 = 2.
  Vec3 inParent = p ? p->inverseTransformPoint(world) : world;
  Vec3 v = localRotation_.inverse() * (inParent - localPosition_);
  // A scale of nearly zero has no usable inverse, so that axis yields 0 instead of a huge or
  // infinite value.
  auto inv = [](float s) { return std::fabs(s) > 1e-8f ? 1.0f / s : 0.0f; };
  return {v.x * inv(localScale_.x), v.y * inv(localScale_.y), v.z * inv(localScale_.z)};
}

Vec3 Transform::position() const { return gameObject().parent_ ? worldPose().position : localPosition_; }

Quat Transform::rotation() const { return gameObject().parent_ ? worldPose().rotation : localRotation_; }

Vec3 Transform::lossyScale() const { return gameObject().parent_ ? worldPose().scale : localScale_; }

void Transform::setPosition(Vec3 pos) {
  Transform* p = parent();
  setLocalPosition(p ? p->inverseTransformPoint(pos) : pos);
}

void Transform::setRotation(Quat q) {
  Transform* p = parent();
  setLocalRotation(p ? p->rotation().inverse() * q : q);
}

void Transform::setPositionAndRotation(Vec3 pos, Quat q) {
  setPosition(pos);
  setRotation(q);
}

void Transform::translate(Vec3 d, bool worldSpace) {
  setPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::rotate(Vec3 e, bool worldSpace) {
  Quat r = Quat::euler(e);
  // A world turn is multiplied on the left of the world rotation, a local one on the right of the
  // local rotation.
  if (worldSpace) setRotation(r * rotation());
  else setLocalRotation(localRotation_ * r);
}

void Transform::lookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - position();
  // Closer than about 1e-6 there is no usable direction, so the rotation stays as it is.
  if (d.sqrMagnitude() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, up));
}

void Transform::setParent(Transform* p, bool keepWorld) {
  // Read before reparent() changes the chain these values come from. Scale is not read: the local
  // scale stays as it was.
  Vec3 pos = position();
  Quat rot = rotation();
  world().reparent(gameObject(), p ? &p->gameObject() : nullptr);
  if (keepWorld) {
    setPosition(pos);
    setRotation(rot);
  } else {
    changed();
  }
}

void Transform::setAsLastSibling() {
  GameObject& o = gameObject();
  auto& siblings = o.parent_ ? o.parent_->children_ : world().roots_;
  auto it = std::find(siblings.begin(), siblings.end(), &o);
  // With B moved, A, B, C, D becomes A, C, D, B: the others keep their order.
  if (it != siblings.end()) std::rotate(it, it + 1, siblings.end());
}

int Transform::childCount() const { return static_cast<int>(gameObject().children().size()); }

Transform* Transform::getChild(int i) const {
  const auto& ch = gameObject().children();
  if (i < 0 || i >= static_cast<int>(ch.size())) throw std::out_of_range("child index " + std::to_string(i) + " out of range");
  return &ch[i]->transform();
}

// One path segment: an exact child name, else "Name[k]" for the k-th child of that name.
static GameObject* childBySegment(const GameObject& o, const std::string& seg) {
  for (GameObject* c : o.children())
    if (c->name() == seg) return c;
  if (seg.size() > 3 && seg.back() == ']') {
    size_t open = seg.rfind('[');
    if (open != std::string::npos && open > 0 && open + 2 <= seg.size() - 1) {
      // For "Row[12]" open is 3 and the size 7, so this takes 7 - 3 - 2 = 2 characters, "12".
      std::string num = seg.substr(open + 1, seg.size() - open - 2);
      bool digits = !num.empty() && num.size() < 9;  // a longer index names nothing (and fits no int)
      for (char ch : num) digits = digits && std::isdigit(static_cast<unsigned char>(ch));
      if (digits) {
        std::string base = seg.substr(0, open);
        int k = std::stoi(num), seen = 0;
        // Counts from 0, and seen advances only on a name match, so "Row[1]" is the second child
        // named Row.
        for (GameObject* c : o.children())
          if (c->name() == base && seen++ == k) return c;
      }
    }
  }
  return nullptr;
}

Transform* Transform::find(const std::string& path) const {
  const GameObject* cur = &gameObject();
  size_t i = 0;
  // Empty segments are skipped, so extra slashes do no harm and an empty path gives this object's
  // own transform.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);
    if (!seg.empty()) {
      cur = childBySegment(*cur, seg);
      if (!cur) return nullptr;
    }
    i = j + 1;
  }
  return &cur->transform();
}

// Lets World::findPath() resolve segments below the root by the same rules as find().
GameObject* findChildSegment(const GameObject& o, const std::string& seg) { return childBySegment(o, seg); }

std::vector<std::string> splitPath(const std::string& p) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    if (j > i) parts.push_back(p.substr(i, j - i));
    // Steps past the slash; after the last segment this is size + 1, which ends the loop.
    i = j + 1;
  }
  return parts;
}

}  // namespace outpost
