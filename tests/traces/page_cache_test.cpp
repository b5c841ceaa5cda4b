/*
 * Drives the page cache with a fake clock to pin down which pages leave it and when. The fixture
 * inserts pages with rising indexes and watches their contents through weak pointers, so a page
 * counts as gone once neither the cache nor a reader owns its content. The limits on size and age
 * are reached by counting insertions and by moving the clock to a boundary and then just past it.
 */
#include "traces/cache/page_cache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "support/fake_clock.h"
#include "support/hex.h"

namespace jxhist {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

PageKey Key(std::uint32_t index) { return {.pmid = 1, .metakey = 2, .index = index}; }

std::shared_ptr<const PageContent> Content(std::string_view hex) {
  return PageContent::From(test::FromHex(hex), /*closed=*/false);
}

ByteSpan Used(const PageContent& page) { return ByteSpan(page.bytes).first(page.used_length); }

class PageCacheTest : public testing::Test {
 protected:
  // Inserts a page whose index is the number of pages inserted before it.
  LockedPage Insert() {
    const auto content = Content("01");
    contents_.push_back(content);
    return cache_.insertAndLock(Key(static_cast<std::uint32_t>(contents_.size() - 1)), content);
  }

  void Insert(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(Insert());
  }

  // The pages that have left the cache. A lookup would count as a use.
  std::vector<std::size_t> Gone() const {
    std::vector<std::size_t> gone;
    for (std::size_t i = 0; i < contents_.size(); ++i) {
      if (contents_[i].expired()) gone.push_back(i);
    }
    return gone;
  }

  std::size_t Cached() const { return contents_.size() - Gone().size(); }

