#pragma once
// Generation-checked handles. Every GameObject and Component owns a slot in its World's
// HandleTable; destroying it bumps the slot's generation, so a stale Ref resolves to nothing
// instead of dangling.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace outpost {

class EngineObject;

class HandleTable {
 public:
  struct Slot {
    EngineObject* ptr = nullptr;
    uint32_t gen = 1;
  };
  uint32_t acquire(EngineObject* obj, uint32_t& genOut);
  void release(uint32_t index);
  EngineObject* resolve(uint32_t index, uint32_t gen) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.gen == gen ? s.ptr : nullptr;
  }

 private:
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

class EngineObject {
 public:
  EngineObject() = default;
  EngineObject(const EngineObject&) = delete;
  EngineObject& operator=(const EngineObject&) = delete;
  virtual ~EngineObject() = default;
  HandleTable* handleTable() const { return table_; }
  uint32_t handleIndex() const { return index_; }
  uint32_t handleGen() const { return gen_; }

 protected:
  void bindHandle(HandleTable& t) { table_ = &t; index_ = t.acquire(this, gen_); }
  void releaseHandle() {
    if (table_) table_->release(index_);
    table_ = nullptr;
  }

 private:
  HandleTable* table_ = nullptr;
  uint32_t index_ = 0, gen_ = 0;
};

// Thrown when game code reaches through a reference that is empty (a field the scene left
// unset, or an object that was destroyed). The frame loop catches it and logs it once.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

const char* demangledName(const char* mangled);

// A typed, nullable reference to a GameObject or Component that never dangles.
// `->` and `*` on an empty reference throw MissingReference; use get() or bool to test.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  Ref& operator=(T* p) { reset(p); return *this; }
  Ref& operator=(std::nullptr_t) { table_ = nullptr; return *this; }

  T* get() const {
    if (!table_) return nullptr;
    return static_cast<T*>(table_->resolve(index_, gen_));
  }
  T* operator->() const { return &deref(); }
  T& operator*() const { return deref(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset(T* p = nullptr) {
    if (!p || !p->handleTable()) { table_ = nullptr; return; }
    table_ = p->handleTable();
    index_ = p->handleIndex();
    gen_ = p->handleGen();
  }

 private:
  T& deref() const {
    T* p = get();
    if (!p) throw MissingReference(std::string("reference to ") + demangledName(typeid(T).name()) + " is empty");
    return *p;
  }
  HandleTable* table_ = nullptr;
  uint32_t index_ = 0, gen_ = 0;
};

// A list whose index operator is checked: an index out of range throws std::out_of_range,
// which the frame loop logs, instead of reading wild memory.
template <class T>
class List : public std::vector<T> {
 public:
  using std::vector<T>::vector;
  typename std::vector<T>::reference operator[](size_t i) { return this->at(i); }
  typename std::vector<T>::const_reference operator[](size_t i) const { return this->at(i); }
};

}  // namespace outpost
