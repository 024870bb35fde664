/*
 * Turns a recorder file into customer text lines. fkt_convertMeridane builds a CustomerExport, and
 * its run() creates "<targetBase>.tmp", lets writeLines drive the family reader chosen by the file
 * extension, closes the output and then prints it. writeLines asks the reader for the header, then
 * for each channel head, then starts the samples and walks them block by block. For each shown
 * channel and sample it appends one line to the output's pending text, and it flushes after each
 * sample. The channel list, the time window and the separators come from the program options.
 * Every failure ends in run(), which returns 1 and logs the failure under kProcedure unless the
 * binding has already reported it.
 */
#include "app/engine/customer_export/customer_export.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/bindings/core/time_texts/recorder_time_text.h"
#include "app/engine/frame/channel_selection.h"
#include "app/engine/frame/converter_frame.h"
#include "app/engine/customer_export/customer_reader.h"
#include "app/engine/frame/message_loop.h"
#include "app/engine/outputs/new_text_file.h"
#include "app/engine/frame/recorder_families.h"
#include "app/engine/outputs/regional_number.h"
#include "app/services/files/cls_apifile.h"
#include "app/services/languages/language_file.h"
#include "app/services/program/program_context.h"
#include "app/services/reports/status_list.h"
#include "app/services/helpers/time_window.h"
#include "fileio/file_descriptor.h"
#include "platform/text/ascii_case.h"

namespace qm::engine {
namespace {

// Every error report of this export carries this procedure name, and the tests look for it in the
// error log.
constexpr char kProcedure[] = "fkt_convertMeridane of Modul mod_convertcustomer";
// Appended to targetBase both when the output is created and when print() reopens it, so both
// refer to the same file.
constexpr char kTemporaryExtension[] = ".tmp";
constexpr char kLineEnd[] = "\r\n";
constexpr std::size_t kClockLength = 8;  // hh:mm:ss
// print() hands PrintFile kLandscape when printerorientationland is non-zero, and kPortrait
// otherwise.
constexpr std::int32_t kPortrait = 1;
constexpr std::int32_t kLandscape = 2;

// One writes a single value field per line; MinimumAndMaximum writes two fields, the sample's
// minimum and its maximum.
enum class Values { One, MinimumAndMaximum };

// The kinds whose samples the export writes; nothing for any other.
std::optional<Values> valuesOfKind(const std::string& kind) {
  // Blanks are trimmed and case is ignored, so " Event File " matches too; the Vel reader maps its
  // extended kinds onto these texts before they reach this test.
  const std::string_view k = trimmedBlanks(kind);
  if (platform::equalsIgnoringCase(k, "EVENT FILE") || platform::equalsIgnoringCase(k, "DATA")) return Values::One;
  if (platform::equalsIgnoringCase(k, "DISPLAY FILE")) return Values::MinimumAndMaximum;
  return std::nullopt;
}

std::unique_ptr<CustomerReader> readerOf(EngineContext& engine, const std::string& extension,
                                         const std::string& source) {
  // The family comes from the upper-cased extension. An extension without a family, or a family
  // without a customer reader, gives null, and writeLines turns that into an error.
  const std::optional<RecorderFamily> family = familyOfExtension(extension);
  if (family == RecorderFamily::Vel) return velCustomerReader(engine, source);
  if (family == RecorderFamily::Sorrel) return sorrelCustomerReader(engine, source);
  if (family == RecorderFamily::Teal) return tealCustomerReader(engine, source);
  if (family == RecorderFamily::QN) return qnCustomerReader(engine, source);
  return nullptr;
}

// The sample dates as the lines show them ("dd.MM.yy"), read with the
// regional short date that wrote them. Neighbouring samples share their date,
// so each date text is read once.
class LineDates {
 public:
  explicit LineDates(const services::ProgramContext& context) : format_(context.regionalSettings) {}

