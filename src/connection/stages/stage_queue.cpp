#include "connection/stages/stage_queue.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "connection/stages/registration_messages.h"

namespace jxhist {
namespace {

struct GroupOrder {
  bool operator()(const ConnectRequest* a, const ConnectRequest* b) const {
    return a->GroupLess(*b);
  }
};

}  // namespace

void StageQueue::Add(RequestPtr request) {
  const auto position = requests_.insert(requests_.end(), std::move(request));
  (*position)->position = position;
}

std::vector<RequestGroup> StageQueue::Groups() const {
  std::map<const ConnectRequest*, std::vector<RequestGroup>, GroupOrder> pieces_by_key;
  for (const RequestPtr& request : requests_) {
    std::vector<RequestGroup>& pieces = pieces_by_key[request.get()];
    if (pieces.empty() || pieces.back().size() == kMaxRegistrations) pieces.emplace_back();
    pieces.back().push_back(request);
  }
  std::vector<RequestGroup> groups;
  for (auto& [key, pieces] : pieces_by_key) std::ranges::move(pieces, std::back_inserter(groups));
  return groups;
}

}  // namespace jxhist
