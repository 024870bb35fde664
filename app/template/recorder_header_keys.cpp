/*
 * Builds the ordered list of header keys and values that the recorder families write into a
 * template. The shared keys come first, any family-specific counts are spliced into the middle,
 * and the list ends with the sample and group keys.
 */
#include "app/template/recorder_header_keys.h"

namespace qm::templates {
namespace {

// This text is appended to the file message only when `damaged` is true. Its leading blank keeps
// it apart from the message text.
constexpr char kDamagedMark[] = " <File damaged [CRC Error]>";

}  // namespace

// Every count passes through this function as a double, so it lands in a number cell rather than a
// text cell.
platform::SheetValue keyNumber(double value) { return value; }

std::vector<KeyValue> recorderHeaderKeys(const bindings::RecorderFileInfo& h, bool damaged,
                                         const std::vector<KeyValue>& counts) {
  // The list is in write order. With Sorrel's single count, "extchannelcount" becomes the 13th key
  // and "validdatacount" the 14th. An empty `counts` puts "validdatacount" straight after
  // "mathchannelcount".
  std::vector<KeyValue> keys{{"recordertype", h.recordertype},
                             {"serialno", h.serialno},
                             {"filemessage", h.filemessage + (damaged ? kDamagedMark : "")},
                             {"starttime", h.starttime},
                             {"endtime", h.endtime},
                             {"timechange", h.timechange},
                             {"startedby", h.startedby},
                             {"stoppedby", h.stoppedby},
                             {"startingcond", h.startingcond},
                             {"dividingcond", h.dividingcond},
                             {"measchannelcount", keyNumber(h.measchannelcount)},
                             {"mathchannelcount", keyNumber(h.mathchannelcount)}};
  keys.insert(keys.end(), counts.begin(), counts.end());
  keys.insert(keys.end(), {{"validdatacount", keyNumber(h.validdatacount)},
                           {"samplerate", h.samplerate},
                           {"triggertime", h.triggertime},
                           {"triggerpoint", keyNumber(h.triggerpoint)},
                           {"groupname", h.groupname},
                           {"filetype", h.filetype}});
  return keys;
}

}  // namespace qm::templates
