#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/message.h"
#include "harness/test_server.h"
#include "jxsock/frame_stream.h"
#include "platform/critical_section.h"

namespace jxhist::test {

// Stands between the library and a server on the loopback address, and breaks what passes as it is
// told to. Hellos pass unchanged, so a registration through the proxy names the proxy as the
// server. Any thread may call it.
class Proxy {
 public:
  // Runs on a thread of the proxy. An empty result sends nothing.
  using Responder = std::function<MessageBuffer(const Message&)>;

  explicit Proxy(std::uint16_t server_port);
  ~Proxy();

  std::uint16_t port() const { return listener_->port(); }
  std::u16string computer() const { return LoopbackComputer(port()); }

  // Rules. Every rule counts the messages that it matches; of those that fire, the oldest acts.

  // Cuts the connection in place of passing the request on.
  void CutBefore(Match request);
  // Lets the server handle the request, and cuts the connection in place of passing the reply on.
  // A request that is not answered is passed on and followed by the cut.
  void CutAfter(Match request);
  // Answers the request in the server's place.
  void Answer(Match request, Responder responder);
  void Fail(Match request, HRESULT result);
  // Sends the client something else in place of a message of the server.
  void Rewrite(Match reply, Responder responder);
  // Keeps a message of the server back until ReleaseHeld. Later messages overtake it.
  void Hold(Match reply);
  void ClearRules();

  [[nodiscard]] bool WaitForHeld(std::size_t count = 1) const;
  void ReleaseHeld();
  // Sends `message` to the client of every database connection.
  void Inject(const MessageBuffer& message);

  void CutAll();
  // Cuts all connections, and every new one at once until the outage ends.
  void BeginOutage();
  void EndOutage();

  // The connections that are open now.
  std::size_t ConnectionCount() const;
  // How often CutBefore and CutAfter have struck.
  std::size_t CutCount() const { return cut_count_; }

  // What clients have sent, whether or not it reached the server.
  std::vector<Message> Requests(const Match& match) const;
  std::size_t Count(const Match& match) const { return Requests(match).size(); }
  [[nodiscard]] bool WaitFor(const Match& match, std::size_t count = 1) const;
  void ClearRequests();
  // For long runs, whose requests would fill the memory.
  void StopRecording();

 private:
  class Link;
  using Action = std::function<void(Link&, const Message&)>;

  struct Rule {
    Match match;
    Action action;
  };

  void AcceptConnections();
  void Admit(std::unique_ptr<jxsock::FrameStream> client);
  void OnRequest(Link& link, const Message& request);
  void OnServerMessage(Link& link, const Message& message);
  void Strike(Link& link);
  void AddRequestRule(Match match, Action action);
  void AddServerRule(Match match, Action action);
  static Action Respond(Responder responder);
  static Action ActionFor(std::vector<Rule>& rules, const Message& message);

  const std::uint16_t server_port_;
  const std::unique_ptr<jxsock::FrameListener> listener_;
  std::atomic<std::size_t> cut_count_ = 0;

  mutable CriticalSection lock_;
  std::list<std::unique_ptr<Link>> links_ GUARDED_BY(lock_);
  int last_connection_ GUARDED_BY(lock_) = 0;
  bool outage_ GUARDED_BY(lock_) = false;
  std::vector<Rule> request_rules_ GUARDED_BY(lock_);
  std::vector<Rule> server_rules_ GUARDED_BY(lock_);
  std::vector<Message> held_ GUARDED_BY(lock_);
  bool recording_ GUARDED_BY(lock_) = true;
  std::vector<Message> requests_ GUARDED_BY(lock_);

  std::thread acceptor_;
};

}  // namespace jxhist::test
