/*
 * Checks keystreamByte against a fixed vector for one key, and that key 0 leaves bytes unchanged.
 * It also checks that applyCipher returns the next stream position, so a stream processed in
 * pieces matches the whole, and a second pass restores the plain bytes.
 */
#include "readers/common/cipher.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace qm::readers {
namespace {

TEST(Cipher, KeystreamMatchesTestVector) {
  const std::array<std::uint8_t, 8> expected{0x96, 0x95, 0x6B, 0xC0, 0x14, 0x9B, 0x04, 0xD8};
  for (std::uint32_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i], keystreamByte(0x12345678, i)) << "position " << i;
  }
}

TEST(Cipher, ZeroKeyStoresPlain) {
  std::vector<std::uint8_t> bytes{1, 2, 3};
  // Start position 10 plus 3 bytes returns 13.
  EXPECT_EQ(13u, applyCipher(0, 10, bytes));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3}), bytes);
}

TEST(Cipher, StreamCarriedInPiecesEqualsWholeAndRoundTrips) {
  std::vector<std::uint8_t> plain(300);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);

  auto whole = plain;
  EXPECT_EQ(300u, applyCipher(0xCAFEF00D, 0, whole));
  EXPECT_NE(plain, whole);

  auto pieces = plain;
  // next is 17, so the second piece continues the stream at position 17.
  const std::uint32_t next = applyCipher(0xCAFEF00D, 0, std::span(pieces).first(17));
  applyCipher(0xCAFEF00D, next, std::span(pieces).subspan(17));
  EXPECT_EQ(whole, pieces);

  applyCipher(0xCAFEF00D, 0, whole);
  EXPECT_EQ(plain, whole);
}

}  // namespace
}  // namespace qm::readers
