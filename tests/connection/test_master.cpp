/*
 * Supplies masters and users that do little more than record, so that tests can drive the
 * connection code of the library. A master hands itself to its users when it starts and passes
 * events on to them; a user logs each event and may run an action for it. Live counts of both show
 * whether anything outlives a test.
 */
#include "connection/test_master.h"

#include <chrono>
#include <utility>

#include "connection/lifetime.h"
#include "connection/stages/retry_wait.h"

namespace jxhist::test {
namespace {

std::atomic<int> live_masters = 0;
std::atomic<int> live_users = 0;

}  // namespace

TestMaster::TestMaster(MasterManager& manager, MasterKey key)
    : MasterBase(manager, std::move(key)) {
  ++live_masters;
}

TestMaster::~TestMaster() { --live_masters; }

int TestMaster::LiveCount() { return live_masters; }

// A user that the set doesn't take is turned down with false. One that joins after the start gets
// its master here, since Start has already gone through the users.
bool TestMaster::AttachUser(MasterUser& user, bool /*is_logger*/, const TraceInfo& /*info*/) {
  if (!users_.Insert(user)) return false;
  if (started_) user.SetMaster(this);
  return true;
}

void TestMaster::SetTraceHandle(std::uint32_t /*handle*/, ConnectionId connection) {
  trace_connection_ = connection;
}

bool TestMaster::Start() {
  if (!link().IsOpen()) return false;
  // The flag goes up before the snapshot is taken. A user that attaches meanwhile is then found in
  // the snapshot or sees the flag itself; in the other order it could miss both. Being told twice
  // does no harm, as TestUser only sets a flag.
  started_ = true;
  for (const auto& user : users_.Snapshot()) user->SetMaster(this);
  return true;
}

void TestMaster::NotifyUsers(ConnectEvent event, HRESULT result, std::uint32_t extra) {
  for (const auto& user : users_.Snapshot()) user->Tell(event, result, extra);
}

std::uint32_t TestMaster::DetachUser(MasterUser& user) {
  users_.Erase(user);
  return users_.size();
}

void TestMaster::Flush() {
  // A failed open leaves the reconnection unreported.
  if (started_ && Succeeded(link().OpenDataBase(false))) ReportReconnected();
}

void TestMaster::StatusReport(ConnectionState state) {
  MasterBase::StatusReport(state);
  manager().WakeLoggingThread();
}

ComPtr<MasterBase> TestFactory::CreateMaster(MasterManager& manager, const MasterKey& key) {
  return ComPtr<MasterBase>(new TestMaster(manager, key));
}

TestUser::TestUser() { ++live_users; }

TestUser::~TestUser() { --live_users; }

int TestUser::LiveCount() { return live_users; }

void TestUser::On(ConnectEvent event, std::function<void()> action) {
  const ScopedLock lock(lock_);
  actions_[event] = std::move(action);
}

ComPtr<TestMaster> TestUser::master() const {
  // Detach and Adopt hand over the one reference without changing the count. The cast holds
  // because TestFactory creates nothing but TestMaster.
  return ComPtr<TestMaster>::Adopt(static_cast<TestMaster*>(bound_master().Detach()));
}

bool TestUser::WaitUntilStarted() const {
  return WaitUntil([this] { return IsStarted(); });
}

bool TestUser::SetMaster(MasterBase* /*master*/) {
  started_ = true;
  return true;
}

void TestUser::Notify(ConnectEvent event, HRESULT result, std::uint32_t /*extra*/) {
  events_->Record(event, result);
  std::function<void()> action;
  {
    const ScopedLock lock(lock_);
    // Swapping empties the stored action, so it runs once. It is called after the lock is
    // released, which lets it call On for the same user.
    action.swap(actions_[event]);
  }
  if (action) action();
}

void StartTestLibrary() {
  SetConnectRetryWait(std::chrono::milliseconds(50));
  StartLibrary([] { return std::make_unique<TestFactory>(); });
}

ConnectionFixture::~ConnectionFixture() {
  // The library is stopped first, so that a master still alive afterwards is a leak and not one
  // that is merely in use.
  Stop();
  EXPECT_EQ(TestMaster::LiveCount(), 0);
}

HRESULT ConnectionFixture::Request(TestUser& user, const std::u16string& name, Wish wish) const {
  // The info borrows the characters of `name`, which therefore has to outlive the call. For a
  // logger, the two extra mask bits announce attributes that keep their default values.
  TraceInfo info{.mask = TraceInfo::kName, .name = name.c_str()};
  if (wish.is_logger) info.mask |= TraceInfo::kHeaderAttr | TraceInfo::kTimeType;
  return LibraryRef().masters().RequestConnection(name, info, user, wish.is_logger, false,
                                                  wish.direct ? proxy_.computer() : u"",
                                                  wish.direct ? kDatabase : u"");
}

TestUserPtr ConnectionFixture::Connect(const std::u16string& name, Wish wish) const {
  TestUserPtr user = NewUser();
  EXPECT_EQ(Request(*user, name, wish), S_OK);
  return user;
}

TestUserPtr ConnectionFixture::ConnectEvents(const std::u16string& name, Wish wish) const {
  TestUserPtr user = NewUser();
  EXPECT_EQ(LibraryRef().masters().RequestEventConnection(name, *user, wish.is_logger,
                                                          wish.direct ? proxy_.computer() : u"",
                                                          wish.direct ? kDatabase : u""),
            S_OK);
  return user;
}

bool ConnectionFixture::WaitUntilNothingIsLeft() const {
  return WaitUntil([this] {
    return TestUser::LiveCount() == 0 && TestMaster::LiveCount() == 0 &&
           proxy_.ConnectionCount() == 0;
  });
}

}  // namespace jxhist::test
