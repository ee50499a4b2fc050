#include "game/mission/generate.h"

#include "engine/physics/Collider.h"
#include "engine/present/AudioSource.h"
#include "game/mission/Stations.h"
#include "game/movement/ViewController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

void generate::reflect(TypeBuilder<generate>& b) {
  b.field("online", &generate::online)
      .field("status", &generate::status)
      .field("generate_n", &generate::generate_n)
      .field("generate_out", &generate::generate_out)
      .field("ready", &generate::ready)
      .field("complite", &generate::complite)
      .field("UIControl", &generate::UIControl)
      .field("Player", &generate::Player)
      .field("Generator", &generate::Generator)
      .field("Settings_Generators", &generate::Settings_Generators);
}

::outpost::UIControl& generate::hub() const { return componentOn<::outpost::UIControl>(UIControl, "UIControl"); }

void generate::showPercent() {
  auto& h = hub();
  h.G_text->setEnabled(true);
  h.G_text->text = percentText(status);
}

void generate::hum(bool on) { componentOn<AudioSource>(&gameObject(), "the station").setEnabled(on); }

void generate::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player") || complite || ready) return;
  auto& h = hub();
  h.take_now = generate_n;
  showPercent();
  h.Ammo_name = gameObject().name();
  h.btn_take->setActive(true);
  h.btn_R->setActive(false);
}

void generate::OnTriggerExit(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  auto& h = hub();
  if (other.gameObject().name() != h.player->name()) return;
  // Runs for a restored station too: its leave code then clears a flag nobody reads.
  h.btn_ready->setActive(true);
  h.G_text->setEnabled(false);
  h.take_now = generate_out;
  h.take();
  h.btn_take->setActive(false);
}

void generate::Update() {
  if (!ready || complite) return;
  status += kRatePerSecond * world().deltaTime();
  hub().G_text->text = percentText(status);
  Transform& player = Player->transform();
  player.lookAt(Generator->transform());
  // The look's committed yaw follows the turn in the look's own measure: 24 + 100 x the
  // turned rotation's y component.
  componentOn<ViewController>(Player, "Player").spot = 24 + 100 * player.localRotation().y;
  if (status >= 100)
    restored();
  else
    hum(false);
}

void generate::restored() {
  hum(true);
  complite = true;
  auto& h = hub();
  h.ready_generate += 1;
  h.G_text->setEnabled(false);
  // The hub's code 3 clears the first station's `ready` and shows the aim button; Cancel then
  // clears every station and gives walking and looking back.
  h.take_now = 3;
  h.take();
  h.btn_take->setActive(false);
  h.Cancel();
}

}  // namespace outpost
