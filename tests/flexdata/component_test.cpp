/*
 * Checks the small parts that the flexible values are built on. IFlexDataPtr turns failed results
 * into exceptions that carry the name of the failing method. The strings, the byte vector and the
 * mutex are tested for the edge cases of their contracts: counting, negative sizes, shrinking and
 * locking twice. The last test calls the functions that the module offers to its host.
 */
#include "jxhist/component.h"

#include <vector>

#include "VQComponents/vqcom/include/vqcom/vqcomptr.h"
#include "VQComponents/vqcom/vqcore/mutex.h"
#include "flexdata/flex_support.h"
#include "values/exception.h"

namespace jxhist::test {
namespace {

// Fails if `call` returns normally or throws an Exception with another name or code. An exception
// of another type passes through and fails the test that called.
template <typename F>
void ExpectThrown(const char* where, HRESULT code, F call) {
  try {
    call();
    ADD_FAILURE() << where << " did not throw";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), where);
    EXPECT_EQ(error.code(), code) << where;
  }
}

TEST(FlexDataPtr, ReadsARecordAndThrowsItsFailures) {
  const std::string traces = WithLength(
      "0340 10000000 0009 06000000 547261636573 0008 0100 06000000 000a 02000000"
      "01000000 ac20 03000000 6100 0000 6200");
  SequentialStream stream{MessageBuffer(FromHex(WithLength("0240" + traces + "0003 01000000")))};
  const IFlexDataPtr value(MakeCom<CRvFlex>());
  value.Read(&stream);
  EXPECT_EQ(value.GetI32(), 1);
  EXPECT_TRUE(value.HasAttribute("Traces"));
  EXPECT_FALSE(value.HasAttribute("Batch ID"));
  // The vector starts with an entry to show that the getter appends to it and does not replace its
  // contents.
  std::vector<std::u16string> names{u"kept"};
  value.GetAttribute("Traces").GetWStringVector(names);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"kept", u"\u20AC", u"a"}));

  ExpectThrown("IFlexDataPtr::GetAttribute", MakeResult(0x8ABC0005),
               [&] { value.GetAttribute("Batch ID"); });
  ExpectThrown("IFlexDataPtr::GetI32", DISP_E_TYPEMISMATCH,
               [&] { value.GetAttribute("Traces").GetI32(); });
  ExpectThrown("IFlexDataPtr::GetWString", DISP_E_TYPEMISMATCH, [&] { value.GetWString(); });
  ExpectThrown("IFlexDataPtr::GetWStringVector", DISP_E_TYPEMISMATCH,
               [&] { value.GetWStringVector(names); });
  // The stream held a single image, which the first Read has used up.
  ExpectThrown("IFlexDataPtr::Read", E_FAIL, [&] { value.Read(&stream); });
}

TEST(Component, StringsAnswerQueriesWithoutCounting) {
  const ComPtr<IVQStr> text(new CVQStr("ab"));
  void* face = nullptr;
  EXPECT_EQ(text->QueryInterface(kStringIid, &face), S_OK);
  EXPECT_EQ(face, text.get());
  EXPECT_EQ(text->QueryInterface(IFlexData::kIid, &face), E_NOTIMPL);
  EXPECT_EQ(text->SetLength(-1, false), E_OUTOFMEMORY);
  // Growing from 2 to 3 adds a zero byte. The comparison passes the length 3, since a view made
  // from the bare literal would stop at that zero.
  EXPECT_EQ(text->SetLength(3, false), S_OK);
  EXPECT_EQ(CVQStr(text.get()).view(), std::string_view("ab\0", 3));
  // One reference belongs to `text`. Had the successful QueryInterface added another, this would
  // give 3, and for the same reason `face` is not released.
  EXPECT_EQ(text->AddRef(), 2U);
  text->Release();
}

TEST(Component, AByteVectorKeepsItsBlockUntilItIsEmpty) {
  CVQByteVector bytes;
  // Size and capacity change as follows: (4, 10) after Reserve(10), and the refused Resize(-1)
  // leaves them so. Reserve(2) cuts the size to 2 but keeps the block of 10, and Resize(0) gives
  // the block up.
  const auto sizes = [&] { return std::pair(bytes.size(), bytes.capacity()); };
  bytes.Resize(4);
  bytes.Reserve(10);
  EXPECT_EQ(bytes.Resize(-1), E_INVALIDARG);
  EXPECT_EQ(sizes(), std::pair(4, 10));
  bytes.Reserve(2);
  EXPECT_EQ(sizes(), std::pair(2, 10));
  bytes.Resize(0);
  EXPECT_EQ(sizes(), std::pair(0, 0));
}

// The annotation turns off Clang's lock analysis here, which would otherwise object to the second
// Lock at compile time.
void LockTwice() NO_THREAD_SAFETY_ANALYSIS {
  CVQMutex mutex;
  mutex.Lock();
  mutex.Lock();
}

TEST(ComponentDeathTest, AMutexRefusesRecursion) {
  // The death test runs the function in a child process, so the trap ends that child and not the
  // test run.
  EXPECT_EXIT(LockTwice(), testing::KilledBySignal(SIGTRAP), "");
}

TEST(Component, TheModuleAnswersItsHost) {
  std::int32_t value = 5;
  // A query that the module does not know must leave the caller's variable as it was.
  EXPECT_EQ(VQGetModuleInfo(2, &value), E_FAIL);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(VQGetModuleInfo(1, &value), S_OK);
  EXPECT_EQ(value, 378);
  EXPECT_EQ(VQSetGwClassCreator(&value), S_OK);
  EXPECT_EQ(VQSetGwClassCreator(nullptr), S_OK);
}

}  // namespace
}  // namespace jxhist::test
