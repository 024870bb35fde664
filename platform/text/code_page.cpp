#include "platform/text/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <system_error>

namespace qm::platform {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

const char* iconvName(CodePage page) {
  switch (page) {
    case CodePage::Windows932: return "CP932";
    case CodePage::Windows1251: return "CP1251";
    case CodePage::Windows1252: break;
  }
  return "CP1252";
}

class Converter {
 public:
  explicit Converter(CodePage page) : cd_(::iconv_open("UTF-8", iconvName(page))) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::system_error(errno, std::generic_category(), std::string("no converter for ") + iconvName(page));
    }
  }
  ~Converter() { ::iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string toUtf8(std::string_view bytes, CodePage page) {
  const Converter converter(page);
  std::string out;
  char* in = const_cast<char*>(bytes.data());  // iconv takes char** but does not write the input
  std::size_t inLeft = bytes.size();
  char chunk[256];
  while (inLeft > 0) {
    char* to = chunk;
    std::size_t toLeft = sizeof chunk;
    const std::size_t result = ::iconv(converter.get(), &in, &inLeft, &to, &toLeft);
    out.append(chunk, static_cast<std::size_t>(to - chunk));
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out += kReplacement;
    if (errno == EINVAL) break;  // a double-byte character cut off at the end
    ++in;                        // EILSEQ: a byte the code page does not define
    --inLeft;
  }
  return out;
}

}  // namespace qm::platform
