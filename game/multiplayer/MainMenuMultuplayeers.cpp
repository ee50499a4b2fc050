/*
 * Drives the lobby as a small state machine around IsConnect, timer_update and StatusVersion.
 * StartCon or the timer in Update asks for a connection; the service answers through
 * OnConnectedToMaster and OnJoinedLobby, and the latter sets IsConnect and opens the lobby panels.
 * Room-list events rebuild the rows through FindRoomA, and CreateRoom, FindRoomSelectet or a row's
 * EnterRoom lead to OnJoinedRoom, where the master client loads the level. A version answer that
 * differs from VersionInet ends this path in outdated.
 */
#include "game/multiplayer/MainMenuMultuplayeers.h"

#include "engine/core/FieldTraits.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/Language.h"
#include "net/HttpClient.h"
#include "net/NetSettings.h"

namespace outpost {

namespace {
constexpr const char* kUpdatePrompt = "Please, UPDATE ORV-617 Episode 2 in the app store.";
constexpr const char* kNetworkLevel = "MultiPlayers";
constexpr int kFullRow = 51;
constexpr uint32_t kPlayersWhenFull = 20;

std::string guestName(World& w) { return "Guest_" + std::to_string(w.random().range(0, 99998)); }
}  // namespace

void MainMenuMultuplayeers::reflect(TypeBuilder<MainMenuMultuplayeers>& b) {
  b.field("Room", &MainMenuMultuplayeers::Room)
      .field("N_room", &MainMenuMultuplayeers::N_room)
      .field("Visible", &MainMenuMultuplayeers::Visible)
      .field("MainMenu", &MainMenuMultuplayeers::MainMenu)
      .field("Dysplay", &MainMenuMultuplayeers::Dysplay)
      .field("_content", &MainMenuMultuplayeers::_content)
      .field("InputNickName", &MainMenuMultuplayeers::InputNickName)
      .field("TextFindRoom", &MainMenuMultuplayeers::TextFindRoom)
      .field("CountRooms", &MainMenuMultuplayeers::CountRooms)
      .field("IsConnect", &MainMenuMultuplayeers::IsConnect)
      .field("timer_update", &MainMenuMultuplayeers::timer_update)
      .field("NickName", &MainMenuMultuplayeers::NickName)
      .field("NameRoom", &MainMenuMultuplayeers::NameRoom)
      .field("VersionInet", &MainMenuMultuplayeers::VersionInet)
      .field("VersionInetNow", &MainMenuMultuplayeers::VersionInetNow)
      .field("StatusVersion", &MainMenuMultuplayeers::StatusVersion);
  b.op("StartCon", &MainMenuMultuplayeers::StartCon)
      .op("ConnectedMyServer", &MainMenuMultuplayeers::ConnectedMyServer)
      .op("SaveNickName", &MainMenuMultuplayeers::SaveNickName)
      .op("CreateRoom", &MainMenuMultuplayeers::CreateRoom)
      .op("FindRoomSelectet", &MainMenuMultuplayeers::FindRoomSelectet)
      .op("FindRoomA", &MainMenuMultuplayeers::FindRoomA)
      .op("WindowConnectRoom", &MainMenuMultuplayeers::WindowConnectRoom)
      .op("BackMainMenu", &MainMenuMultuplayeers::BackMainMenu)
      .op("BackFindRoom", &MainMenuMultuplayeers::BackFindRoom)
      .op("StartMgame", &MainMenuMultuplayeers::StartMgame);
}

net::Client& MainMenuMultuplayeers::client() const { return world().require<net::Client>(); }

void MainMenuMultuplayeers::setStatus(const std::string& text) {
  GameObject* panel = Dysplay.at(0).get();
  if (!panel) throw MissingReference("Dysplay[0] is empty");
  Text* t = panel->getComponentInChildren<Text>(true);
  if (!t) throw MissingReference(panel->path() + " carries no status text");
  t->text = text;
}

void MainMenuMultuplayeers::showLobbyPanels(bool on) {
  Dysplay.at(1)->setActive(on);
  Dysplay.at(2)->setActive(on);
}

void MainMenuMultuplayeers::Start() {
  takeNickName();
  requestVersion();
}

// The reply may come after this screen is gone, so the callback holds a Ref and stops when it is
// empty. A failed request leaves VersionInetNow as it was. The body is later compared with
// VersionInet as a whole string, so even an added line break would count as another version.
void MainMenuMultuplayeers::requestVersion() {
  auto* http = world().system<net::HttpClient>();
  if (!http) return;
  Ref<MainMenuMultuplayeers> self(this);
  http->post(http->versionEndpoint(), {{"myField", "myData"}}, [self](const net::HttpResult& r) {
    MainMenuMultuplayeers* s = self.get();
    if (!s) return;
    if (!r.ok) s->world().log().info(r.error);
    else s->VersionInetNow = r.body;
  });
}

void MainMenuMultuplayeers::takeNickName() {
  Preferences& prefs = world().prefs();
  InputField* field = InputNickName ? InputNickName->getComponent<InputField>() : nullptr;
  // An empty stored name counts as none: a guest name is drawn and saved, so the same one returns
  // on the next visit.
  if (prefs.getString("NickName").empty()) {
    NickName = guestName(world());
    prefs.setString("NickName", NickName);
  } else {
    NickName = prefs.getString("NickName");
  }
  if (field) field->text = NickName;
}

void MainMenuMultuplayeers::connectService() {
  net::Client& c = client();
  c.settings().autoJoinLobby = true;
  c.settings().syncLevel = true;
  c.settings().appVersion = "1";
  c.setPlayerName(NickName);
  // A connection attempt under way is left alone; the call then just refreshes the settings and
  // the player name.
  if (c.state() == net::ClientState::Disconnected) c.connect();
}

void MainMenuMultuplayeers::StartCon() {
  timer_update = 0;
  Dysplay.at(0)->setActive(true);
  setStatus("Connect to server...");
  // A dropped connection clears the flag so that the attempt below runs; a lobby already reached
  // needs none.
  if (!client().isConnected()) IsConnect = false;
  else if (IsConnect) return;
  takeNickName();
  connectService();
  FindRoomA();
}

void MainMenuMultuplayeers::ConnectedMyServer() {
  timer_update = 0;
  if (!client().isConnected()) IsConnect = false;
  else if (IsConnect) return;
  connectService();
}

void MainMenuMultuplayeers::SaveNickName() {
  auto& field = *InputNickName->getComponent<InputField>();
  // Three places hold the name: the preference for later visits, NickName for connectService and
  // the client for the present connection. Empty text is stored too, and the next takeNickName
  // replaces it with a guest name.
  world().prefs().setString("NickName", field.text);
  NickName = field.text;
  client().setPlayerName(NickName);
}

void MainMenuMultuplayeers::CreateRoom() {
  // A missing drop-down reads as 0, which makes a listed room.
  int visibility = Visible->getComponent<Dropdown>() ? Visible->getComponent<Dropdown>()->value() : 0;
  InputField* field = N_room->getComponent<InputField>();
  if (!field) throw MissingReference(N_room->path() + " has no InputField");
  if (field->text.empty()) field->text = "Room_" + std::to_string(world().random().range(0, 9998));
  NameRoom = field->text;
  // The limit of 4 goes with the "/ 4" in the rows and the cut at more than 3 players in
  // FindRoomA; change them together.
  client().createRoom(NameRoom, net::RoomOptions{4, visibility == 0, true});
  world().log().info("Create --> " + NameRoom);
}

void MainMenuMultuplayeers::FindRoomSelectet() { client().joinRoom(TextFindRoom->text); }

// Rebuilds the list from scratch. Old rows go before the limit test, so a full server shows no
// rows. CountRooms also includes the full rooms that get no row.
void MainMenuMultuplayeers::FindRoomA() {
  net::Client& c = client();
  CountRooms->text = std::to_string(c.rooms().size());
  for (GameObject* row : world().findGameObjectsWithTag("RoomList")) world().destroy(row);
  if (c.playersInRooms() >= kPlayersWhenFull) {
    Dysplay.at(0)->setActive(true);
    showLobbyPanels(false);
    GameObject* lang = world().find("Language");
    Language* table = lang ? lang->getComponent<Language>() : nullptr;
    setStatus(table ? table->row(kFullRow) : "The maximum limit of players on the server has been reached");
    return;
  }
  int shown = 0;
  for (const net::RoomInfo& r : c.rooms()) {
    if (r.players > 3) continue;
    GameObject* row = world().instantiate(*Room, &_content->gameObject());
    // The clean-up finds rows by this tag; an untagged row would stay behind at the next rebuild.
    row->setTag("RoomList");
    // Each row below the one before, a few pixels apart, from the template's place down.
    if (auto* rect = row->getComponent<RectTransform>()) {
      Vec2 at = rect->anchoredPosition();
      // Rows 40 high whose template sits at y = -10 land at -10, -56 and -102, since each step is
      // 40 + 6. A skipped full room does not raise shown, so it leaves no gap.
      at.y -= float(shown) * (rect->sizeDelta.y + 6);
      rect->setAnchoredPosition(at);
    }
    ++shown;
    for (GameObject* child : row->children()) {
      Text* t = child->getComponent<Text>();
      if (!t) continue;
      if (child->name() == "Text") t->text = r.name;
      else if (child->name() == "CountPlayers") t->text = std::to_string(r.players) + " / 4";
    }
  }
}

void MainMenuMultuplayeers::WindowConnectRoom(std::string RoomName) {
  world().log().info("Joined the Room");
  NameRoom = RoomName;
}

void MainMenuMultuplayeers::BackMainMenu() {
  for (GameObject* row : world().findGameObjectsWithTag("RoomList")) world().destroy(row);
  net::Client& c = client();
  if (IsConnect && c.inLobby()) c.leaveLobby();
  c.disconnect();
  timer_update = 0;
  MainMenu->setActive(true);
  gameObject().setActive(false);
}

// Clearing StatusVersion switches off both tests in Update, so the timer's reconnect message
// cannot replace the update prompt. The room is left before the connection is closed.
void MainMenuMultuplayeers::outdated() {
  IsConnect = false;
  StatusVersion = false;
  net::Client& c = client();
  if (c.inRoom()) c.leaveRoom();
  c.disconnect();
  setStatus(kUpdatePrompt);
}

void MainMenuMultuplayeers::Update() {
  if (StatusVersion && VersionInet != VersionInetNow) outdated();
  if (StatusVersion && timer_update < 5) {
    timer_update += world().deltaTime();
    // timer_update counts up to 3 seconds and is then parked at 10, above the limit of 5, so a
    // lobby that was reached is not tested again until something sets it to 0. Without IsConnect
    // it restarts from 0, which gives a new attempt about every 3 seconds.
    if (timer_update >= 3) {
      timer_update = 10;
      if (!IsConnect) {
        timer_update = 0;
        ConnectedMyServer();
        Dysplay.at(0)->setActive(true);
        setStatus("The server is not responding. Reconnect to server ...");
        showLobbyPanels(false);
      }
    }
  }
}

// ---------------------------------------------------------------- the service's events

void MainMenuMultuplayeers::OnConnectedToMaster() {
  world().log().info("Connected to Master --<");
  client().joinLobby();
}

void MainMenuMultuplayeers::OnJoinedLobby() {
  // Stops an old version before IsConnect is set. If the version reply comes after this, Update
  // makes the same comparison on a later frame. outdated writes the prompt but does not show the
  // panel, so it is switched on here.
  if (VersionInet != VersionInetNow) {
    outdated();
    Dysplay.at(0)->setActive(true);
    return;
  }
  IsConnect = true;
  Dysplay.at(0)->setActive(false);
  world().log().info("Joined to Lobby");
  showLobbyPanels(true);
}

void MainMenuMultuplayeers::OnLeftLobby() { showLobbyPanels(false); }

void MainMenuMultuplayeers::OnDisconnected(const std::string&) {
  client().disconnect();
  timer_update = 0;
  ConnectedMyServer();
  IsConnect = false;
}

void MainMenuMultuplayeers::OnRoomListUpdate() { FindRoomA(); }

void MainMenuMultuplayeers::OnJoinedRoom() {
  world().log().info("Joined the Room");
  // The master client takes the room to the level; the others follow the room's level.
  if (client().isMasterClient()) client().loadLevel(kNetworkLevel);
}

void MainMenuMultuplayeers::OnPlayerEnteredRoom(const net::NetPlayer&) {
  if (client().isMasterClient()) client().loadLevel(kNetworkLevel);
  world().log().info("Connecten New Player");
}

void MainMenuMultuplayeers::OnPlayerLeftRoom(const net::NetPlayer&) {
  for (GameObject* o : world().findGameObjectsWithTag("PlayerName")) world().destroy(o);
}

void MainMenuMultuplayeers::OnLeftRoom() { world().log().info("Left ROOM!"); }

// ---------------------------------------------------------------- a row

void PlayerListing::reflect(TypeBuilder<PlayerListing>& b) {
  b.field("_text", &PlayerListing::_text).field("NickName", &PlayerListing::NickName);
  b.op("EnterRoom", &PlayerListing::EnterRoom);
}

// Works from the stored preference, not from the lobby screen's NickName. A guest name drawn here
// is used for this entry but not saved. The label's text is itself the room name sent to the
// service, so it must match exactly.
void PlayerListing::EnterRoom() {
  std::string nick = world().prefs().getString("NickName");
  if (nick.empty()) nick = guestName(world());
  NickName = nick;
  std::string room = _text->text;
  world().log().info("ENTER ROOM " + room + "NICKNAME " + nick);
  net::Client& c = world().require<net::Client>();
  c.setPlayerName(nick);
  c.joinRoom(room);
}

}  // namespace outpost
