#include <gtest/gtest.h>

#include "jxhist/jxhist.h"

namespace jxhist {
namespace {

template <std::uint32_t kId, typename Base>
class IFace : public Base {
 public:
  static constexpr IID kIid{kId, 0, 0, {}};

 protected:
  ~IFace() = default;
};
using IFirst = IFace<1, IUnknown>;
using ISecond = IFace<2, IFirst>;
using IOther = IFace<3, IUnknown>;

class Object final : public Implements<ISecond, IFirst> {
 public:
  explicit Object(bool& destroyed) : destroyed_(destroyed) {}
  ~Object() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(Implements, AnswersItsInterfacesAndLivesUntilTheLastReference) {
  bool destroyed = false;
  ComPtr<ISecond> object = MakeCom<Object>(destroyed);
  ComPtr<IFirst> first = object.As<IFirst>();
  EXPECT_EQ(first.get(), object.get());
  EXPECT_TRUE(object.As<IUnknown>());
  EXPECT_FALSE(object.As<IOther>());

  object.Reset();
  EXPECT_FALSE(destroyed);
  first.Reset();
  EXPECT_TRUE(destroyed);
}

TEST(Bstr, KnowsItsLengthAndIsTerminated) {
  const UniqueBstr text(SysAllocStringLen(u"a\0bcd", 3));
  EXPECT_EQ(SysStringLen(text.get()), 3U);
  EXPECT_EQ(text.get()[2], u'b');
  EXPECT_EQ(text.get()[3], u'\0');
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

}  // namespace
}  // namespace jxhist
