/*
 * Converts a local path to a file URL with the office's own conversion, reading and writing UTF-8
 * text.
 */
#include "platform/spreadsheet/libreoffice/file_url.h"

#include <osl/file.hxx>

namespace qm::platform::libreoffice {

std::string fileUrl(const std::filesystem::path& path) {
  rtl::OUString url;
  osl::FileBase::getFileURLFromSystemPath(rtl::OUString::fromUtf8(path.c_str()), url);
  return rtl::OUStringToOString(url, RTL_TEXTENCODING_UTF8).getStr();
}

}  // namespace qm::platform::libreoffice
