#pragma once
// NetworkView: the component that makes an object networked. It carries the view id (given
// by the Client when the object is created over the network), the owner's actor number, and
// the names of the components on its object whose state streams it carries. An object that
// was never created over the network (a single-player scene) has view id 0 and is its
// device's own: isMine is true.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "net/Wire.h"

namespace outpost::net {

class Client;

// A component's state stream for one network tick: the owner writes values in order, the
// other copies read them back in the same order.
class NetStream {
 public:
  explicit NetStream(bool writing) : writing_(writing) {}
  NetStream(std::vector<Value> values) : writing_(false), values_(std::move(values)) {}
  bool isWriting() const { return writing_; }
  bool isReading() const { return !writing_; }
  void send(Value v) { values_.push_back(std::move(v)); }
  // The next value when it has the asked type; false (and nothing read) otherwise, so a copy
  // that gets a stream of another shape keeps its own state.
  template <class T>
  bool receive(T& out) {
    if (next_ >= values_.size()) return false;
    auto* p = std::get_if<T>(&values_[next_]);
    if (!p) return false;
    out = *p;
    ++next_;
    return true;
  }
  bool receive(int& out) {
    int32_t v;
    if (!receive<int32_t>(v)) return false;
    out = v;
    return true;
  }
  // The owner's copy writes `v`, the others read it into `v`.
  template <class T>
  void sync(T& v) {
    if (writing_)
      send(Value(v));
    else
      receive(v);
  }
  const std::vector<Value>& values() const { return values_; }

 private:
  bool writing_;
  std::vector<Value> values_;
  size_t next_ = 0;
};

// Implemented by components whose state travels in their view's stream.
class StreamObserver {
 public:
  virtual ~StreamObserver() = default;
  virtual void OnSerializeNetworkView(NetStream& stream) = 0;
};

class NetworkView : public Component {
  OUTPOST_COMPONENT(NetworkView, Component)
 public:
  // Type names of the components on this object whose streams this view carries, in order.
  std::vector<std::string> observed;

  int viewID() const { return viewId_; }
  // The actor who owns it: its creator, or for a room object the master client of the moment.
  int ownerActor() const;
  bool isMine() const;
  // An object of the room rather than of a member (view ids below 1000, made by the master
  // client with Client::instantiateRoomObject): it stays when its creator leaves.
  bool isRoomObject() const;
  bool isNetworked() const { return viewId_ != 0; }
  // The creation's first view (the object created from the template), or this one.
  bool isRoot() const { return root_; }
  const std::string& templateName() const { return template_; }

  // Runs `op` on this object's component that offers it, here at once and on every other
  // member's copy when the call arrives. False (and logged) when it cannot go.
  bool rpc(const std::string& op, const std::vector<Json>& args = {});

  void Awake() override;
  void OnDestroy() override;

 private:
  friend class Client;
  Client* client() const;
  int viewId_ = 0;
  int owner_ = 0;
  bool root_ = true;
  std::string template_;
  uint32_t lastStreamSeq_ = 0;
  bool anyStream_ = false;
  uint32_t sentStreamSeq_ = 0;
};

// Sends the remote call `op` through the NetworkView on `o`: here at once and on every other
// member's copy. A device with no network client runs it on `o` here alone, as one device's
// game would (a networked object in a scene played without the service). False when it
// cannot go (logged).
bool rpcOrLocal(GameObject& o, const std::string& op, const std::vector<Json>& args = {});

// This device decides for `o`: the nearest NetworkView on it or above it is this device's, or
// there is none (a single-player object).
bool decidesHere(const GameObject& o);

void registerNetTypes(TypeRegistry& r);

}  // namespace outpost::net
