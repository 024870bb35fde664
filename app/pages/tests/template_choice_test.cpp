// The settings page's template choice through the open dialog, and the
// preview panel the dialog hosts: which summary a file gets, and the times.
// The QN builder comes first: Qt's "slots" macro would rename its member.
#include "testsupport/qn_file_builder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "app/bindings/reader_functions.h"
#include "app/controls/tests/file_dialog_driver.h"
#include "app/pages/file_preview/file_info_preview.h"
#include "app/pages/settings_page/settings_look.h"
#include "app/pages/tests/settings_page_fixture.h"
#include "app/controls/visual/b8_grad_line.h"
#include "testsupport/damage.h"
#include "testsupport/eventually.h"

namespace qm::pages {
namespace {

// Joins each top-level row's first and second column as "first|second", so a row whose first
// column holds one space and whose second is empty reads " |".
std::vector<std::string> linesOf(const QTreeWidget& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list.topLevelItem(i);
    lines.push_back((item->text(0) + "|" + item->text(1)).toStdString());
  }
  return lines;
}

// Gives the list's Base colour as "#rrggbb". The tests below expect "#ff0000" after a reader
// library was asked and "#ffffff" otherwise.
std::string baseColour(const QTreeWidget& list) { return list.palette().color(QPalette::Base).name().toStdString(); }

TEST(TemplateChoice, CancelChangesNothingAndAChoiceWritesThePath) {
  // Runs the same scenario once for the ordinary template field and once for the alarm template
  // field, each with its own button.
  for (const bool alarm : {false, true}) {
    SCOPED_TRACE(alarm ? "alarm template" : "template");
    // Both template paths name files that do not exist, so whichever field is tested starts red.
    SettingsPageFixture s(
        "[file]\nsourcepath=/data/quelle\ntargetformat=2\nexcelsourcefilealarmseparate=1\n"
        "excelsourcefile=/fehlt/a.xltx\nexcelsourcefilealarm=/fehlt/b.xltx\n");
    frm_mdic_settings& p = *s.page;
    QLineEdit* field = alarm ? p.txt_excelsourcefilealarm : p.txt_excelsourcefile;
    ASSERT_EQ(colourRed().name(), backgroundOf(*field).name());

    // Two queued dialog answers, used in order by the two clicks: the first carries no path, as a
    // cancel does, and the second carries one chosen path.
    s.test.dialogs.openAnswers = {{{}, {}}, {{}, {"/vorlagen/Bericht.xltx"}}};
    const auto click = [&] { alarm ? p.cmd_excelsourcefilealarm_Click() : p.cmd_excelsourcefile_Click(); };
    click();
    EXPECT_EQ(alarm ? "/fehlt/b.xltx" : "/fehlt/a.xltx", field->text().toStdString());
    EXPECT_EQ(colourRed().name(), backgroundOf(*field).name());
    // A cancelled dialog must leave the text, the colour and the page's dirty state as they were.
    EXPECT_FALSE(s.dirty());

    click();
    EXPECT_EQ("/vorlagen/Bericht.xltx", field->text().toStdString());
    EXPECT_EQ(colourW().name(), backgroundOf(*field).name());
    EXPECT_TRUE(s.dirty());

    // Both dialog calls, the cancelled one included, must start in the source path, use this
    // filter, host the page's preview panel pBack and pass alignment 1.
    for (const OpenCall& call : s.test.dialogs.openCalls) {
      EXPECT_EQ("/data/quelle", call.initialDir);
      EXPECT_EQ("Excel File (*.xlt*,*.xls*)|*.xlt*;*.xls*", call.filter);
      EXPECT_EQ(p.pBack, call.hosted.data());
      EXPECT_EQ(1, call.align);
    }
    EXPECT_EQ(p.fraIExploOption, p.pBack->parentWidget()) << "the panel stays in its holder between dialogs";
  }
}

// Each family's reader library, opening nothing but noting that it was asked.
bindings::ReaderFunctions recordingReaders(std::vector<std::string>& asked) {
  bindings::ReaderFunctions readers;
  // For one family name, builds a callable that takes any arguments, records the name and returns
  // 1. The callable holds asked by reference, so asked must outlive the returned readers.
  const auto note = [&asked](const char* family) {
    return [&asked, family](auto...) {
      asked.push_back(family);
      return std::int32_t{1};
    };
  };
  // Only each family's open function is replaced here.
  readers.qn.DllQNOpenReadFile = note("QN");
  readers.vel.DllVelopenReadFile = note("Vel");
  readers.sorrel.DllSorrelOpenReadFile = note("Sorrel");
  readers.teal.DllTealopenReadFile = note("Teal");
  readers.lumo.DllLumoopenReadFile = note("Lumo");
  return readers;
}

TEST(TemplateChoice, EachEndingGetsItsSummaryAndEveryFileItsTimes) {
  // Each case gives a file name, the withLumo argument for previewFile, and the only family whose
  // open function may be asked. Mixed-case endings such as "a.VEV" and "b.Vae" must match like
  // lower case. ".lds" and ".lev" reach Lumo only with withLumo true.
  const struct {
    const char* file;
    bool withLumo;
    const char* family;  // none: times only
  } cases[] = {
      {"a.vds", false, "Vel"},     {"a.VEV", false, "Vel"},      {"b.vse", false, "Sorrel"},
      {"b.VSD", false, "Sorrel"},  {"b.vad", false, "Sorrel"},   {"b.Vae", false, "Sorrel"},
      {"c.vbd", false, "Teal"},    {"c.VBE", false, "Teal"},     {"d.qnd", false, "QN"},
      {"d.QNS", false, "QN"},      {"e.lds", false, nullptr},    {"e.LEV", false, nullptr},
      {"e.lds", true, "Lumo"},     {"e.lev", true, "Lumo"},      {"Vorlage.xlsx", false, nullptr},
      {"Vorlage.xltx", true, nullptr}, {"ohne", false, nullptr},
  };
  services::TestContext context;
  std::vector<std::string> asked;
  const bindings::ReaderFunctions readers = recordingReaders(asked);
  FileInfoPreview preview(*context, readers);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.withLumo ? " with Lumo" : ""));
    const std::string path = context.folder() + "/" + c.file;
    // The content does not matter because the recording readers never read it. The file only has
    // to exist so that its times can be listed.
    std::ofstream(path) << "x";
    asked.clear();
    // Without this clear, rows of the previous case would stay and break the counts taken from the
    // end of the list.
    preview.clear();
    preview.previewFile(QString::fromStdString(path), c.withLumo);
    EXPECT_EQ(c.file, preview.lblFileName->Caption().toStdString());
    const auto lines = linesOf(*preview.lst_fileinfo);
    // The last five rows must be a blank row, created, modified, accessed and another blank row,
    // with any family summary above them. "ohne", which has no ending, gives exactly these five
    // rows.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(" |", lines[lines.size() - 5]);
    EXPECT_EQ(0u, lines[lines.size() - 4].rfind("File Created: |", 0)) << lines[lines.size() - 4];
    EXPECT_EQ(0u, lines[lines.size() - 3].rfind("Last Modified: |", 0));
    EXPECT_EQ(0u, lines[lines.size() - 2].rfind("Last Accessed: |", 0));
    EXPECT_EQ(" |", lines.back());
    if (c.family) {
      ASSERT_FALSE(asked.empty());
      // Several open calls are allowed, but every one must go to the expected family.
      for (const std::string& family : asked) EXPECT_EQ(c.family, family);
      EXPECT_GT(lines.size(), 5u);
      EXPECT_EQ("#ff0000", baseColour(*preview.lst_fileinfo)) << "a file no library opens is damaged";
    } else {
      EXPECT_TRUE(asked.empty());
      EXPECT_EQ(5u, lines.size());
      EXPECT_EQ("#ffffff", baseColour(*preview.lst_fileinfo));
    }
  }
}

