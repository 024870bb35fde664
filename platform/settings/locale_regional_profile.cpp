/*
 * Reads regional formats from a POSIX locale through nl_langinfo_l, and turns strftime formats
 * into the separators and day/month/year pictures used by regional settings. A format is first
 * split into tokens: literals are merged and composite fields such as %D or %T are expanded into
 * their parts. The two format functions then walk those tokens. The locale is opened once in the
 * constructor, and read throws when that failed.
 */
#include "platform/settings/locale_regional_profile.h"

#include <langinfo.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

namespace qm::platform {
namespace {

// Flags, the E and O modifiers and width digits that may stand between "%" and the field letter
// are skipped, so "%-d" reads as "%d".
constexpr std::string_view kFieldFlags = "-_0^#EO123456789";
// Fields of a time of day or a zone, which a date picture leaves out.
constexpr std::string_view kTimeFields = "HIklMSpPZzsTrRX";
constexpr char kFallbackAmPm[] = "%I:%M:%S %p";

struct Token {
  bool field;
  char conversion;    // the field's letter
  std::string text;   // a literal's text
};

// The fields that stand for a fixed combination of others.
std::string_view composite(char conversion, const std::string& timeFormatAmPm) {
  switch (conversion) {
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    case 'r': return timeFormatAmPm.empty() ? std::string_view(kFallbackAmPm) : std::string_view(timeFormatAmPm);
    default: return {};
  }
}

// Adjacent literal characters merge into one token, and a "%" at the very end counts as a literal.
// Composites are expanded at most two levels deep: %r becomes the AM/PM format, and a %T inside
// that becomes %H:%M:%S, but a composite met at depth 2 stays one field, which ends any
// self-reference.
void tokenize(std::string_view format, const std::string& timeFormatAmPm, std::vector<Token>& tokens, int depth) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 == format.size()) {
      if (tokens.empty() || tokens.back().field) tokens.push_back({false, 0, {}});
      tokens.back().text += format[i];
      continue;
    }
    ++i;
    while (i + 1 < format.size() && kFieldFlags.find(format[i]) != std::string_view::npos) ++i;
    const char conversion = format[i];
    if (conversion == '%') {
      // "%%" becomes its own literal token "%", which the literal characters after it then join.
      tokens.push_back({false, 0, "%"});
      continue;
    }
    const auto expansion = composite(conversion, timeFormatAmPm);
    if (!expansion.empty() && depth < 2) {
      tokenize(expansion, timeFormatAmPm, tokens, depth + 1);
    } else {
      tokens.push_back({true, conversion, {}});
    }
  }
}

std::vector<Token> tokens(const std::string& format, const std::string& timeFormatAmPm) {
  std::vector<Token> result;
  tokenize(format, timeFormatAmPm, result, 0);
  return result;
}

std::string_view pictureOf(char conversion) {
  switch (conversion) {
    case 'd': return "dd";
    case 'e': return "d";
    case 'm': return "MM";
    case 'y': return "yy";
    case 'Y': return "yyyy";
    case 'b':
    case 'h': return "MMM";
    case 'B': return "MMMM";
    case 'a': return "ddd";
    case 'A': return "dddd";
    default: return {};
  }
}

}  // namespace

std::string formatSeparator(const std::string& format, const std::string& timeFormatAmPm) {
  const auto list = tokens(format, timeFormatAmPm);
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    // The first field directly followed by a literal decides: "%H:%M:%S" gives ":", and a format
    // made only of fields gives an empty text.
    if (list[i].field && !list[i + 1].field) return list[i + 1].text.substr(0, 1);
  }
  return {};
}

// For the format "%a %d %b %Y %T %Z", %T expands into time fields. These, and the literal after
// each of them, are left out, and the trailing blank is trimmed, giving "ddd dd MMM yyyy".
std::string datePicture(const std::string& format) {
  std::string picture;
  bool afterLeftOut = false;  // the literal after a left-out field is its separator
  // Every time field is left out, so the fallback AM/PM format only serves to expand %r.
  for (const auto& token : tokens(format, kFallbackAmPm)) {
    if (!token.field) {
      if (!afterLeftOut) picture += token.text;
      afterLeftOut = false;
    } else if (kTimeFields.find(token.conversion) == std::string_view::npos) {
      // A date field without a picture, such as %j, adds nothing, but the literals around it stay.
      picture += pictureOf(token.conversion);
      afterLeftOut = false;
    } else {
      afterLeftOut = true;
    }
  }
  while (!picture.empty() && picture.back() == ' ') picture.pop_back();
  return picture;
}

// openError_ follows locale_ in declaration order, so errno is read right after newlocale fails.
LocaleRegionalProfile::LocaleRegionalProfile(const std::string& localeName)
    : locale_(::newlocale(LC_ALL_MASK, localeName.c_str(), static_cast<locale_t>(nullptr))),
      openError_(locale_ ? 0 : errno),
      name_(localeName) {}

LocaleRegionalProfile::~LocaleRegionalProfile() {
  if (locale_) ::freelocale(locale_);
}

std::string LocaleRegionalProfile::item(nl_item which) const {
  const char* text = ::nl_langinfo_l(which, locale_);
  return text ? text : "";
}

std::string LocaleRegionalProfile::read(const std::string& key) const {
  if (!locale_) {
    throw std::system_error(openError_, std::generic_category(),
                            "regional settings of locale \"" + (name_.empty() ? std::string("environment") : name_) + "\"");
  }
  if (key == "sDecimal") return item(RADIXCHAR);
  if (key == "sThousand") return item(THOUSEP);
  // A comma as decimal symbol gives lists a semicolon; any other decimal symbol gives them a
  // comma.
  if (key == "sList") return item(RADIXCHAR) == "," ? ";" : ",";
  if (key == "sDate") return formatSeparator(item(D_FMT), item(T_FMT_AMPM));
  if (key == "sTime") return formatSeparator(item(T_FMT), item(T_FMT_AMPM));
  if (key == "sShortDate") return datePicture(item(D_FMT));
  if (key == "sLongDate") return datePicture(item(D_T_FMT));
  if (key == "sCurrency") return item(CURRENCY_SYMBOL);
  // _NL_ADDRESS_COUNTRY_NAME is a glibc item of the address category.
  if (key == "sCountry") return item(_NL_ADDRESS_COUNTRY_NAME);
  return {};
}

}  // namespace qm::platform
