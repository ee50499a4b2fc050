#pragma once
// The World's lists of what the renderer draws: cameras, lights, meshes, 3D texts and
// particle bursts that are active and enabled, in the order they were enabled. Components
// enter in OnEnable and leave in OnDisable/OnDestroy; the renderer never scans the scene.
// In the Animation phase it advances particle bursts by frame time.
#include <algorithm>
#include <vector>

#include "engine/core/VectorSet.h"
#include "engine/core/World.h"

namespace outpost {

class Camera;
class Light;
class MeshRenderer;
class TextMesh;
class ParticleSystem;
class Environment;

class RenderRegistry : public WorldSystem {
 public:
  void add(Camera* c) { addUnique(cameras_, c); }
  void add(Light* c) { addUnique(lights_, c); }
  void add(MeshRenderer* c) { addUnique(meshes_, c); }
  void add(TextMesh* c) { addUnique(texts_, c); }
  void add(ParticleSystem* c) { addUnique(particles_, c); }
  void add(Environment* c) { addUnique(environments_, c); }
  void remove(Camera* c) { eraseValue(cameras_, c); }
  void remove(Light* c) { eraseValue(lights_, c); }
  void remove(MeshRenderer* c) { eraseValue(meshes_, c); }
  void remove(TextMesh* c) { eraseValue(texts_, c); }
  void remove(ParticleSystem* c) { eraseValue(particles_, c); }
  void remove(Environment* c) { eraseValue(environments_, c); }

  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<MeshRenderer*>& meshes() const { return meshes_; }
  const std::vector<TextMesh*>& texts() const { return texts_; }
  const std::vector<ParticleSystem*>& particles() const { return particles_; }
  const std::vector<Environment*>& environments() const { return environments_; }

  void frame(FramePhase phase, float dt) override;

 private:
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<MeshRenderer*> meshes_;
  std::vector<TextMesh*> texts_;
  std::vector<ParticleSystem*> particles_;
  std::vector<Environment*> environments_;
};

}  // namespace outpost
