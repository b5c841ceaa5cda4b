#include "harness/proxy.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "harness/wait.h"

namespace jxhist::test {
namespace {

using jxsock::FrameStream;

constexpr const char* kLoopback = "127.0.0.1";

bool IsAnswered(const Message& request) { return request.registration || request.id() != 0; }

}  // namespace

// One client's connection and its twin to the server, with a thread for each direction.
class Proxy::Link {
 public:
  Link(Proxy& proxy, int number, std::unique_ptr<FrameStream> client,
       std::unique_ptr<FrameStream> server)
      : proxy_(proxy), number_(number), client_(std::move(client)), server_(std::move(server)) {}

  int number() const { return number_; }
  bool IsOpen() const { return !cut_; }
  bool IsFinished() const { return finished_; }
  bool ServesDatabase() const { return greeted_ && !registration_; }

  void ToClient(const MessageBuffer& message) {
    if (message.Size() > 0) client_->Send(message.Bytes());
  }

  // The answer goes to `on_answer`, if there is one, instead of to the rules.
  void ToServer(const Message& request, Action on_answer = nullptr) {
    if (IsAnswered(request)) {
      const ScopedLock lock(lock_);
      pending_[request.id()] = {request.code(), std::move(on_answer)};
    }
    server_->Send(request.bytes.Bytes());
  }

  void Cut() {
    cut_ = true;
    client_->Shutdown();
    server_->Shutdown();
  }

 private:
  struct Pending {
    std::optional<std::uint8_t> code;
    Action on_answer;
  };

  void Run() {
    if (PassHello()) {
      const std::jthread downstream([this] { PassServerMessages(); });
      PassRequests();
      server_->WaitForBacklog(0);
      Cut();
    }
    Cut();
    finished_ = true;
  }

  bool PassHello() {
    const auto frame = client_->Receive();
    if (!frame) return false;
    const auto hello = jxsock::DecodeHello(frame->Bytes());
    registration_ = hello && hello->kind == jxsock::kRegistrationKind;
    server_->Send(frame->Bytes());
    const auto answer = server_->Receive();
    if (!answer) return false;
    ToClient(*answer);
    greeted_ = true;
    return true;
  }

  std::optional<Message> Receive(FrameStream& stream) const {
    auto bytes = stream.Receive();
    if (!bytes || cut_) return std::nullopt;
    return Message{std::move(*bytes), number_, registration_, std::nullopt};
  }

  void PassRequests() {
    while (auto request = Receive(*client_)) {
      request->request_code = request->code();
      proxy_.OnRequest(*this, *request);
    }
  }

  void PassServerMessages() {
    while (auto message = Receive(*server_)) {
      const Pending request = TakePending(message->id());
      message->request_code = request.code;
      if (request.on_answer) {
        request.on_answer(*this, *message);
      } else {
        proxy_.OnServerMessage(*this, *message);
      }
    }
    Cut();
  }

  Pending TakePending(std::uint32_t id) {
    const ScopedLock lock(lock_);
    const auto node = pending_.extract(id);
    return node ? node.mapped() : Pending{};
  }

