// The LibreOffice session on a real office, with templates built in it and
// the stored workbooks read back by independent readers.
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/files/file_replace.h"
#include "testsupport/command_output.h"
#include "testsupport/temp_dir.h"
#include "testsupport/uno_template_builder.h"

namespace qm::platform::libreoffice {
namespace {

using testsupport::TemplateSpec;

// Data (names, a comment, a number format, a cell to clear), Second (a name
// of its own and a comment), Hidden; the macro marks Data!A1.
TemplateSpec templateSpec() {
  TemplateSpec spec;
  // Sheets are numbered from 1 in the order given. The third is built hidden, which the tests see
  // as sheetVisible(3) being false and activateSheet(3) being refused.
  spec.sheets = {{"Data"}, {"Second"}, {"Hidden", false}};
  // Each name carries a number, which the reader prints right after 'name', and a range given as
  // sheet, first row, first column, last row, last column. For example, qmk2measdate is the single
  // cell at sheet 2, row 8, column 1, and it reads back as 'name 2 qmk2measdate 2 8 1'.
  spec.names = {{"serialno", 0, {1, 1, 2, 1, 2}}, {"qmk2measdate", 2, {2, 8, 1, 8, 1}},
                {"samples", 0, {1, 5, 2, 5, 2}}};
  // Cell (1,3,3) holds 'old' so that clearing it can be checked: the stored file must have no
  // 'cell 1 3 3' line. The text on the hidden sheet shows that a hidden sheet's content survives
  // the store.
  spec.cells = {{{1, 3, 3}, std::string("old")}, {{3, 1, 1}, std::string("hidden text")}};
  // Both comments sit on cells the test fills, so removing both leaves the stored workbook with no
  // comment at all.
  spec.comments = {{{1, 1, 2}, "fill me"}, {{2, 8, 1}, "and me"}};
  // The format covers only the samples cell (1,5,2), and the reader must report it as 'format 1 5
  // 2 0.00'.
  spec.numberFormats = {{{1, 5, 2, 5, 2}, "0.00"}};
  // The macro writes this text at (1,1,1), so finding it in the stored file shows that the macro
  // ran.
  spec.marker = {{1, 1, 1}, "macro ran"};
  return spec;
}

// The read-back lines of a stored workbook.
std::vector<std::string> readBack(const std::string& path) {
  // The workbook is read by a python3 script outside the office. A nonzero exit fails the current
  // test, but the lines the script printed are still returned.
  const auto output = testsupport::runCommand({"/usr/bin/python3", QM_READ_WORKBOOK, path});
  EXPECT_EQ(0, output.status) << output.text << "(scripts/setup installs python3-openpyxl and python3-xlrd)";
  std::vector<std::string> lines;
  std::istringstream text(output.text);
  // Splits the output into lines without their newlines, so they compare equal to the exact
  // strings passed to has().
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// Only a whole-line match counts; prefixes are checked separately with starts_with.
bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Joins the lines back into one text, so a failed expectation prints everything the reader saw.
std::string describe(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

class LibreOfficeSessionTest : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, so a template name only has to be unique within one
  // test.
  std::string buildTemplate(const std::string& name, const TemplateSpec& spec = templateSpec()) {
    const std::string path = (folder / name).string();
    testsupport::UnoTemplateBuilder().build(spec, path);
    return path;
  }

  // A failed start reports the office's error text and returns null, which callers stop on with
  // ASSERT_TRUE(session).
  std::unique_ptr<SpreadsheetSession> startSession() {
    auto started = office.start();
    EXPECT_TRUE(started.session) << started.error;
    return std::move(started.session);
  }

  // Declared before office, so the office object is destroyed first and the folder holding its
  // workbooks last.
  testsupport::TempDir folder;
  LibreOfficeOffice office;
};

// One file type under test: what the builder writes, the name the result is stored under, how it
// is opened, and whether that format keeps the macro so that runMacro succeeds.
struct Kind {
  std::string templateName;  // what the builder writes
  std::string targetName;    // what the session stores
  OpenAs as;
  bool hasMacro;
};

class EveryKindTest : public LibreOfficeSessionTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryKindTest, NamesAreFilledAndTheWorkbookKeepsWhatItHad) {
  const Kind kind = GetParam();
  const std::string source = buildTemplate(kind.templateName);
  const std::string target = (folder / kind.targetName).string();
  auto session = startSession();
  ASSERT_TRUE(session);
  // Macros are enabled on open so that runMacro can reach the document's macro in the formats that
  // keep one.
  ASSERT_TRUE(session->open(source, kind.as, Macros::On).ok());

