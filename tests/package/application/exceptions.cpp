// What the value types throw inside the library is caught outside it, by its type.
#include <jxhist/jxhist.h>

#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

using namespace jxhist;

template <typename Exception>
bool Throws(const auto& operation) {
  try {
    operation();
  } catch (const Exception&) {
    return true;
  }
  return false;
}

}  // namespace

int main() {
  std::uint8_t byte = 0;
  std::uint8_t* cursor = &byte;
  std::uint32_t used = 0;
  const bool caught = Throws<TypeErrorException>([] { VarData().CheckType(VarTag::kNumber); }) &&
                      Throws<DeserializationErrorException>(
                          [&] { VarData::DeserializeFrom(&byte, 1, &used, false); }) &&
                      Throws<std::exception>([&] { VarData().Serialize(&cursor, cursor, false); });
  return caught ? EXIT_SUCCESS : EXIT_FAILURE;
}