  Proxy& proxy_;
  const int number_;
  const std::unique_ptr<FrameStream> client_;
  const std::unique_ptr<FrameStream> server_;
  std::atomic<bool> registration_ = false;
  std::atomic<bool> greeted_ = false;
  std::atomic<bool> cut_ = false;
  std::atomic<bool> finished_ = false;
  CriticalSection lock_;
  std::map<std::uint32_t, Pending> pending_ GUARDED_BY(lock_);
  std::jthread upstream_{[this] { Run(); }};
};

Proxy::Proxy(std::uint16_t server_port)
    : server_port_(server_port),
      listener_(jxsock::FrameListener::Listen({kLoopback, 0})),
      acceptor_([this] { AcceptConnections(); }) {}

Proxy::~Proxy() {
  listener_->Close();
  acceptor_.join();
  CutAll();
  // The links' threads take the lock, so they are joined outside it.
  std::list<std::unique_ptr<Link>> links;
  const ScopedLock lock(lock_);
  links.swap(links_);
}

void Proxy::CutBefore(Match request) {
  AddRequestRule(std::move(request), [this](Link& link, const Message&) { Strike(link); });
}

void Proxy::CutAfter(Match request) {
  AddRequestRule(std::move(request), [this](Link& link, const Message& message) {
    link.ToServer(message, [this](Link& answered, const Message&) { Strike(answered); });
    if (!IsAnswered(message)) Strike(link);
  });
}

void Proxy::Answer(Match request, Responder responder) {
  AddRequestRule(std::move(request), Respond(std::move(responder)));
}

void Proxy::Fail(Match request, HRESULT result) {
  Answer(std::move(request),
         [result](const Message& message) { return ErrorReply(message, result); });
}

void Proxy::Rewrite(Match reply, Responder responder) {
  AddServerRule(std::move(reply), Respond(std::move(responder)));
}

void Proxy::Hold(Match reply) {
  AddServerRule(std::move(reply), [this](Link&, const Message& message) {
    const ScopedLock lock(lock_);
    held_.push_back(message);
  });
}

void Proxy::ClearRules() {
  const ScopedLock lock(lock_);
  request_rules_.clear();
  server_rules_.clear();
}

bool Proxy::WaitForHeld(std::size_t count) const {
  return WaitUntil([&] {
    const ScopedLock lock(lock_);
    return held_.size() >= count;
  });
}

void Proxy::ReleaseHeld() {
  const ScopedLock lock(lock_);
  for (const Message& message : std::exchange(held_, {})) {
    const auto link = std::ranges::find(links_, message.connection, &Link::number);
    if (link != links_.end()) (*link)->ToClient(message.bytes);
  }
}

void Proxy::Inject(const MessageBuffer& message) {
  const ScopedLock lock(lock_);
  for (const auto& link : links_) {
    if (link->ServesDatabase()) link->ToClient(message);
  }
}

void Proxy::CutAll() {
  const ScopedLock lock(lock_);
  for (const auto& link : links_) link->Cut();
}

void Proxy::BeginOutage() {
  const ScopedLock lock(lock_);
  outage_ = true;
  CutAll();
}

void Proxy::EndOutage() {
  const ScopedLock lock(lock_);
  outage_ = false;
}

std::size_t Proxy::ConnectionCount() const {
  const ScopedLock lock(lock_);
  return static_cast<std::size_t>(std::ranges::count_if(links_, &Link::IsOpen));
}

std::vector<Message> Proxy::Requests(const Match& match) const {
  const ScopedLock lock(lock_);
  std::vector<Message> found;
  std::ranges::copy_if(requests_, std::back_inserter(found), match);
  return found;
}

bool Proxy::WaitFor(const Match& match, std::size_t count) const {
  return WaitUntil([&] { return Count(match) >= count; });
}

void Proxy::ClearRequests() {
  const ScopedLock lock(lock_);
  requests_.clear();
}

void Proxy::StopRecording() {
  const ScopedLock lock(lock_);
  recording_ = false;
}

void Proxy::AcceptConnections() {
  while (auto client = listener_->Accept()) Admit(std::move(client));
}

void Proxy::Admit(std::unique_ptr<FrameStream> client) {
  auto server = FrameStream::Connect({kLoopback, server_port_});
  const ScopedLock lock(lock_);
  links_.remove_if([](const auto& link) { return link->IsFinished(); });
  if (outage_ || !server) return;
  links_.push_back(
      std::make_unique<Link>(*this, ++last_connection_, std::move(client), std::move(server)));
}

void Proxy::OnRequest(Link& link, const Message& request) {
  Action action;
  {
    const ScopedLock lock(lock_);
    if (recording_) requests_.push_back(request);
    action = ActionFor(request_rules_, request);
  }
  action ? action(link, request) : link.ToServer(request);
}

void Proxy::OnServerMessage(Link& link, const Message& message) {
  Action action;
  {
    const ScopedLock lock(lock_);
    action = ActionFor(server_rules_, message);
  }
  action ? action(link, message) : link.ToClient(message.bytes);
}

void Proxy::Strike(Link& link) {
  ++cut_count_;
  link.Cut();
}

void Proxy::AddRequestRule(Match match, Action action) {
  const ScopedLock lock(lock_);
  request_rules_.push_back({std::move(match), std::move(action)});
}

void Proxy::AddServerRule(Match match, Action action) {
  const ScopedLock lock(lock_);
  server_rules_.push_back({std::move(match), std::move(action)});
}

Proxy::Action Proxy::Respond(Responder responder) {
  // Shared, so that a responder keeps its state from one call to the next.
  return [shared = std::make_shared<Responder>(std::move(responder))](
             Link& link, const Message& message) { link.ToClient((*shared)(message)); };
}

Proxy::Action Proxy::ActionFor(std::vector<Rule>& rules, const Message& message) {
  Action action;
  for (Rule& rule : rules) {
    if (rule.match.Fires(message) && !action) action = rule.action;
  }
  return action;
}

}  // namespace jxhist::test
