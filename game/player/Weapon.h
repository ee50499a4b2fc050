#pragma once
// Weapon: the behaviour on every gun (the player's pistols and rifles, the squad mates'
// guns). It keeps the magazine and the reserve, limits its own rate of fire, casts the shot
// from the muzzle, tells head from body hits by the hit bone's name and hands the damage to
// the bone's hit zone (ShotAim). Buttons and stances are its callers' business.
#include <string>

#include "engine/core/Core.h"

namespace outpost {

class ParticleSystem;

class Weapon : public Behaviour {
  OUTPOST_COMPONENT(Weapon, Behaviour)
 public:
  float fireRate = 0.1f;
  float damage = 20;
  int bulletsPerMag = 30;
  int bulletsLeft = 75;
  int currentBullets = 0;  // filled to bulletsPerMag at Start
  Ref<Transform> shootPoint;
  Ref<GameObject> hitParticles;  // template
  Ref<GameObject> bulletImpact;  // template
  Ref<ParticleSystem> muzzleFlash;
  float fireTimer = 0;
  bool pistolet = true;

  // One shot; fight 1 is a squad mate's close-combat shot, which stuns whatever bone it hits.
  void Fire(int fight);
  // Tops the magazine up from the reserve at once.
  void Reload();
  // A pickup: the reserve gains 5..14 rounds for a pistol, 15..39 for a rifle.
  void AddAmmo(int take);

  void Start() override;
  void Update() override;

  enum class BoneKind { None, Head, Body };
  static BoneKind boneKind(const std::string& objectName);
  // Every layer but layer 1, which holds what shots pass through.
  static constexpr int kShotMask = ~(1 << 1);
};

}  // namespace outpost
