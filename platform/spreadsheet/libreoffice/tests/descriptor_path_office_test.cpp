// The real office handed only paths through a checked folder's descriptor
// keeps working in that folder when another user renames it away and puts
// a link to another folder in its place. The office takes a document's URL
// as given and never resolves the descriptor's link (it does resolve the
// paths on its command line), so every file it makes or reads for the
// document, its lock and save files too, lies in the checked folder.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "fileio/file_descriptor.h"
#include "platform/held_files/descriptor_path.h"
#include "platform/files/file_replace.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"
#include "testsupport/command_output.h"
#include "testsupport/temp_dir.h"

namespace qm::platform::libreoffice {
namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;


// The office's own files: its lock beside a document and its save files.
std::set<std::string> officeFilesIn(const fs::path& folder) {
  std::set<std::string> names;
  LibreOfficeOffice office;
  for (const auto& name : namesIn(folder)) {
    if (office.ownsFileName(name)) names.insert(name);
  }
  return names;
}

std::string readBack(const fs::path& workbook) {
  const auto output = testsupport::runCommand({"/usr/bin/python3", QM_READ_WORKBOOK, workbook.string()});
  EXPECT_EQ(0, output.status) << output.text;
  return output.text;
}

// A checked folder "work" open as a descriptor, and a folder "elsewhere"
// that a link in its place will name; the office on its first workbook,
// stored and opened for editing by its descriptor path.
class DescriptorPathOfficeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(checked);
    fs::create_directory(elsewhere);
    folder = fileio::FileDescriptor(::open(checked.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder.valid());
    book = descriptorPath(folder.get(), "book.xlsx");
    auto started = office.start();
    ASSERT_TRUE(started.session) << started.error;
    session = std::move(started.session);
    ASSERT_TRUE(session->openNew().ok());
    ASSERT_TRUE(session->write({1, 1, 1}, std::string("stored")).ok());
    ASSERT_TRUE(session->storeAs(book).ok());
    ASSERT_TRUE(session->open(book, OpenAs::Workbook, Macros::Off).ok());
    ASSERT_EQ(std::set<std::string>{".~lock.book.xlsx#"}, officeFilesIn(checked));
  }

  // Another user renames the checked folder away and puts a link to
  // "elsewhere" in its place.
  void putLinkInPlace() {
    fs::rename(checked, moved);
    fs::create_directory_symlink(elsewhere, checked);
  }

  const testsupport::TempDir dir;
  const fs::path checked = dir / "work";
  const fs::path moved = dir / "moved";
  const fs::path elsewhere = dir / "elsewhere";
  fileio::FileDescriptor folder{-1};
  std::string book;
  LibreOfficeOffice office;
  std::unique_ptr<SpreadsheetSession> session;
};

TEST_F(DescriptorPathOfficeTest, SaveAndExportGoToTheCheckedFolderNotBehindTheLink) {
  fs::copy_file(checked / "book.xlsx", elsewhere / "book.xlsx");
  const auto elsewhereBook = readWholeFile(elsewhere / "book.xlsx");
  ASSERT_TRUE(elsewhereBook);
  putLinkInPlace();

  ASSERT_TRUE(session->write({1, 1, 1}, std::string("saved")).ok());
  const auto saved = session->save();
  EXPECT_TRUE(saved.ok()) << saved.message;
  const auto exported = session->exportPdf(descriptorPath(folder.get(), "book.pdf"), 0);
  EXPECT_TRUE(exported.ok()) << exported.message;

  EXPECT_NE(std::string::npos, readBack(moved / "book.xlsx").find("cell 1 1 1 text saved"));
  EXPECT_TRUE(fs::exists(moved / "book.pdf"));
  EXPECT_TRUE(elsewhereBook == readWholeFile(elsewhere / "book.xlsx")) << "the workbook behind the link is untouched";
  EXPECT_EQ(std::set<std::string>{"book.xlsx"}, namesIn(elsewhere));

  ASSERT_TRUE(session->quit().ok());
  EXPECT_EQ(std::set<std::string>{}, officeFilesIn(moved));
  EXPECT_EQ(std::set<std::string>{"book.xlsx"}, namesIn(elsewhere));
}

TEST_F(DescriptorPathOfficeTest, AnAbandonedOfficesLockGoesFromTheCheckedFolderOnly) {
  // An empty lock is stale wherever it lies: one behind the link must stay.
  std::ofstream(elsewhere / ".~lock.book.xlsx#").flush();
  putLinkInPlace();

  session->abandon();
  EXPECT_EQ(std::set<std::string>{}, officeFilesIn(moved));
  EXPECT_EQ(std::set<std::string>{".~lock.book.xlsx#"}, namesIn(elsewhere));
}

}  // namespace
}  // namespace qm::platform::libreoffice
