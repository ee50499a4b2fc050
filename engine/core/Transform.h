#pragma once
// Transform: local position, rotation and scale of an object; world values are derived from
// the parent chain and cached until a local value of the object or of an ancestor changes (or
// the object is re-parented). A change tells the World which watched objects (those with
// colliders or a body) moved, itself or through an ancestor, so that physics re-places only
// those, without walking the hierarchy.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace outpost {

class Transform final : public Component {
  OUTPOST_COMPONENT(Transform, Component)
 public:
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  void setPositionAndRotation(Vec3 p, Quat q);

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 localDir) const { return rotation() * localDir; }
  Vec3 inverseTransformDirection(Vec3 worldDir) const { return rotation().inverse() * worldDir; }

  void translate(Vec3 d, bool worldSpace = false);
  // Euler degrees about the local axes (or world axes).
  void rotate(Vec3 eulerDegrees, bool worldSpace = false);
  void lookAt(Vec3 target, Vec3 up = Vec3::up());
  void lookAt(const Transform& target, Vec3 up = Vec3::up()) { lookAt(target.position(), up); }

  Transform* parent() const;
  // Re-parents the object; keeps its world pose when keepWorld.
  void setParent(Transform* p, bool keepWorld = true);
  int childCount() const;
  // Moves the object to the end of its parent's children (the roots, for a root object):
  // UI draws siblings in order, so the last one draws on top.
  void setAsLastSibling();
  Transform* getChild(int i) const;
  // Below this object by slash path (inactive included; "Name[k]" picks the k-th sibling).
  Transform* find(const std::string& path) const;

 private:
  friend class World;
  // A local value changed: the object is noted as moved (when watched) and the cached world
  // values below it are dropped.
  void changed();
  // World values of the object, cached until it or an ancestor changes. Computed exactly as
  // the parent walk computes them, so that a cached value is bit for bit the walked one.
  struct WorldPose {
    Vec3 position;
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  const WorldPose& worldPose() const;
  // Drops the cache of a descendant of a changed object, and of its own descendants. A valid
  // cache implies valid caches up the chain, and a watched object is either valid or already
  // noted as moved; so the walk stops at the first node whose cache is already dropped.
  void invalidateWorld();
  mutable WorldPose pose_{};
  mutable bool poseValid_ = false;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
};

// The non-empty segments of a slash path ("/A//B/" gives A, B).
std::vector<std::string> splitPath(const std::string& path);

// The child of `o` that a path segment names (exact name, else "Name[k]").
GameObject* findChildSegment(const GameObject& o, const std::string& segment);

}  // namespace outpost