  const auto names = session->names();
  ASSERT_TRUE(names.ok()) << names.result.message;
  // The count check and the find loop together show that the names come back exactly as built,
  // with none added.
  EXPECT_EQ(templateSpec().names.size(), names.value.size());
  for (const auto& name : templateSpec().names) {
    EXPECT_NE(names.value.end(), std::find(names.value.begin(), names.value.end(), name)) << name.name;
  }
  EXPECT_EQ(3, session->sheetCount().value);
  EXPECT_FALSE(session->sheetVisible(3).value);
  EXPECT_EQ("Second", session->sheetName(2).value);

  // A string starting with '=' is written as text, not as a formula: both the read below and the
  // stored file report the text '=1+1'.
  EXPECT_TRUE(session->write({1, 1, 2}, std::string("=1+1")).ok());
  // Leading zeros and a time with milliseconds are strings too, and they must reach the file
  // unchanged as text rather than as numbers or times.
  EXPECT_TRUE(session->write({2, 8, 1}, std::string("0012")).ok());
  EXPECT_TRUE(session->write({2, 9, 1}, std::string("08:00:00.500")).ok());
  EXPECT_TRUE(session->write({1, 5, 2}, 12.5).ok());
  // An empty SheetValue clears the cell, so the stored file must then have no line for (1,3,3).
  EXPECT_TRUE(session->write({1, 3, 3}, SheetValue{}).ok());
  EXPECT_TRUE(session->removeComment({1, 1, 2}).ok());
  EXPECT_TRUE(session->removeComment({2, 8, 1}).ok());
  EXPECT_EQ(SheetValue(std::string("=1+1")), session->read({1, 1, 2}).value);

  const auto macro = session->runMacro("QUILLMARK");
  // Only the .xlsm and .ods kinds keep the macro, so the call is refused for the others. An
  // unknown macro is refused in every kind.
  EXPECT_EQ(kind.hasMacro ? CallStatus::Ok : CallStatus::Refused, macro.status) << macro.message;
  EXPECT_EQ(CallStatus::Refused, session->runMacro("NoSuchMacro").status);

  // A workbook opened from a template has no file of its own, so save is refused and storeAs
  // writes it under the new name. The other kinds save over their source, which target names as
  // well.
  if (kind.as == OpenAs::Template) {
    EXPECT_EQ(CallStatus::Refused, session->save().status) << "a workbook made from a template has no file yet";
    ASSERT_TRUE(session->storeAs(target).ok());
  } else {
    ASSERT_TRUE(session->save().ok());
  }
  EXPECT_TRUE(session->quit().ok());

