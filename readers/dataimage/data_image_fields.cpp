/*
 * Turns raw record fields into the values the data-image queries return. An eight-byte stamp
 * becomes epoch seconds plus its signed eighths byte through recorderTimeToTime. A fixed-width
 * text is cut, then converted by convertRecorderText using a language determined once per library
 * profile.
 */
#include "readers/dataimage/data_image_fields.h"

#include <cstring>

#include "readers/common/recorder_text.h"
#include "readers/common/recorder_time.h"
#include "readers/common/system_language.h"

namespace qm::readers::dataimage {
namespace {

// Each library determines its language once, under its own profile.
SystemLanguage& languageOf(const ReaderProfile& profile) {
  // Both static languages are built on the first call and then reused. Any profile other than
  // Teal's gets the Lumo language.
  static SystemLanguage lumo(kLumoProfile);
  static SystemLanguage teal(kTealProfile);
  return &profile == &kTealProfile ? teal : lumo;
}

}  // namespace

ImageTime stampTimeOf(const ByteView& record, std::size_t offset, const ReaderProfile& profile) {
  std::uint8_t stamp[8];
  std::memcpy(stamp, record.bytes(offset, sizeof stamp).data(), sizeof stamp);
  const std::int32_t seconds = recorderTimeToTime(stamp, profile);
  // The fraction byte is read after the conversion, which may rewrite it. A stamp without time
  // gives -1 eighths.
  const std::int32_t eighths = seconds == kNoTime ? -1 : static_cast<std::int8_t>(stamp[kCalFraction]);
  return {static_cast<std::uint32_t>(seconds), eighths};
}

std::string recorderTextOf(const ByteView& record, std::size_t offset, std::size_t width,
                           const ReaderProfile& profile, std::uint32_t optionWord) {
  // The cut text is converted in place at its own length, so the conversion never goes past the
  // field.
  std::string text = record.text(offset, width);
  convertRecorderText(text.data(), static_cast<std::int32_t>(text.size()), optionWord, profile,
                      languageOf(profile));
  return text;
}

}  // namespace qm::readers::dataimage
