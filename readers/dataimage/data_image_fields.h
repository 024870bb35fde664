// Field conversions every data-image query shares: recorder time stamps and
// fixed-width texts, under the profile of the library that links the parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "readers/common/byte_view.h"
#include "readers/common/recorder_text.h"
#include "readers/common/reader_profile.h"
#include "readers/dataimage/data_image_outputs.h"

namespace qm::readers::dataimage {

// The stamp at `offset` as seconds since 1970 and its eighths byte; a stamp
// without time (seconds byte 0xFF) gives -1 and -1.
ImageTime stampTimeOf(const ByteView& record, std::size_t offset, const ReaderProfile& profile);

// The text field cut at its width and at its first NUL, converted under the
// option word (for reading unless said otherwise).
std::string recorderTextOf(const ByteView& record, std::size_t offset, std::size_t width,
                           const ReaderProfile& profile, std::uint32_t optionWord = kTextReadUsual);

}  // namespace qm::readers::dataimage
