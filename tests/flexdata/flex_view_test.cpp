/*
 * Attributes, elements and iterators are views into the value they came from. The tests edit
 * through one view and check the root's whole image and the other views, which must follow their
 * data when it moves. A view whose data is removed or whose root is gone stays usable as an object
 * but answers E_FAIL. Copies made with CopyFrom or CopyTo are complete values of their own.
 */
#include "flexdata/flex_support.h"

namespace jxhist::test {
namespace {

// The U8 5, the string "abc" and the I32 9.
constexpr std::string_view kCluster =
    "28000000 0108 0300 06000000 0101 06000000 0009 06000000 0003 0500 03000000 61626300 09000000";

TEST(FlexView, AttributesAreSetFoundAndRemovedByName) {
  CRvFlex value(7);
  ASSERT_EQ(SetAttribute(value, "LOG id", CRvFlex(1)), S_OK);
  // Names are compared without regard to case, so this replaces the first attribute, and the image
  // shows the newer spelling.
  ASSERT_EQ(SetAttribute(value, "Log ID", CRvFlex(42)), S_OK);
  EXPECT_TRUE(HasImage(value, kLogIdImage));
  // Part of a name is not enough to find an attribute.
  EXPECT_EQ(I32(*Attribute(value, "Log", S_FALSE)), E_FAIL);

  // The copy of an attribute takes the new name in place of its own.
  CVQCStr hidden("_x");
  const auto log_id = Attribute(value, "log id");
  ASSERT_EQ(value.SetAttribute(&hidden, log_id.get()), S_OK);
  // HasAttribute and the iterator below find "_x", but GetAttribute answers S_FALSE for it.
  EXPECT_EQ(value.HasAttribute(&hidden), S_OK);
  EXPECT_EQ(I32(*Attribute(value, "_x", S_FALSE)), E_FAIL);

  ComPtr<IFlexDataItr> attribute;
  ASSERT_EQ(value.CreateAttributeIterator(attribute.Put()), S_OK);
  // The attribute set last comes first, so the iterator starts at "_x".
  EXPECT_TRUE(HasImage(*attribute, "18000000 0340 0c000000 0009 02000000 5f78 0003 2a000000"));
  // There are only two attributes. The failed step must not move the iterator, as Skip(1) still
  // reaches "Log ID" afterwards.
  EXPECT_EQ(attribute->Skip(2), E_FAIL);
  EXPECT_EQ(attribute->Skip(1), S_OK);
  ComPtr<IFlexData> name;
  ASSERT_EQ(attribute->GetElement(FlexPrefixKind::kName, name.Put()), S_OK);
  EXPECT_EQ(Text(*name), "Log ID");
  EXPECT_EQ(log_id->CreateAttributeIterator(attribute.Put()), E_FAIL);

  EXPECT_EQ(value.RemoveAttribute(&hidden), S_OK);
  EXPECT_TRUE(HasImage(value, kLogIdImage));
  // The view was taken before "_x" was added and removed, and it still finds its attribute.
  EXPECT_EQ(I32(*log_id), 42);
  EXPECT_EQ(value.RemoveAllAttributes(), S_OK);
  EXPECT_TRUE(HasImage(value, "0a000000 0003 07000000"));
  EXPECT_EQ(I32(*log_id), E_FAIL);
}

TEST(FlexView, AnEditDeepInsideRenewsEveryLengthAndMovesOtherViews) {
  const auto root = Flex(kLogIdImage);
  // Taken before "c" is added. The new attribute is put in front, so this view has to move along
  // with its data.
  const auto log_id = Attribute(*root, "Log ID");
  ASSERT_EQ(SetAttribute(*root, "c", *Flex(kCluster)), S_OK);
  const auto cluster = Attribute(*root, "c");
  ComPtr<IFlexDataItr> text;
  ComPtr<IFlexDataItr> last;
  cluster->CreateElementIterator(text.Put());
  cluster->CreateElementIterator(last.Put());
  ASSERT_EQ(text->Skip(1), S_OK);
  ASSERT_EQ(last->Skip(2), S_OK);

  CVQStr longer("abcdef");
  // With its padding "abc" takes 4 bytes and "abcdef" takes 6, so `last` moves by 2. With the 4
  // bytes that the double adds further down, the root's length goes from 0x60 to 0x66.
  EXPECT_EQ(text->SetString(&longer), S_OK);
  EXPECT_EQ(last->SetI32(10), S_OK);
  // The container fixes the type of its elements, so only a setter of the same type works. An
  // attribute, as the next line shows, may change its type.
  EXPECT_EQ(last->SetDouble(1), E_FAIL);
  EXPECT_EQ(log_id->SetDouble(1), S_OK);
  EXPECT_TRUE(HasImage(*root,
                       "66000000 0240 38000000 0340 0c000000 0009 01000000 6300"
                       "0108 0300 06000000 0101 06000000 0009 06000000 0003"
                       "0500 06000000 616263646566 0a000000"
                       "0240 20000000 0340 10000000 0009 06000000 4c6f67204944"
                       "0204 000000000000f03f 0003 07000000"));

  // Replacing the cluster ends the views of its elements, for which even Skip(0) fails. The
  // attribute beside it and the root are not affected.
  EXPECT_EQ(cluster->SetI32(3), S_OK);
  EXPECT_EQ(I32(*last), E_FAIL);
  EXPECT_EQ(text->Skip(0), E_FAIL);
  EXPECT_EQ(I32(*log_id), 1);
  EXPECT_EQ(I32(*root), 7);
}

TEST(FlexView, ViewsOutliveTheirRootUnbound) {
  auto root = Flex(kLogIdImage);
  const auto log_id = Attribute(*root, "Log ID");
  // Copy construction gives a second view of the same value: setting 8 through it changes the
  // root. It does not keep the value alive either, so it fails once the root is gone.
  CRvFlex alias(*root);
  EXPECT_EQ(alias.SetDouble(8), S_OK);
  EXPECT_EQ(I32(*root), 8);
  root.Reset();
  EXPECT_EQ(I32(*log_id), E_FAIL);
  EXPECT_EQ(I32(alias), E_FAIL);
}

TEST(FlexView, AnElementIsCopiedWithItsData) {
  const auto array = Flex("16000000 0008 0100 06000000 0101 03000000 010203 00");
  // Valid indexes are 0 to 2. Outside them the result is an object that refers to nothing.
  EXPECT_EQ(I32((*array)[-1]), E_FAIL);
  EXPECT_EQ(I32((*array)[3]), E_FAIL);
  EXPECT_EQ(I32((*Flex(kCluster))[2]), 9);

  CRvFlex element = (*array)[1];
  // Writes into the array itself, so the neighbouring 3 is checked for damage.
  EXPECT_EQ(element.SetU8(9), S_OK);
  EXPECT_EQ(I32((*array)[2]), 3);
  // The target is the array that the element lies in, so the 9 has to be taken out before the
  // array is overwritten.
  EXPECT_EQ(element.CopyTo(array.get()), S_OK);
  EXPECT_TRUE(HasImage(*array, "08000000 0101 0900"));
}

// The data of an element lies in its container, so it writes its type image alone. A copy of it
// is a complete image.
TEST(FlexView, AnElementWritesOnlyItsType) {
  const auto array = Flex("16000000 0008 0100 06000000 0101 03000000 010203 00");
  const auto cluster = Flex(kCluster);
  const auto clusters = Flex(WithLength(
      "0008 0100 14000000 0108 0200 06000000 0101 06000000 000a 01000000 0500 01000000 4100"));
  // The elements are views, so the three containers above must outlive the table. In the last row
  // the copy adds 2 + 4 + 2 bytes of data to the type image, and its length goes from 0x14 to
  // 0x1c.
  const struct {
    CRvFlex element;
    std::string_view written;
    std::string_view copied;
  } cases[] = {
      {(*array)[1], "06000000 0101", "08000000 0101 0200"},
      {(*cluster)[1], "06000000 0009", "0e000000 0009 03000000 61626300"},
      {(*clusters)[0], "14000000 0108 0200 06000000 0101 06000000 000a",
       "1c000000 0108 0200 06000000 0101 06000000 000a 0500 01000000 4100"},
  };
  // Taken by copy because the table is const and HasImage needs a value it may change. The copies
  // refer to the same containers.
  for (auto [element, written, copied] : cases) {
    EXPECT_TRUE(HasImage(element, written));
    CRvFlex copy;
    ASSERT_EQ(copy.CopyFrom(&element), S_OK);
    EXPECT_TRUE(HasImage(copy, copied));
  }
}

TEST(FlexView, AnIteratorLooksIntoNestedValues) {
  const auto array = Flex(
      WithLength("0008 0100 06000000 0209 02000000 08000000 0101 0500" + std::string(kLogIdImage)));
  ComPtr<IFlexDataItr> element;
  ASSERT_EQ(array->CreateElementIterator(element.Put()), S_OK);
  EXPECT_EQ(element->Skip(1), S_OK);
  // The iterator is on the second and last element. Neither a step past the end nor a step back
  // moves it, so "Log ID" is still found there.
  EXPECT_EQ(element->Skip(1), E_FAIL);
  EXPECT_EQ(element->Skip(-1), E_FAIL);
  EXPECT_EQ(I32(*Attribute(*element, "Log ID")), 42);
  EXPECT_EQ(element->Reset(), S_OK);
  // The first element has no such attribute. The check is inside the helper, so its result is
  // dropped.
  Attribute(*element, "Log ID", S_FALSE);

  // A plain number has no elements, yet the failed call still hands out an iterator, one of type
  // kNone.
  EXPECT_EQ(CRvFlex(1).CreateElementIterator(element.Put()), E_FAIL);
  EXPECT_EQ(element->GetType(), FlexType::kNone);
}

TEST(FlexView, BytesWrittenThroughTheBlobAreChecked) {
  CRvFlex blob;
  // Filling the buffer does not check the bytes, here a string that claims far more than is
  // present. The check has to come when they are read.
  ASSERT_EQ(FillBuffer(blob, FromHex("0a000000 0009 ffffff7f")), S_OK);
  CVQStr text;
  EXPECT_EQ(blob.GetString(&text), E_FAIL);
  CRvFlex value(7);
  EXPECT_EQ(value.LoadFromBlob(&blob), E_FAIL);
  // Unlike a failed Read, which resets the value, a refused blob leaves the old content in place.
  EXPECT_EQ(I32(value), 7);
}

}  // namespace
}  // namespace jxhist::test
