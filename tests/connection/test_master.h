#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "connection/master_base.h"
#include "connection/master_factory.h"
#include "connection/master_manager.h"
#include "connection/master_user.h"
#include "connection/user_set.h"
#include "harness/event_log.h"
#include "harness/library_fixture.h"

namespace jxhist::test {

// The least that a master of either kind does: it keeps its users, hands itself to them, and opens
// its database again when the connection is back.
class TestMaster : public MasterBase {
 public:
  TestMaster(MasterManager& manager, MasterKey key);

  static int LiveCount();
  // The connection on which the trace was opened.
  ConnectionId trace_connection() const { return trace_connection_; }

  bool AttachUser(MasterUser& user, bool is_logger, const TraceInfo& info) override;
  void SetTraceHandle(std::uint32_t handle, ConnectionId connection) override;
  bool Start() override;
  void NotifyUsers(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  std::uint32_t UserCount() const override { return users_.size(); }
  std::uint32_t DetachUser(MasterUser& user) override;
  void Flush() override;
  void StatusReport(ConnectionState state) override;
  void ProcessMessage(const MessageBuffer& message) override { QueueMessage(message); }

 protected:
  ~TestMaster() override;

 private:
  UserSet<> users_;
  std::atomic<bool> started_ = false;
  std::atomic<ConnectionId> trace_connection_ = kNoConnection;
};

class TestFactory final : public MasterFactory {
 public:
  ComPtr<MasterBase> CreateMaster(MasterManager& manager, const MasterKey& key) override;
};

// Records what it hears. Close stands for the application's last Release.
class TestUser final : public MasterUser {
 public:
  TestUser();
  using MasterUser::Close;

  static int LiveCount();

  EventLog& events() const { return *events_; }
  // For a test that outlives the user.
  std::shared_ptr<EventLog> shared_events() const { return events_; }
  // Runs `action` the first time that the user hears `event`. Set it before connecting.
  void On(ConnectEvent event, std::function<void()> action);

  ComPtr<TestMaster> master() const;
  bool IsStarted() const { return started_; }
  [[nodiscard]] bool WaitUntilStarted() const;

  bool SetMaster(MasterBase* master) override;
  void Notify(ConnectEvent event, HRESULT result, std::uint32_t extra) override;
  void NotifyValue(std::uint32_t /*value*/) override {}

 private:
  ~TestUser() override;

  const std::shared_ptr<EventLog> events_ = std::make_shared<EventLog>();
  std::atomic<bool> started_ = false;
  CriticalSection lock_;
  std::map<ConnectEvent, std::function<void()>> actions_ GUARDED_BY(lock_);
};

struct UserCloser {
  void operator()(TestUser* user) const { user->Close(); }
};
using TestUserPtr = std::unique_ptr<TestUser, UserCloser>;

inline TestUserPtr NewUser() { return TestUserPtr(new TestUser); }

void StartTestLibrary();

// How a user asks for its connection.
struct Wish {
  bool is_logger = false;
  // Names the server and the database, and so skips the registration.
  bool direct = false;
};

// The library, started with test masters, and a real server behind a proxy.
class ConnectionFixture : public LibraryFixture {
 protected:
  ConnectionFixture() { StartTestLibrary(); }
  ~ConnectionFixture() override;

  HRESULT Request(TestUser& user, const std::u16string& name, Wish wish = {}) const;
  TestUserPtr Connect(const std::u16string& name, Wish wish = {}) const;
  TestUserPtr ConnectEvents(const std::u16string& name, Wish wish = {}) const;

  // Waits until there is no user, no master and no connection.
  [[nodiscard]] bool WaitUntilNothingIsLeft() const;
};

}  // namespace jxhist::test
