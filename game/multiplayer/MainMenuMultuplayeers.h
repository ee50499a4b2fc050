#pragma once
// The lobby screen: connects to the room service, checks the lobby version over HTTP, lists
// the rooms, creates a room or joins one by its row or by its name, keeps the nickname, and
// reconnects on its own while the lobby cannot be reached. Joining a room takes the room to
// the level "MultiPlayers".
#include "engine/core/Core.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "net/Client.h"

namespace outpost {

class MainMenuMultuplayeers : public Behaviour, public net::NetworkCallbacks {
  OUTPOST_COMPONENT(MainMenuMultuplayeers, Behaviour)
 public:
  Ref<GameObject> Room;           // template of a room-list row
  Ref<GameObject> N_room;         // input field: name of a new room
  Ref<GameObject> Visible;        // drop-down: 0 listed, otherwise hidden
  Ref<GameObject> MainMenu;
  List<Ref<GameObject>> Dysplay;  // [0] status panel, [1] and [2] the lobby panels
  Ref<Transform> _content;
  Ref<GameObject> InputNickName;
  Ref<InputField> TextFindRoom;
  Ref<Text> CountRooms;
  bool IsConnect = false;
  float timer_update = 0;
  std::string NickName = "Guest";
  std::string NameRoom;
  std::string VersionInet = "4";
  std::string VersionInetNow = "4";
  bool StatusVersion = true;

  void StartCon();
  void ConnectedMyServer();
  void SaveNickName();
  void CreateRoom();
  void FindRoomSelectet();
  void FindRoomA();
  void WindowConnectRoom(std::string RoomName);
  void BackMainMenu();
  void BackFindRoom() {}
  void StartMgame() {}

  void Start() override;
  void Update() override;

  void OnConnectedToMaster() override;
  void OnJoinedLobby() override;
  void OnLeftLobby() override;
  void OnDisconnected(const std::string& cause) override;
  void OnRoomListUpdate() override;
  void OnJoinedRoom() override;
  void OnPlayerEnteredRoom(const net::NetPlayer& player) override;
  void OnPlayerLeftRoom(const net::NetPlayer& player) override;
  void OnLeftRoom() override;

 private:
  net::Client& client() const;
  void takeNickName();
  void connectService();
  void outdated();
  void setStatus(const std::string& text);
  void showLobbyPanels(bool on);
  void requestVersion();
};

// A row of the room list; its button joins the row's room.
class PlayerListing : public Behaviour {
  OUTPOST_COMPONENT(PlayerListing, Behaviour)
 public:
  Ref<Text> _text;
  std::string NickName;
  void EnterRoom();
};

}  // namespace outpost