  test::FakeClock clock_;
  PageCache cache_;
  std::vector<std::weak_ptr<const PageContent>> contents_;
};

TEST(PageContent, RefusesMoreThanAPage) {
  EXPECT_THAT(Used(*PageContent::From(std::vector<std::uint8_t>(4096), true)), SizeIs(4096));
  EXPECT_EQ(PageContent::From(std::vector<std::uint8_t>(4097), true), nullptr);
}

TEST_F(PageCacheTest, OnlyAReplacementChangesAPageAndReadersKeepWhatTheyTook) {
  const auto taken = cache_.insertAndLock(Key(0), Content("01 02"))->content();
  EXPECT_FALSE(cache_.getAndLock({.pmid = 9, .metakey = 2, .index = 0}));

  // The key is taken, so the cache hands back the page it has and ignores the new bytes.
  const LockedPage again = cache_.insertAndLock(Key(0), Content("FF"));
  EXPECT_EQ(again->content(), taken);
  again->ReplaceContent(Content("03 04 05"));
  EXPECT_EQ(test::Hex(Used(*cache_.getAndLock(Key(0))->content())), "03 04 05");
  EXPECT_EQ(test::Hex(Used(*taken)), "01 02");
}

TEST_F(PageCacheTest, ADroppedPageGoesWithItsLastHolderAndLeavesItsSlot) {
  Insert(17);
  LockedPage first = cache_.getAndLock(Key(0));
  LockedPage second = first;
  // Index 99 was not inserted, and dropping it does nothing. Page 1 goes at once, page 0 after
  // both copies of its lock are gone.
  for (const std::uint32_t index : {0, 1, 99}) cache_.dropPage(Key(index));
  first.Reset();
  EXPECT_TRUE(cache_.getAndLock(Key(0)));
  EXPECT_THAT(Gone(), ElementsAre(1));
  second = {};
  EXPECT_FALSE(cache_.getAndLock(Key(0)));

  // The second of these is past the soft limit, and still swaps nothing out.
  clock_.Advance(10s);
  Insert(2);
  EXPECT_THAT(Gone(), ElementsAre(0, 1));
}

TEST_F(PageCacheTest, SwapsOutThePageHandedOutLongestAgoThatNobodyHolds) {
  LockedPage given_back_late = Insert();
  const LockedPage held = Insert();
  clock_.Advance(1ms);
  Insert(14);
  clock_.Advance(10s);
  given_back_late.Reset();
  cache_.getAndLock(Key(15));
  cache_.insertAndLock(Key(14), Content("FF"));  // Is no use of the page.

  // Pages 0 and 1 were handed out at 0 ms, pages 2 to 14 at 1 ms and page 15 again just now. Page
  // 0 goes first although its lock ended late, while page 1 is still held. Then 14 and 13 go,
  // which shows that the repeated insertion did not refresh 14.
  Insert(1);
  EXPECT_THAT(Gone(), ElementsAre(0));
  Insert(2);
  EXPECT_THAT(Gone(), ElementsAre(0, 13, 14));
}

TEST_F(PageCacheTest, PassesTheSoftLimitToKeepYoungPagesButNeverTheHardLimit) {
  Insert(16);
  clock_.Advance(9999ms);
  Insert(2984);
  EXPECT_THAT(Gone(), IsEmpty());
  // With 3000 pages cached, 17 more push out the 16 that are 9999 ms old and one that was inserted
  // just now.
  Insert(17);
  EXPECT_EQ(Cached(), 3000U);

  std::vector<LockedPage> held;
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(held.emplace_back(Insert()));
  EXPECT_FALSE(Insert());
  held.pop_back();
  EXPECT_TRUE(Insert());
}

TEST_F(PageCacheTest, GrowsByFourWhilePagesAreSwappedOften) {
  Insert(16);
  clock_.Advance(10s);
  Insert(8);
  // Exactly 2 s after the first swaps the cache still holds 16. One millisecond later it may grow,
  // and of six new pages four take new slots and two replace old pages.
  clock_.Advance(2s);
  Insert(1);
  EXPECT_EQ(Cached(), 16U);
  clock_.Advance(1ms);
  Insert(6);
  EXPECT_EQ(Cached(), 20U);
}

TEST_F(PageCacheTest, DoesNotGrowWhileNearlyAllLookupsHit) {
  Insert(16);
  clock_.Advance(10s);
  Insert(8);
  for (int i = 0; i < 65'536; ++i) cache_.getAndLock(Key(0));
  clock_.Advance(2001ms);
  Insert(6);
  EXPECT_EQ(Cached(), 16U);
}

TEST_F(PageCacheTest, ShrinksByOneLongUnusedPageEveryFiveSeconds) {
  Insert(20);
  // Filling the slot of a dropped page swaps nothing out, so what else goes is due to shrinking.
  const auto replace_newest_after = [this](std::chrono::milliseconds wait) {
    clock_.Advance(wait);
    cache_.dropPage(Key(static_cast<std::uint32_t>(contents_.size() - 1)));
    Insert(1);
    return Cached();
  };
  // At exactly 120 s, and again at exactly 5 s more, nothing shrinks. Each further wait is 1 ms
  // over the five seconds and costs one page, down to 16.
  EXPECT_EQ(replace_newest_after(120s), 20U);
  EXPECT_EQ(replace_newest_after(5s), 20U);
  for (const std::size_t expected : {19, 18, 17, 16, 16}) {
    EXPECT_EQ(replace_newest_after(5001ms), expected);
  }
}

TEST_F(PageCacheTest, ThreadsReadReplaceAndDropTheSamePages) {
  const auto work = [this](std::uint8_t mark) {
    // As many bytes as the mark, each with the mark as its value. The last byte thus equals the
    // length, and a reader can tell whether bytes and length belong together.
    const std::vector<std::uint8_t> bytes(mark, mark);
    for (std::uint32_t i = 0; i < 3000; ++i) {
      const PageKey key = Key(i * mark % 40);
      const LockedPage page = cache_.insertAndLock(key, PageContent::From(bytes, false));
      clock_.Advance(1s);
      if (i % 3 == 0) page->ReplaceContent(PageContent::From(bytes, true));
      if (i % 7 == 0) cache_.dropPage(key);
      // The lock in page keeps the page findable even after dropPage(), so this lookup needs no
      // check.
      const auto content = cache_.getAndLock(key)->content();
      ASSERT_EQ(Used(*content).back(), content->used_length);
    }
  };
  std::vector<std::jthread> threads;
  for (std::uint8_t mark = 1; mark <= 3; ++mark) threads.emplace_back(work, mark);
}

}  // namespace
}  // namespace jxhist
