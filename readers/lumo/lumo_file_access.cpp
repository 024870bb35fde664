/*
 * Loads a whole file into memory and lets one parser read that copy, so the file is closed before
 * parsing starts. A static path checks only a file's header and keeps nothing.
 */
#include "readers/lumo/lumo_file_access.h"

#include "readers/common/byte_source.h"

namespace qm::readers::lumo {

int CDllLumoFileAccess::initialize(const std::string& path) {
  // This is cleared first, so a failed second initialize makes parser() answer nullptr instead of
  // the earlier file's parser.
  parsed_ = false;
  std::vector<std::uint8_t> image;
  {
    const auto file = FileSource::open(path);
    if (!file) return kLumoCannotOpen;
    image.resize(static_cast<std::size_t>(file->size()));
    if (!file->read(0, image)) return kLumoCannotRead;
  }
  image_ = std::move(image);
  // The parser is built once and reused by later initialize calls.
  if (!parser_) parser_ = std::make_unique<CDataImageParser>(kLumoVariant);
  const int status = parser_->parse(image_);
  parsed_ = status == kImageOk;
  return status;
}

int CDllLumoFileAccess::getCnctInfoFile(const std::string& path, ConnectInfo& out) {
  std::vector<std::uint8_t> header(kHeaderSize);
  {
    const auto file = FileSource::open(path);
    if (!file) return kLumoCannotOpen;
    if (!file->read(0, header)) return kLumoCannotRead;
  }
  return CDataImageParser::checkHeader(kLumoVariant, header, out);
}

}  // namespace qm::readers::lumo
