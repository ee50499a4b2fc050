#include "game/player/Weapon.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/present/RenderComponents.h"
#include "game/player/ShotAim.h"
#include "net/NetworkView.h"

namespace outpost {

namespace {

// The rotation that turns the up axis onto `normal`.
Quat upAlong(Vec3 normal) {
  Vec3 n = normal.normalized();
  Vec3 axis = Vec3::cross(Vec3::up(), n);
  if (axis.magnitude() < 1e-6f)
    return Vec3::dot(Vec3::up(), n) >= 0 ? Quat::identity() : Quat::angleAxis(180, Vec3::right());
  return Quat::angleAxis(Vec3::angle(Vec3::up(), n), axis.normalized());
}

}  // namespace

void Weapon::reflect(TypeBuilder<Weapon>& b) {
  b.field("fireRate", &Weapon::fireRate)
      .field("damage", &Weapon::damage)
      .field("bulletsPerMag", &Weapon::bulletsPerMag)
      .field("bulletsLeft", &Weapon::bulletsLeft)
      .field("currentBullets", &Weapon::currentBullets)
      .field("shootPoint", &Weapon::shootPoint)
      .field("hitParticles", &Weapon::hitParticles)
      .field("bulletImpact", &Weapon::bulletImpact)
      .field("muzzleFlash", &Weapon::muzzleFlash)
      .field("fireTimer", &Weapon::fireTimer)
      .field("pistolet", &Weapon::pistolet);
  b.op("Fire", &Weapon::Fire).op("Reload", &Weapon::Reload).op("AddAmmo", &Weapon::AddAmmo);
}

Weapon::BoneKind Weapon::boneKind(const std::string& n) {
  if (n == "Head_main_end" || n == "Bone.063_end") return BoneKind::Head;
  if (n == "Bone.001" || n == "Pozvonok") return BoneKind::Body;
  return BoneKind::None;
}

void Weapon::Start() { currentBullets = bulletsPerMag; }

void Weapon::Update() {
  // Counts up only as far as the rate: a gun left idle is ready, not "extra ready".
  if (fireTimer < fireRate) fireTimer += world().deltaTime();
}

void Weapon::Fire(int fight) {
  if (fireTimer < fireRate || currentBullets < 1) return;

  World& w = world();
  const float a = w.random().range(-0.2f, 0.2f);
  const float up = w.random().range(0.4f, 0.6f);
  const Vec3 dir = shootPoint->rotation() * Vec3{a, up, 5};

  RaycastHit hit;
  if (physics(w).raycast(shootPoint->position(), dir, hit, kInfinity, kShotMask)) {
    GameObject* target = hit.gameObject();
    const BoneKind kind = boneKind(target->name());
    if (kind != BoneKind::None) {
      w.destroy(w.instantiate(*hitParticles, hit.point, upAlong(hit.normal)), 1);
      // A networked player's shot is cast on every device, but only the shooter's own device
      // passes the hit on; the other copies cast for what they show.
      ShotAim* zone = net::decidesHere(gameObject()) ? target->getComponent<ShotAim>() : nullptr;
      if (fight == 1 && zone) {
        zone->ShotHead();
        zone->Shot(damage + 45);
      }
      if (kind == BoneKind::Head) {
        if (zone) {
          zone->ShotHead();
          zone->Shot(damage + 15);
        } else if (!target->getComponent<ShotAim>()) {
          w.log().info(" NOT SCRIPT AIM!");
        }
      } else if (zone) {
        zone->Shot(w.random().range(damage - 20, damage));
      }
    } else {
      w.destroy(w.instantiate(*bulletImpact, hit.point, Quat::lookRotation(hit.normal)), 2);
    }
  }

  muzzleFlash->Play();
  fireTimer = 0;
  currentBullets -= 1;
}

void Weapon::Reload() {
  if (bulletsLeft <= 0) return;
  // An overfull magazine (set by hand) is trimmed to its size, the surplus back in the reserve.
  const int n = std::min(bulletsLeft, bulletsPerMag - currentBullets);
  bulletsLeft -= n;
  currentBullets += n;
}

void Weapon::AddAmmo(int take) {
  (void)take;  // every pickup is worth one draw; callers pass 1
  bulletsLeft = mathf::addSaturated(bulletsLeft, pistolet ? world().random().range(5, 14) : world().random().range(15, 39));
}

}  // namespace outpost
