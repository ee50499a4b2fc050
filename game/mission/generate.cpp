#include "game/mission/generate.h"

#include "engine/physics/Collider.h"
#include "engine/present/AudioSource.h"
#include "game/mission/RoomCalls.h"
#include "game/mission/Settings_Generators.h"
#include "game/mission/Stations.h"
#include "game/movement/ViewController.h"
#include "game/player/Lookup.h"
#include "game/player/UIControl.h"

namespace outpost {

namespace {
// The look's committed yaw follows the turn in the look's own measure: 24 + 100 x the turned
// rotation's y component. Networked players look with the networked look controller.
void setLookSpot(GameObject& player, float spot, bool online) {
  if (!online) {
    componentOn<ViewController>(&player, "Player").spot = spot;
    return;
  }
  Component* look = player.getComponent("ViewControllerOnline");
  if (!look) look = player.getComponent<ViewController>();
  if (!look) return;
  if (const FieldInfo* f = look->typeInfo().findField("spot")) f->set(*look, Json(spot), LoadContext(player.world(), &player));
}
}  // namespace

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
  b.op("activegenerator", &generate::activegenerator);
  b.op("statusgen", &generate::statusgen).networked(NetPolicy::AnyMember);
  b.op("UpdateGenerator", &generate::UpdateGenerator).networked(NetPolicy::AnyMember);
}

::outpost::UIControl& generate::hub() const { return componentOn<::outpost::UIControl>(UIControl, "UIControl"); }

::outpost::Settings_Generators& generate::holder() {
  if (!Settings_Generators) Settings_Generators = findGeneratorProgress(world());
  if (!Settings_Generators) throw MissingReference(gameObject().path() + ": no Settings_Generators below the generators");
  return *Settings_Generators;
}

void generate::showPercent() {
  auto& h = hub();
  h.G_text->setEnabled(true);
  h.G_text->text = percentText(status);
}

void generate::hum(bool on) { componentOn<AudioSource>(&gameObject(), "the station").setEnabled(on); }

void generate::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Player") || complite || ready) return;
  if (online) {
    // Every device runs this for every player who walks in: he is the station's player.
    Player = &other.gameObject();
    Transform* ui = other.gameObject().transform().find("UI");
    UIControl = ui ? &ui->gameObject() : nullptr;
    hub().generator_number = generate_n;
  }
  auto& h = hub();
  h.take_now = generate_n;
  showPercent();
  h.Ammo_name = gameObject().name();
  h.btn_take->setActive(true);
  h.btn_R->setActive(false);
}

void generate::OnTriggerExit(Collider& other) {
  if (!other.gameObject().compareTag("Player")) return;
  if (online) {
    Transform* ui = other.gameObject().transform().find("UI");
    UIControl = ui ? &ui->gameObject() : nullptr;
  }
  auto& h = hub();
  if (other.gameObject().name() != h.player->name()) return;
  // Runs for a restored station too: its leave code then clears a flag nobody reads.
  h.btn_ready->setActive(true);
  h.G_text->setEnabled(false);
  h.take_now = generate_out;
  h.take();
  h.btn_take->setActive(false);
}

void generate::facePlayer() {
  Transform& player = Player->transform();
  player.lookAt(Generator->transform());
  setLookSpot(*Player, 24 + 100 * player.localRotation().y, online);
}

void generate::Update() {
  if (!ready || complite) return;
  if (online) return updateOnline();
  status += kRatePerSecond * world().deltaTime();
  hub().G_text->text = percentText(status);
  facePlayer();
  if (status >= 100)
    restored();
  else
    hum(false);
}

void generate::finishWork() {
  auto& h = hub();
  h.G_text->setEnabled(false);
  // The hub's code 3 clears the first station's `ready` and shows the aim button; Cancel then
  // clears every station and gives walking and looking back.
  h.take_now = 3;
  h.take();
  h.btn_take->setActive(false);
  h.Cancel();
}

void generate::restored() {
  hum(true);
  complite = true;
  hub().ready_generate += 1;
  finishWork();
}

bool generate::worksHere() const {
  auto* view = Player->getComponent<net::NetworkView>();
  return !view || !view->isNetworked() || view->isMine();
}

void generate::updateOnline() {
  if (!Player) return;  // the worker has left the room
  hub().G_text->text = percentText(status);
  // The worker's own device alone advances the work and sends its percentage; the others
  // show what it sends. Were every device to add its 2 points a second to the percentage it
  // last heard, the work would go as much faster as there are devices in the room.
  if (!worksHere()) return;
  status += kOnlineRatePerSecond * world().deltaTime();
  if (status >= 100) finishWork();
  hub().G_text->text = percentText(status);
  facePlayer();
  // At 100 % its own call restores the station here at once, and for the room as it arrives.
  callRoom(*this, "UpdateGenerator", {status});
}

void generate::activegenerator(bool status) { callRoom(*this, "statusgen", {status}); }

void generate::statusgen(bool status) { ready = status; }

void generate::UpdateGenerator(float status2) {
  status = status2;
  if (status2 >= 100 && !complite) {
    hum(true);
    complite = true;
    holder().stationRestored();
  } else {
    // A late percentage of a restored station switches its hum off; it stays restored.
    hum(false);
  }
}

void generate::OnSerializeNetworkView(net::NetStream& stream) {
  if (stream.isWriting()) stream.send(net::Value(static_cast<int32_t>(generate_n)));
  else stream.receive(generate_n);
}

}  // namespace outpost
