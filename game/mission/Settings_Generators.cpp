/*
 * Keeps the generator countdown, the restored count and the wait after the distress call in step
 * across a room. On the driving device Update changes its own fields and passes them to the
 * networked ops, and the same ops store them on each copy, so the consequences of a value live in
 * the ops and not in Update. Stations feed in through stationRestored, and running out of time
 * sends them back to zero progress.
 */
#include "game/mission/Settings_Generators.h"

#include "engine/core/FieldTraits.h"
#include "engine/ui/Graphic.h"
#include "game/mission/Mission.h"
#include "game/mission/RoomCalls.h"
#include "game/mission/generate.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"
#include "net/Client.h"

namespace outpost {

namespace {
constexpr float kSecondsCounterWrap = 59;

void showCountdown(World& w, bool on) {
  for (UIControl* hub : playerHubs(w))
    if (hub->generate_time_text) hub->generate_time_text->setEnabled(on);
}
}  // namespace

void Settings_Generators::reflect(TypeBuilder<Settings_Generators>& b) {
  b.field("ready_generate", &Settings_Generators::ready_generate)
      .field("generate_time_s", &Settings_Generators::generate_time_s)
      .field("gererate_time", &Settings_Generators::gererate_time)
      .field("generate_sec", &Settings_Generators::generate_sec)
      .field("generate_complete", &Settings_Generators::generate_complete)
      .field("operation_sos", &Settings_Generators::operation_sos)
      .field("Generators", &Settings_Generators::Generators)
      .field("timer_update_relay", &Settings_Generators::timer_update_relay);
  b.op("update_relay", &Settings_Generators::update_relay).networked(NetPolicy::Master);
  b.op("update_gen", &Settings_Generators::update_gen).networked(NetPolicy::Master);
  b.op("update_final", &Settings_Generators::update_final).networked(NetPolicy::Master);
  b.op("SOS", &Settings_Generators::SOS).networked(NetPolicy::AnyMember);
  b.op("operation", &Settings_Generators::operation);
}

Settings_Generators* findGeneratorProgress(World& w) {
  GameObject* generators = w.findWithTag("Generator");
  if (!generators) return nullptr;
  Transform* settings = generators->transform().find("Settings");
  return settings ? settings->gameObject().getComponent<Settings_Generators>() : nullptr;
}

bool Settings_Generators::drivesHere() const {
  auto* c = world().system<net::Client>();
  // Having a client is not enough to give up driving: outside a room there is no master to send
  // values, so the device drives itself.
  return !c || !c->inRoom() || c->isMasterClient();
}

void Settings_Generators::send(const char* op, const std::vector<Json>& args) { callRoom(*this, op, args); }

void Settings_Generators::Update() {
  if (!drivesHere()) return;
  const float dt = world().deltaTime();
  timer_update_relay -= dt;
  if (timer_update_relay < 0) {
    // Set back to the full period instead of adding to it, so the overshoot of a long frame is
    // dropped.
    timer_update_relay = kRelayPeriod;
    send("update_relay", {ready_generate, generate_time_s});
  }
  // The clock stands still until a first station is restored and stops for good once all four are.
  if (ready_generate > 0 && !generate_complete) {
    gererate_time -= dt;
    generate_sec -= dt;
    send("update_gen", {gererate_time, generate_sec, ready_generate});
  }
  if (operation_sos) {
    gererate_time -= dt;
    generate_sec -= dt;
    send("update_final", {gererate_time, generate_sec, ready_generate});
  }
}

void Settings_Generators::update_relay(int ready_generate2, int generate_time_s2) {
  ready_generate = ready_generate2;
  generate_time_s = generate_time_s2;
  if (ready_generate2 == 4) generate_complete = true;
}

void Settings_Generators::resetStations() {
  // The restored stations keep humming: only their progress is lost.
  for (size_t i = 0; i < Generators.size(); ++i) {
    auto& g = componentOn<generate>(Generators.at(i), "a station of Generators");
    // A station ignores entering players while this is set, so clearing it is what lets it be
    // worked again.
    g.complite = false;
    g.status = 0;
  }
}

void Settings_Generators::update_gen(float gererate_time2, float generate_sec2, int ready_generate2) {
  gererate_time = gererate_time2;
  generate_sec = generate_sec2;
  ready_generate = ready_generate2;
  // Only the seconds counter wraps: a received -0.02 becomes 59 while the time left is stored as
  // sent.
  if (generate_sec2 < 0) generate_sec = kSecondsCounterWrap;
  // Tested before the count of four, so time running out wins when both arrive together. With two
  // stations restored and -0.01 s left, the count drops to 0 and the time goes to 120. It stays
  // there until the next restored station adds its own 120, giving 240.
  if (gererate_time2 <= 0) {
    ready_generate = 0;
    generate_time_s = static_cast<int>(kRestartSeconds);
    gererate_time = kRestartSeconds;
    generate_sec = kSecondsCounterWrap;
    resetStations();
    // The count is 0 now, so no hub's display would ever hide the run-out clock.
    showCountdown(world(), false);
  } else if (ready_generate2 == 4) {
    generate_complete = true;
    showCountdown(world(), false);
  }
}

void Settings_Generators::update_final(float gererate_time2, float generate_sec2, int ready_generate2) {
  gererate_time = gererate_time2;
  generate_sec = generate_sec2;
  ready_generate = ready_generate2;
  // A time of exactly 0 still waits here, whereas update_gen already treats 0 as run out.
  if (gererate_time2 >= 0) return;
  showCountdown(world(), false);
  // Cleared before the mission call, so Update on the driving device stops sending update_final
  // and the finale is not started again.
  operation_sos = false;
  GameObject* laptop = world().find("Computer_Laptop");
  componentOn<Mission>(laptop, "the object Computer_Laptop").mission_Finaly();
}

void Settings_Generators::SOS(bool sos, float time) {
  operation_sos = sos;
  // Replaces whatever the station countdown had left; the two waits share this one field.
  gererate_time = time;
  showCountdown(world(), true);
}

void Settings_Generators::operation(bool sos, float time) { send("SOS", {sos, time}); }

void Settings_Generators::stationRestored() {
  ready_generate += 1;
  // Added to the time still left: a station restored with 80 s to go leaves 200 s.
  gererate_time += kPerStationSeconds;
}

void Settings_Generators::OnSerializeNetworkView(net::NetStream& stream) {
  // Only the count travels in the stream; the times arrive through the ops. Writer and reader must
  // handle the same values in the same order.
  if (stream.isWriting()) stream.send(net::Value(static_cast<int32_t>(ready_generate)));
  else stream.receive(ready_generate);
}

}  // namespace outpost
