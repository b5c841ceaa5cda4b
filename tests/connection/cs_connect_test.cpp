/*
 * Feeds socket statuses straight into a CSConnect, with no server or real connection, and checks
 * which of them change its state.
 */
#include "connection/stages/cs_connect.h"

#include <gtest/gtest.h>

#include "connection/keldrin_socket_manager.h"
#include "connection/master_manager.h"
#include "connection/test_master.h"

namespace jxhist::test {
namespace {

// The fixture is itself the factory that MasterManager needs. The members build on one another in
// the order of their declaration: the manager uses sockets_, and the connection uses the manager.
class CSConnectTest : public testing::Test, MasterFactory {
 protected:
  ComPtr<MasterBase> CreateMaster(MasterManager& manager, const MasterKey& key) override {
    return ComPtr<MasterBase>(new TestMaster(manager, key));
  }

  // As the client socket reports it, on its receiving thread.
  void Report(std::uint32_t status) const {
    static_cast<IZeltoSocketReceiver&>(*connection_)
        .Status(static_cast<SocketStatus>(status), 0, 0);
  }

  KeldrinSocketManager sockets_;
  MasterManager manager_{sockets_, *this};
  const std::shared_ptr<CSConnect> connection_ = CSConnect::Create(manager_);
};

TEST_F(CSConnectTest, OnlyConnectedAndLostChangeTheConnection) {
  // These must neither end a connection that is up nor, further down, revive one that is lost.
  constexpr std::uint32_t kOtherStatuses[] = {0, 1, 2, 3, 6, 7, 0xFFFFFFFF};
  Report(static_cast<std::uint32_t>(SocketStatus::kConnected));
  for (const std::uint32_t status : kOtherStatuses) {
    Report(status);
    EXPECT_TRUE(connection_->IsConnected()) << "status " << status;
    EXPECT_FALSE(connection_->IsReplyLost()) << "status " << status;
  }

  Report(static_cast<std::uint32_t>(SocketStatus::kLost));
  EXPECT_FALSE(connection_->IsConnected());
  for (const std::uint32_t status : kOtherStatuses) Report(status);
  EXPECT_FALSE(connection_->IsConnected());
  // A loss is not final: kConnected brings the same object back.
  Report(static_cast<std::uint32_t>(SocketStatus::kConnected));
  EXPECT_TRUE(connection_->IsConnected());
}

}  // namespace
}  // namespace jxhist::test
