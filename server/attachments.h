#pragma once

#include <map>
#include <memory>
#include <typeindex>

namespace keldrin {

// Holds at most one object of each type, made on first use. It lets traces, events and
// administration keep state with a connection or a database, which need not know about them.
class Attachments {
 public:
  template <typename T>
  T& Get() {
    std::shared_ptr<void>& object = objects_[typeid(T)];
    if (object == nullptr) object = std::make_shared<T>();
    return *static_cast<T*>(object.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace keldrin
