#pragma once

#include <list>
#include <vector>

#include "connection/stages/connect_request.h"

namespace jxhist {

// The requests that wait at one stage. Moving and removing one take constant time and cannot fail,
// so a request is never lost between two stages.
class StageQueue {
 public:
  bool empty() const { return requests_.empty(); }
  auto begin() const { return requests_.begin(); }
  auto end() const { return requests_.end(); }

  void Add(RequestPtr request);
  // The caller holds a reference of its own to the request.
  void Remove(ConnectRequest& request) noexcept { requests_.erase(request.position); }
  void MoveTo(StageQueue& other, ConnectRequest& request) noexcept {
    other.requests_.splice(other.requests_.end(), requests_, request.position);
  }
  void MoveAllTo(StageQueue& other) noexcept {
    other.requests_.splice(other.requests_.end(), requests_);
  }

  // The groups in their order, each with its requests in the order they came. A group that is too
  // large for one registration message is split.
  std::vector<RequestGroup> Groups() const;

 private:
  std::list<RequestPtr> requests_;
};

}  // namespace jxhist