TEST(TemplateChoice, AFileGoneBeforeItsPreviewLeavesTheList) {
  services::TestContext context;
  std::vector<std::string> asked;
  const bindings::ReaderFunctions readers = recordingReaders(asked);
  FileInfoPreview preview(*context, readers);
  const std::string gone = context.folder() + "/weg.xlsx";
  // The path is never created, so no time rows are expected.
  preview.previewFile(QString::fromStdString(gone), false);
  EXPECT_EQ("weg.xlsx", preview.lblFileName->Caption().toStdString());
  for (const std::string& line : linesOf(*preview.lst_fileinfo)) EXPECT_EQ(std::string::npos, line.find("File Created"));
  EXPECT_EQ("#ffffff", baseColour(*preview.lst_fileinfo));
}

// A QN recording of one channel and three scans.
testsupport::QnFileDescription kesselRecording() {
  // The recording's base time in seconds. The start, the scans and the end are whole-second
  // offsets from it.
  constexpr std::int32_t k20240524 = 1716508800;
  testsupport::QnFileDescription file;
  file.comment = "Kessel 3";
  // Starts 8 hours after the base and ends 2 seconds later, matching scans at +0, +1 and +2
  // seconds.
  file.startEndTime = {k20240524 + 8 * 3600, 0, k20240524 + 8 * 3600 + 2, 0};
  testsupport::QnChannelDescription channel;
  channel.tag = "TI-101";
  channel.name = "Vorlauf";
  channel.unit = "degC";
  file.channels = {channel};
  testsupport::QnFifoDescription fifo;
  fifo.samplingInterval = 1000;
  for (std::int32_t k = 0; k < 3; ++k) {
    // Scan k carries raw value 215 + k for channel 0, giving 215, 216 and 217.
    fifo.scans.push_back({0, k20240524 + 8 * 3600 + k, 0, {{0, static_cast<std::uint32_t>(215 + k)}}});
  }
  file.units = {{4711, 0, 0, {fifo}}};
  return file;
}

