// The signature-information and signature-status blocks.
#include "readers/common/reader_profile.h"
#include "readers/common/recorder_text.h"
#include "readers/dataimage/data_image_fields.h"
#include "readers/teal/include/DllTealFileAccess.h"
#include "readers/teal/teal_blocks.h"

namespace qm::readers::teal {
namespace {

// Decodes the signature-information (sign-in) and signature-status blocks as counted blocks. Their
// form functions give the 16-bit entry count at offset 0 and the entry size. Sign-in entries are
// 36 or 40 bytes depending on byte 3, and SignInLayout places the id, state and text fields for
// each form. stateOffset exposes the state position so that disableUser can change it in place.
// Signature-status entries are always 128 bytes, with the same field positions the signing writer
// uses.
constexpr std::size_t kShortSignIn = 36, kLongSignIn = 40;
constexpr std::uint8_t kLongSignInForm = 1;  // byte 3 above this: 40-byte entries
constexpr std::size_t kSignatureEntry = 128;
constexpr std::size_t kUserNameAt = 2, kUserNameWidth = 20;

// Where the fields after the user name lie in the two entry forms.
struct SignInLayout {
  std::size_t idWidth, stateAt, textAt, textWidth;
};
// Short form: id at 22 for 4 bytes, state at 26, text at 27 to 32, three spare bytes. Long form:
// id at 22 for 8 bytes, state at 30, text at 31 to 38, one spare byte.
constexpr SignInLayout kShortLayout{4, 26, 27, 6};
constexpr SignInLayout kLongLayout{8, 30, 31, 8};

CountedBlock::Form signInForm(const ByteView& block) {
  // A byte 3 of 0 or 1 gives 36-byte entries and 2 or more gives 40. A block too short for byte 3
  // reads as short form, and one too short for the count reads as count 0.
  const bool longForm = block.has(3, 1) && block.u8(3) > kLongSignInForm;
  return {block.has(0, 2) ? block.u16(0) : 0u, longForm ? kLongSignIn : kShortSignIn};
}

CountedBlock::Form signatureForm(const ByteView& block) {
  return {block.has(0, 2) ? block.u16(0) : 0u, kSignatureEntry};
}

}  // namespace

SignatureInfoBlock::SignatureInfoBlock(BlockImage image) : CountedBlock(std::move(image), signInForm) {}

std::int32_t SignatureInfoBlock::byte2() const {
  const ByteView block = image().view();
  return block.has(2, 1) ? block.u8(2) : 0;
}

std::size_t SignatureInfoBlock::stateOffset() const {
  return (entrySize() == kLongSignIn ? kLongLayout : kShortLayout).stateAt;
}

int SignatureInfoBlock::getEntry(std::int32_t index, SignInEntry& out) const {
  if (!hasEntry(index)) return TEAL_STATUS_NO_RECORD;
  const SignInLayout& layout = entrySize() == kLongSignIn ? kLongLayout : kShortLayout;
  const ByteView e = entry(index);
  out.inUse = e.u8(0);
  out.byte1 = e.u8(1);
  out.userName = blockText(e, kUserNameAt, kUserNameWidth, kTextReadKeepCaret);
  out.userId = blockText(e, kUserNameAt + kUserNameWidth, layout.idWidth, kTextReadKeepCaret);
  out.userState = e.u8(layout.stateAt);
  out.entryText = blockText(e, layout.textAt, layout.textWidth, kTextReadKeepCaret);
  return TEAL_STATUS_OK;
}

SignatureStatusBlock::SignatureStatusBlock(BlockImage image) : CountedBlock(std::move(image), signatureForm) {}

int SignatureStatusBlock::getEntry(std::int32_t index, SignatureEntry& out) const {
  if (!hasEntry(index)) return TEAL_STATUS_NO_RECORD;
  const ByteView e = entry(index);
  // Signed, so a stored 0xFF reads as -1.
  out.status = e.i8(0);
  out.signer = blockText(e, 4, 20, kTextReadUsual);
  out.comment = blockText(e, 24, 32, kTextReadUsual);
  out.time = dataimage::stampTimeOf(e, 56, kTealProfile);
  out.text = blockText(e, 64, 32, kTextReadUsual);
  return TEAL_STATUS_OK;
}

}  // namespace qm::readers::teal