  const std::string& of(std::string_view text) {
    // Only the last date text is remembered. A repeat of it returns the cached result, and the
    // non-empty check keeps a first, empty text from matching the empty initial read_.
    if (text == read_ && !shown_.empty()) return shown_;
    const auto date = format_.parseDate(std::string(text));
    // An unreadable date ends the whole export with an error, and the lines flushed before it stay
    // in the file.
    if (!date) throw std::runtime_error("the sample date \"" + std::string(text) + "\" cannot be read as a date");
    char out[16];
    // Day and month take two digits, and the year is printed modulo 100, so the year 2007 prints
    // as 07.
    std::snprintf(out, sizeof out, "%02u.%02u.%02d", static_cast<unsigned>(date->day()),
                  static_cast<unsigned>(date->month()), static_cast<int>(date->year()) % 100);
    read_ = text;
    shown_ = out;
    return shown_;
  }

 private:
  bindings::RecorderTimeFormat format_;
  std::string read_;
  std::string shown_;
};

class CustomerExport {
 public:
  // source and targetBase are held by reference, so the object must not outlive the caller's
  // strings; fkt_convertMeridane builds it and runs it within one expression.
  CustomerExport(EngineContext& engine, const std::string& source, const std::string& targetBase)
      : engine_(engine), context_(engine.program), source_(source), targetBase_(targetBase) {}

  std::int16_t run() {
    // The output is optional so that the file can be created inside the try block and its
    // destructor runs on every exit.
    std::optional<NewTextFile> output;
    try {
      statusMessage("createfile");
      // The output is created before anything is read, so a source that cannot be read still
      // leaves an empty .tmp file behind.
      output.emplace(engine_.outputs, targetBase_ + kTemporaryExtension);
      statusMessage("startconverting");
      writeLines(*output);
      statusLine("close file...");
      // The file is closed and released before print(), which opens it again for reading.
      output->close();
      output.reset();
      statusLine("convert finish");
      print();
      return 0;
    } catch (const ConversionStopped&) {
      // The binding has reported it, or the conversion was asked to end.
    } catch (const OutputFileError&) {
      // A full disk under the output is no fault of the source: the entry
      // removes the output and leaves the source as it was.
      services::sub_errorlog(context_, kProcedure, "", services::currentError(0));
      engine_.targetFault = true;
    } catch (...) {
      services::sub_errorlog(context_, kProcedure, "", services::currentError(0));
    }
    // Every caught failure ends here, and the .tmp file keeps whatever was flushed before the
    // failure.
    return 1;
  }

 private:
  void statusLine(const std::string& text) {
    // The text is shown only while a run page is active, but letMessagesRun is called either way.
    if (context_.runtime.runpageactive) services::fkt_lststatus(context_, text);
    letMessagesRun(context_.runtime);
  }
  // Translated only for a run page that shows it.
  void statusMessage(services::MessageId id, const std::string& behind = "") {
    statusLine(context_.runtime.runpageactive ? services::fkt_translatemsg(context_, id) + behind : std::string());
  }

