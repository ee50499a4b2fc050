#pragma once
// Makes every copy of a networked player carry that player's pistol, rifle and nickname: at
// start from this device's stored choices, then by the owner's remote calls, sent again each
// time the number of players in the level changes so that late joiners see the right weapons.
#include "engine/core/Core.h"
#include "net/Client.h"
#include "net/NetworkView.h"

namespace outpost {

class UIControl;

class WeaponReady : public Behaviour, public net::NetworkCallbacks, public net::StreamObserver {
  OUTPOST_COMPONENT(WeaponReady, Behaviour)
 public:
  Ref<GameObject> UI;
  Ref<GameObject> NickName;
  Ref<GameObject> NickName_Text;
  List<Ref<GameObject>> Pistols;
  List<Ref<GameObject>> Top_pistols;
  List<Ref<GameObject>> Avtomats;
  int count_players = 0;
  float timer = 1;
  int test = 0;

  void WriteNickName(std::string name);
  void SelectPistol(int pistol, std::string player_name, bool my_switch);
  void SelectAvtomat(int avtomat, std::string player_name, bool my_switch);

  void Start() override;
  void Update() override;
  void OnPlayerEnteredRoom(const net::NetPlayer& player) override;
  void OnSerializeNetworkView(net::NetStream& stream) override;

 private:
  UIControl& hub() const;
  std::string networkName() const;
  void applyAvtomat(int avtomat);
  Ref<net::NetworkView> view_;
};

}  // namespace outpost
