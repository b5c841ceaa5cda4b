/*
 * Accepts connections and serves each until its messages end. The accepting thread hands a stream
 * to threads_, which is given Serve to run on it. Serve first answers the client's hello, then
 * loops over messages as registrations or as database requests, depending on the kind that the
 * hello named. All database connections share one Catalog.
 */
#include "server/server.h"

#include <optional>
#include <thread>
#include <utility>

#include "jxsock/frame_stream.h"
#include "server/catalog.h"
#include "server/connection.h"
#include "server/connection_threads.h"
#include "server/dispatch.h"
#include "server/registration.h"
#include "values/boundary.h"
#include "values/jxdynam/formats.h"

namespace keldrin {
namespace {

namespace jxsock = jxhist::jxsock;

bool IsServed(const jxsock::Hello& hello) {
  return hello.kind == jxsock::kDatabaseKind || hello.kind == jxsock::kRegistrationKind;
}

void ServeRegistrations(Connection& connection) {
  while (const auto message = connection.Receive()) {
    connection.Send(AnswerRegistration(message->Bytes(), connection.hello().computer));
  }
}

void ServeRequests(Catalog& catalog, Connection& connection) {
  // An exception ends only this connection's loop, and its handles are orphaned below all the
  // same.
  jxhist::IgnoreExceptions([&] {
    while (const auto message = connection.Receive()) {
      Request request(catalog, connection, message->Bytes());
      Dispatch(request);
    }
  });
  catalog.OrphanHandlesOf(connection);
}

}  // namespace

class Server::Service {
 public:
  // acceptor_ comes last, since its thread may call Accept at once and needs listener_ and
  // threads_ ready.
  explicit Service(const ServerOptions& options)
      : catalog_(options.data_dir, options.keep_unused),
        listener_(jxsock::FrameListener::Listen({options.host, options.port})),
        threads_([this](jxsock::FrameStream& stream) { Serve(stream); }),
        acceptor_([this] { Accept(); }) {}
  // Accept loops until the listener yields no stream, and acceptor_ is joined right after this
  // body, so the listener is closed first.
  ~Service() { listener_->Close(); }

  std::uint16_t port() const { return listener_->port(); }

 private:
  void Accept() {
    while (auto stream = listener_->Accept()) {
      // A stream whose start throws is dropped, and accepting goes on.
      jxhist::IgnoreExceptions([&] { threads_.Start(std::move(stream)); });
    }
  }

  // Nothing if the client was turned away.
  std::optional<jxsock::Hello> Greet(jxsock::FrameStream& stream) {
    const auto frame = stream.Receive();
    if (!frame) return std::nullopt;
    auto hello = jxsock::DecodeHello(frame->Bytes());
    // Identify is asked only about a kind that is served. A hello that does not decode, is of
    // another kind or fails Identify is answered with kRefused.
    if (hello && !(IsServed(*hello) && threads_.Identify(stream, hello->identity))) hello.reset();

    jxhist::MessageBuffer answer;
    jxhist::ByteWriter(answer).Write(hello ? jxsock::HelloAnswer::kAccepted
                                           : jxsock::HelloAnswer::kRefused);
    stream.Send(answer.Bytes());
    return hello;
  }

  void Serve(jxsock::FrameStream& stream) {
    auto hello = Greet(stream);
    if (!hello) return;
    Connection connection(stream, std::move(*hello));
    if (connection.hello().kind == jxsock::kRegistrationKind) {
      ServeRegistrations(connection);
    } else {
      ServeRequests(catalog_, connection);
    }
  }

  // Each of these stops before the ones above it, which it uses.
  jxhist::KeldrinFormats formats_;
  Catalog catalog_;
  const std::unique_ptr<jxsock::FrameListener> listener_;
  ConnectionThreads threads_;
  std::jthread acceptor_;
};

Server::Server(const ServerOptions& options) : service_(std::make_unique<Service>(options)) {}

Server::~Server() = default;

std::uint16_t Server::port() const { return service_->port(); }

}  // namespace keldrin