  void writeLines(NewTextFile& output) {
    // The extension is upper-cased, so the family lookup gets the same text whatever the case of
    // the file name.
    const std::string extension = platform::upperAsciiText(services::Cls_APIFile::GetFileExtension(source_, false));
    const std::unique_ptr<CustomerReader> reader = readerOf(engine_, extension, source_);
    if (!reader) throw std::runtime_error("no customer text is made of " + extension + " files");
    // The QN, Sorrel and Teal readers open the file in readHeader, so this call must come before
    // any other reader call.
    const CustomerHeader header = reader->readHeader();

    // Negative counts are clamped to 0. Example: 3 measured, 1 math and 2 extended channels give 4
    // heads read and 6 positions, and the last two positions keep a default channel.
    const std::int32_t withHeads = std::max(header.measchannelcount + header.mathchannelcount, 0);
    const std::int32_t positions = std::max(withHeads + header.extchannelcount, 0);
    // Extended channels have no head: no number, no tag, no line.
    std::vector<CustomerChannel> channels(static_cast<std::size_t>(positions));
    for (std::int32_t i = 0; i < withHeads; ++i) channels[static_cast<std::size_t>(i)] = reader->readChannel(i);

    const ChannelSelection selection(context_.options.channellist);
    const std::optional<std::int32_t> last = selection.lastchannel();
    std::vector<bool> shown(channels.size());
    // A position's visibility depends only on its channel number, and every extended position
    // carries the default number 0.
    for (std::size_t p = 0; p < channels.size(); ++p) shown[p] = selection.fkt_showchannel(channels[p].number);

    const std::optional<Values> values = valuesOfKind(header.kind);
    if (!values) throw std::runtime_error("the file kind \"" + header.kind + "\" gives no customer text");
    statusMessage("insertvalue", " " + extension);
    // The reader receives the visibility of each position so that it may leave hidden ones unread;
    // the second argument asks for single values.
    reader->beginSamples(shown, *values == Values::One);
    // For display files the sample count is shown in the status list.
    if (*values == Values::MinimumAndMaximum) statusLine(std::to_string(header.samplecount));

    const auto& options = context_.options;
    // The window applies only when TimeSelect reads as the whole number 1.
    const bool inWindowOnly = wholeNumber(options.TimeSelect) == 1;
    const std::string& separator = options.listseparator;
    // Numbers are written with the startup decimal symbol and the list separator comes from the
    // options; neither is quoted here, even when the two are equal.
    const std::string& decimal = context_.startup.DecimalSymbol;
    LineDates dates(context_);
    // Lines are appended straight to the output's pending text and handed on by flush() after each
    // sample.
    std::string& text = output.pending();
    for (std::size_t count = reader->nextSamples(); count > 0; count = reader->nextSamples()) {
      // This check runs once per block, not once per sample.
      stopIfInterrupted(engine_);
      for (std::size_t r = 0; r < count; ++r) {
        // Only hh:mm:ss is kept, and both the window test and the written line use these first 8
        // characters.
        const std::string_view clock = reader->sampleTime(r).substr(0, kClockLength);
        if (inWindowOnly) {
          bool inside = false;
          services::sub_checktimewindow(std::string(clock), options.TimeStart, options.TimeStop, inside);
          // A sample outside the window writes nothing and also skips the flush.
          if (!inside) continue;
        }
        if (*values == Values::One) letMessagesRun(context_.runtime);
        for (std::size_t p = 0; p < channels.size(); ++p) {
          // last is the selection's last channel. Once the position bearing that number has been
          // passed, the rest of the sample is skipped, even if it is hidden. With the list 2,1,3
          // and the file order 1,3,2 the walk stops after channel 3, so channel 2 never appears.
          // With the list 9,2 no channel bears 9, so every position is walked.
          const bool lastOfSample = last && channels[p].number == *last;
          if (shown[p]) {
            text += channels[p].tag;
            text += separator;
            text += dates.of(reader->sampleDate(r));
            text += ' ';
            text += clock;
            text += separator;
            // A missing value leaves the field empty but keeps its separator, so every line has
            // the same number of fields.
            if (const auto value = reader->sampleValue(p, r)) appendRegionalNumber(*value, decimal, text);
            if (*values == Values::MinimumAndMaximum) {
              text += separator;
              if (const auto maximum = reader->sampleMaximum(p, r)) appendRegionalNumber(*maximum, decimal, text);
            }
            text += kLineEnd;
          }
          if (lastOfSample) break;
        }
        output.flush();
      }
    }
  }

  void print() {
    const auto& options = context_.options;
    // run() reaches print() only after the output has been written and closed, so only a complete
    // output is ever printed.
    if (!options.printfile) return;
    statusLine("print file " + targetBase_ + "...");
    // Only the first printer's procedure is used. Without it nothing is printed, yet both status
    // lines still appear.
    if (engine_.printing.PrintFile) {
      // The output as this run wrote it, whatever stands at its name by now.
      const std::string written = targetBase_ + kTemporaryExtension;
      const fileio::FileDescriptor output(engine_.outputs.openForReading(written));
      engine_.printing.PrintFile(written, output.get(), options.printerorientationland != 0 ? kLandscape : kPortrait);
    }
    statusLine("print file " + targetBase_ + " finished");
  }

  EngineContext& engine_;
  services::ProgramContext& context_;
  const std::string& source_;
  const std::string& targetBase_;
};

}  // namespace

// force is ignored, and each call builds a fresh CustomerExport, so no state carries over from one
// export to the next.
std::int16_t fkt_convertMeridane(EngineContext& engine, const std::string& sourcePath, const std::string& targetBase,
                                 bool /*force*/) {
  return CustomerExport(engine, sourcePath, targetBase).run();
}

}  // namespace qm::engine