  // For .ods the reader reports only a comment count. The other values are therefore checked by
  // opening the stored file in a new session with macros off, so (1,1,1) shows only what the first
  // session stored.
  if (kind.targetName.ends_with(".ods")) {
    // Read back by the office itself, comments from the file's content.
    EXPECT_EQ(std::vector<std::string>{"comments 0"}, readBack(target));
    auto again = startSession();
    ASSERT_TRUE(again->open(target, OpenAs::Workbook, Macros::Off).ok());
    EXPECT_EQ(templateSpec().names.size(), again->names().value.size());
    EXPECT_EQ(SheetValue(std::string("0012")), again->read({2, 8, 1}).value);
    EXPECT_EQ(SheetValue(12.5), again->read({1, 5, 2}).value);
    EXPECT_EQ(SheetValue(), again->read({1, 3, 3}).value);
    EXPECT_EQ(SheetValue(std::string("macro ran")), again->read({1, 1, 1}).value);
    return;
  }
  // For the other formats the reader prints one line per name, cell, format and comment, such as
  // 'cell 1 5 2 number 12.5' for sheet 1, row 5, column 2.
  const auto lines = readBack(target);
  const std::string all = describe(lines);
  EXPECT_TRUE(has(lines, "name 0 serialno 1 1 2")) << all;
  EXPECT_TRUE(has(lines, "name 2 qmk2measdate 2 8 1")) << all;
  EXPECT_TRUE(has(lines, "name 0 samples 1 5 2")) << all;
  EXPECT_TRUE(has(lines, "cell 1 1 2 text =1+1")) << all;
  EXPECT_TRUE(has(lines, "cell 2 8 1 text 0012")) << all;
  EXPECT_TRUE(has(lines, "cell 2 9 1 text 08:00:00.500")) << all;
  EXPECT_TRUE(has(lines, "cell 1 5 2 number 12.5")) << all;
  EXPECT_TRUE(has(lines, "format 1 5 2 0.00")) << all;
  // The hidden sheet's content must survive the store untouched.
  EXPECT_TRUE(has(lines, "cell 3 1 1 text hidden text")) << all;
  EXPECT_EQ(kind.hasMacro, has(lines, "cell 1 1 1 text macro ran")) << all;
  // No line may start with 'comment', and no line may describe the cleared cell (1,3,3).
  for (const auto& line : lines) {
    EXPECT_FALSE(line.starts_with("comment")) << all;
    EXPECT_FALSE(line.starts_with("cell 1 3 3")) << all;
  }
}

// The .xlt case opens a template and stores the result as .xls, so its target name differs from
// its source name.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKindTest,
                         ::testing::Values(Kind{"book.xls", "book.xls", OpenAs::Workbook, false},
                                           Kind{"book.xlsx", "book.xlsx", OpenAs::Workbook, false},
                                           Kind{"book.xlsm", "book.xlsm", OpenAs::Workbook, true},
                                           Kind{"book.ods", "book.ods", OpenAs::Workbook, true},
                                           Kind{"book.xlt", "filled.xls", OpenAs::Template, false}),
                         [](const auto& info) {
                           // gtest parameter names allow only letters, digits and underscores, so
                           // the dots become underscores: book.xlsx gives book_xlsx.
                           std::string name = info.param.templateName;
                           std::replace(name.begin(), name.end(), '.', '_');
                           return name;
                         });

TEST_F(LibreOfficeSessionTest, OldFormatLimitsHiddenSheetsAndUnstorableFormatsAreRefused) {
  const std::string source = buildTemplate("book.xls");
  auto session = startSession();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->open(source, OpenAs::Workbook, Macros::Off).ok());
  // Sheet 3 exists but is hidden, so activating it is refused. Sheet 4 does not exist.
  EXPECT_EQ(CallStatus::Refused, session->activateSheet(3).status) << "hidden";
  EXPECT_TRUE(session->activateSheet(2).ok());
  EXPECT_EQ(CallStatus::Refused, session->activateSheet(4).status);
  // (65536, 256) is the last cell an .xls sheet holds. One row or one column past it is refused,
  // and so is a sheet that does not exist.
  EXPECT_TRUE(session->write({1, 65'536, 256}, 1.0).ok());
  EXPECT_EQ(CallStatus::Refused, session->write({1, 65'537, 1}, 1.0).status);
  EXPECT_EQ(CallStatus::Refused, session->write({1, 1, 257}, 1.0).status);
  EXPECT_EQ(CallStatus::Refused, session->write({4, 1, 1}, 1.0).status);

  // .xlsb is not among the formats the office can store, so storeAs refuses it and no file is
  // made.
  const auto extensions = office.storableExtensions();
  EXPECT_EQ(extensions.end(), std::find(extensions.begin(), extensions.end(), ".xlsb"));
  const std::string binary = (folder / "book.xlsb").string();
  EXPECT_EQ(CallStatus::Refused, session->storeAs(binary).status);
  EXPECT_FALSE(std::filesystem::exists(binary));
  EXPECT_EQ(CallStatus::Refused, session->open((folder / "missing.xls").string(), OpenAs::Workbook, Macros::Off).status);
  // None of these refusals costs the session its office.
  EXPECT_FALSE(session->lost());
  EXPECT_TRUE(session->quit().ok());
}

// A workbook whose lock another office holds opens read-only: its writes
// and its save are refused, in words that say so.
TEST_F(LibreOfficeSessionTest, WorkbookAnotherOfficeHoldsRefusesWritesAndTheSaveInWords) {
  // The lock file written beside the workbook before it is opened is what makes the open read-only
  // here.
  const std::string source = buildTemplate("locked.xlsx");
  std::ofstream(folder / ".~lock.locked.xlsx#")
      << "Someone,host,someone,01.01.2024 10:00,file:///home/someone/.config/libreoffice/4;";
  auto session = startSession();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->open(source, OpenAs::Workbook, Macros::Off).ok());

  // The office may keep a write until the block is sent.
  const auto written = session->write({1, 1, 2}, std::string("refused"));
  // If the write itself was refused, that result is checked. Otherwise flush sends the kept write,
  // and the flush must return the refusal.
  const auto sent = written.ok() ? session->flush() : written;
  EXPECT_EQ(CallStatus::Refused, sent.status);
  // The message names the sheet and gives the read-only reason.
  EXPECT_NE(std::string::npos, sent.message.find("of sheet 'Data': the workbook is open read-only")) << sent.message;
  const auto saved = session->save();
  EXPECT_EQ(CallStatus::Refused, saved.status);
  EXPECT_NE(std::string::npos, saved.message.find("the workbook is open read-only: another office holds its lock"))
      << saved.message;
  EXPECT_TRUE(session->quit().ok());
}

TEST_F(LibreOfficeSessionTest, WorkbookOpenedWithoutMacrosRunsNone) {
  const std::string source = buildTemplate("book.ods");
  auto session = startSession();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->open(source, OpenAs::Workbook, Macros::Off).ok());
  // With macros off, runMacro is refused even though the .ods keeps the macro.
  EXPECT_EQ(CallStatus::Refused, session->runMacro("Quillmark").status);
  ASSERT_TRUE(session->save().ok());
  // After reopening with macros on, (1,1,1) is still empty, so neither the first open nor the save
  // ran the macro. The lowercase name below still finds it.
  ASSERT_TRUE(session->open(source, OpenAs::Workbook, Macros::On).ok());
  EXPECT_EQ(SheetValue(), session->read({1, 1, 1}).value);
  EXPECT_TRUE(session->runMacro("quillmark").ok());
  EXPECT_EQ(SheetValue(std::string("macro ran")), session->read({1, 1, 1}).value);
}

TEST_F(LibreOfficeSessionTest, NewWorkbookTakesNamesAndFormats) {
  auto session = startSession();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->openNew().ok());
  ASSERT_TRUE(session->addName("qmk1measdate", {1, 8, 1, 8, 1}).ok());
  // A name that differs only in case counts as the same name, so the second one is refused.
  EXPECT_EQ(CallStatus::Refused, session->addName("QMK1MEASDATE", {1, 9, 1, 9, 1}).status);
  // '@' makes rows 8 to 20000 of column 1 text, and column 2 gets a time format.
  ASSERT_TRUE(session->setNumberFormat({1, 8, 1, 20000, 1}, "@").ok());
  ASSERT_TRUE(session->setNumberFormat({1, 8, 2, 20000, 2}, "[$-F400]h:mm:ss AM/PM").ok());
  // 0.5 is half a day, so under the time format the reader reports it as time 12:00:00.
  EXPECT_TRUE(session->write({1, 8, 2}, 0.5).ok());
  const std::string target = (folder / "new.xlsx").string();
  ASSERT_TRUE(session->storeAs(target).ok());
  ASSERT_TRUE(session->quit().ok());

  const auto lines = readBack(target);
  EXPECT_TRUE(has(lines, "name 0 qmk1measdate 1 8 1")) << describe(lines);
  EXPECT_TRUE(has(lines, "cell 1 8 2 time 12:00:00")) << describe(lines);
  // The reader prints the stored format with its space escaped as a backslash followed by a space.
  EXPECT_TRUE(has(lines, "format 1 8 2 [$-F400]h:mm:ss\\ AM/PM")) << describe(lines);
}

TEST_F(LibreOfficeSessionTest, CommentsOfARangeGoInOneCallAndTheValuesStay) {
  TemplateSpec spec;
  spec.sheets = {{"Data"}, {"Second"}};
  spec.cells = {{{1, 2, 2}, std::string("kept")}};
  spec.comments = {{{1, 1, 2}, "first"}, {{1, 2, 2}, "second"},  {{1, 4, 2}, "last"},
                   {{1, 5, 2}, "below"}, {{1, 2, 3}, "beside"}, {{1, 65'536, 3}, "last row"},
                   {{2, 3, 1}, "other sheet"}};
  const std::string source = buildTemplate("comments.xls", spec);
  auto session = startSession();
  ASSERT_TRUE(session);
  ASSERT_TRUE(session->open(source, OpenAs::Workbook, Macros::Off).ok());

  EXPECT_TRUE(session->write({1, 3, 2}, 7.0).ok());
  // One call removes the comments at (1,1,2), (1,2,2) and (1,4,2). The comment at (1,5,2) lies
  // below the range and the one at (1,2,3) beside it, so both stay, and no cell value changes.
  EXPECT_TRUE(session->removeComments({1, 1, 2, 4, 2}).ok());
  // The range runs past the .xls sheet's last row, 65536. The rows that exist are still cleared,
  // which removes the comment at (1,65536,3).
  EXPECT_TRUE(session->removeComments({1, 65'530, 3, 70'000, 3}).ok()) << "rows beyond the .xls sheet passed over";
  EXPECT_TRUE(session->removeComments({1, 70'000, 3, 70'001, 3}).ok()) << "nothing on the sheet";
  // Sheet 3 does not exist, and a range whose first row comes after its last row is refused.
  EXPECT_EQ(CallStatus::Refused, session->removeComments({3, 1, 1, 1, 1}).status);
  EXPECT_EQ(CallStatus::Refused, session->removeComments({1, 5, 1, 4, 1}).status);
  ASSERT_TRUE(session->save().ok());
  EXPECT_TRUE(session->quit().ok());

  // The workbook was saved over its source, so the source file is what the reader reads.
  const auto lines = readBack(source);
  std::vector<std::string> comments;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(comments),
               [](const std::string& line) { return line.starts_with("comment"); });
  // Sorted so that the comparison does not depend on the order the reader prints comments in.
  std::sort(comments.begin(), comments.end());
  EXPECT_EQ((std::vector<std::string>{"comment 1 2 3", "comment 1 5 2", "comment 2 3 1"}), comments)
      << describe(lines);
  EXPECT_TRUE(has(lines, "cell 1 2 2 text kept")) << describe(lines);
  // The value written into the cleared range stays, and the reader prints it as 7.0.
  EXPECT_TRUE(has(lines, "cell 1 3 2 number 7.0")) << describe(lines);
}

// Another run of this program whose office holds a workbook open: the
// holder stores it, tells its office's pid once it has, and lives until
// this ends.
class OtherRun {
 public:
  explicit OtherRun(const std::string& workbook) {
    int fromHolder[2];
    // Without a pipe no holder is started: pid_ stays -1, holds() is false and the destructor does
    // nothing.
    if (::pipe(fromHolder) != 0) return;
    // The child's standard output becomes the pipe's write end, so the office pid the holder
    // prints arrives here. The child exits with 127 if exec fails.
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fromHolder[1], STDOUT_FILENO);
      ::execl(QM_SESSION_HOLDER, QM_SESSION_HOLDER, workbook.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(fromHolder[1]);
    // The parent's copy of the write end is closed first, so read sees end of file if the holder
    // dies before printing. The pid is read one byte at a time up to the newline.
    std::string officePid;
    char c;
    while (::read(fromHolder[0], &c, 1) == 1 && c != '\n') officePid += c;
    ::close(fromHolder[0]);
    // Only a nonempty line shows that the holder's office started and stored the workbook.
    holds_ = !officePid.empty();
  }
  ~OtherRun() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Its office dies with it and leaves its sockets in /tmp; the next run removes them.
    const auto nextRun = testsupport::runCommand({QM_SESSION_HOLDER, "--next-run"});
    // A failing cleanup run fails whichever test owned this object.
    EXPECT_EQ(0, nextRun.status) << nextRun.text;
  }
  // Not copyable, because each copy's destructor would kill and wait for the same holder.
  OtherRun(const OtherRun&) = delete;
  OtherRun& operator=(const OtherRun&) = delete;

  bool holds() const { return holds_; }

 private:
  pid_t pid_ = -1;
  bool holds_ = false;
};

// The field of a lock record at `index` (no escapes in the fields read).
std::string lockField(const std::string& record, std::size_t index) {
  std::istringstream fields(record);
  std::string field;
  // index counts from 0, so index 3 reads four fields and returns the last of them.
  for (std::size_t i = 0; i <= index; ++i) std::getline(fields, field, ',');
  return field;
}

TEST_F(LibreOfficeSessionTest, AWorkbookAnotherOfficeHoldsIsRefusedNamingThatOffice) {
  const std::string book = (folder / "held.xlsx").string();
  const std::filesystem::path lockFile = folder / ".~lock.held.xlsx#";
  // Construction returns only after the holder has stored held.xlsx and printed its office's pid,
  // or has died.
  const OtherRun other(book);
  ASSERT_TRUE(other.holds()) << "the other run started no office";
  // The lock's text is kept so that it can be checked unchanged after this session's open is
  // refused.
  const auto lock = readWholeFile(lockFile);
  ASSERT_TRUE(lock) << "the other office keeps no lock beside the workbook";
  auto session = startSession();
  ASSERT_TRUE(session);

  const auto opened = session->open(book, OpenAs::Workbook, Macros::Off);
  // Here the open is refused outright, and the message names the lock's user and the field it puts
  // after 'since'.
  EXPECT_EQ(CallStatus::Refused, opened.status);
  // The office's user name is empty in a run's profile: the system user's stands.
  EXPECT_EQ("the workbook is locked by another office (" + std::string(::getpwuid(::geteuid())->pw_name) + " since " +
                lockField(*lock, 3) + ")",
            opened.message);
  EXPECT_FALSE(session->lost());
  EXPECT_TRUE(session->quit().ok());
  EXPECT_TRUE(lock == readWholeFile(lockFile)) << "the other office's lock stays";
}

}  // namespace
}  // namespace qm::platform::libreoffice
