/*
 * Checks how StageQueue sorts waiting requests into groups that can share one message. The
 * requests are added in a mixed order, so the expected lists show both the order of the groups and
 * the order within each. The last test ties the group size to the 16-bit count of a registration
 * message.
 */
#include "connection/stages/stage_queue.h"

#include <gmock/gmock.h>

#include "connection/stages/registration_messages.h"
#include "support/hex.h"

namespace jxhist {
namespace {

using testing::ElementsAre;
using testing::SizeIs;

RequestPtr AddNamed(StageQueue& queue, std::u16string_view name, bool is_trace = true) {
  auto request = std::make_shared<ConnectRequest>();
  request->SetName(name);
  request->is_trace = is_trace;
  queue.Add(request);
  return request;
}

// Computer and process are compared without case, so \\HOST\P joins \\host\p. Traces come before
// events of the same process. Within a group the order of adding holds: "b" stays before "a".
TEST(StageQueue, GroupsRegistrationsByComputerProcessAndKind) {
  StageQueue queue;
  const auto other_computer = AddNamed(queue, uR"(\\z\a\t)");
  const auto events = AddNamed(queue, uR"(\\host\p)", false);
  const auto first = AddNamed(queue, uR"(\\host\p\b)");
  const auto other_process = AddNamed(queue, uR"(\\host\q\b)");
  const auto second = AddNamed(queue, uR"(\\HOST\P\a)");
  EXPECT_THAT(queue.Groups(), ElementsAre(ElementsAre(first, second), ElementsAre(events),
                                          ElementsAre(other_process), ElementsAre(other_computer)));
}

// The server is compared with case and the database without: "S" gets its own group, ahead of "s",
// while "d" and "D" share one.
TEST(StageQueue, GroupsTraceOpensBySocketAndDatabase) {
  StageQueue queue;
  const auto add = [&queue](const char16_t* server, const char16_t* database) {
    RequestPtr request = AddNamed(queue, u"t");
    request->stage = ConnectStage::kSendTraceInfo;
    request->server = server;
    request->database = database;
    return request;
  };
  const RequestGroup added = {add(u"s", u"d"), add(u"t", u"d"), add(u"s", u"e"), add(u"s", u"D"),
                              add(u"S", u"d")};
  EXPECT_THAT(queue.Groups(), ElementsAre(ElementsAre(added[4]), ElementsAre(added[0], added[3]),
                                          ElementsAre(added[2]), ElementsAre(added[1])));
}

// The count field holds at most 65535, so 65537 requests split into 65535 (FF FF) and 2 (02 00).
TEST(StageQueue, SplitsABatchThatOneMessageCannotCount) {
  StageQueue queue;
  for (int i = 0; i < 65537; ++i) AddNamed(queue, uR"(\\c\p\t)");
  const std::vector<RequestGroup> groups = queue.Groups();
  ASSERT_THAT(groups, SizeIs(2));
  EXPECT_EQ(test::Hex(BuildRegistration(groups[0]).Bytes().first(3)), "1D FF FF");
  EXPECT_EQ(test::Hex(BuildRegistration(groups[1]).Bytes().first(3)), "1D 02 00");
}

}  // namespace
}  // namespace jxhist