// Uses the real QFileDialog and the reader libraries of the program folder, so the summary comes
// from actually reading kessel.qnd.
TEST(TemplateChoice, RealDialogShowsTheSummaryOfAQnFileInItsPanel) {
  services::TestContext context;
  const std::string folder = context.folder() + "/quelle";
  std::filesystem::create_directories(folder);
  testsupport::writeImage(folder + "/kessel.qnd", testsupport::buildQnFile(kesselRecording()).bytes);
  std::ofstream(folder + "/Bericht.xltx") << "x";

  FakePrompter prompter;
  FakePasswordPrompt passwordPrompt{context->options};
  platform::RecordingPrintSystem printSystem;
  services::mod_print printer{*context, printSystem};
  ControlDialogs dialogs;
  PageServices services{*context, false, false, prompter, passwordPrompt, [](int) {}, false, nullptr, printer,
                        bindings::programFolderReaderFunctions(QM_PROGRAM_DIR), dialogs, {}, {}};
  services::fkt_loadoptionfile(*context);
  // Set after the option file is loaded, so the dialog starts in the temporary folder rather than
  // any loaded path.
  context->options.sourcepath = folder;
  frm_mdic_settings page(services);
  page.load();

  std::vector<std::string> shown;
  bool panelVisible = false;
  // The callback runs while the dialog is open and cmd_excelsourcefile_Click below waits on it.
  // Rejecting the dialog ends the click.
  controls::whenOpen([&](QFileDialog& dialog) {
    EXPECT_EQ(folder, dialog.directory().absolutePath().toStdString());
    // As a user typing "*.*" into the name box.
    dialog.setNameFilter("*.*");
    controls::fileList(dialog).setCurrentIndex(controls::shownEntry(dialog, "kessel.qnd"));
    // The wait's result is dropped. A timeout shows up later as rows missing from shown.
    static_cast<void>(
        QTest::qWaitFor([&] { return page.pBack->lst_fileinfo->topLevelItemCount() > 5; }, testsupport::kPatienceMs));
    shown = linesOf(*page.pBack->lst_fileinfo);
    // Read while the dialog is still open.
    panelVisible = page.pBack->isVisible();
    dialog.reject();
  });
  page.cmd_excelsourcefile_Click();

  EXPECT_TRUE(panelVisible);
  EXPECT_EQ("kessel.qnd", page.pBack->lblFileName->Caption().toStdString());
  // One channel, as in kesselRecording.
  EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), "Meas. Ch. Count: |1")) << ::testing::PrintToString(shown);
  EXPECT_NE(shown.end(), std::find_if(shown.begin(), shown.end(),
                                      [](const std::string& line) { return line.rfind("Start Time: |", 0) == 0; }));
  // White, unlike the cases above where the recording readers were asked.
  EXPECT_EQ("#ffffff", baseColour(*page.pBack->lst_fileinfo));
  // A rejected dialog writes nothing into the field, which keeps the empty text it was loaded
  // with.
  EXPECT_EQ("", page.txt_excelsourcefile->text().toStdString());
}

}  // namespace
}  // namespace qm::pages
