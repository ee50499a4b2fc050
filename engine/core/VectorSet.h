#pragma once
// A vector used as a small set of registered pointers: systems keep their components in
// registration order and register each once.
#include <algorithm>
#include <vector>

namespace outpost {

template <class T>
void addUnique(std::vector<T*>& v, T* x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}

template <class T>
void eraseValue(std::vector<T*>& v, T* x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

}  // namespace outpost
