// Opening documents and links through the desktop.
#include "app/services/files/shell_execute.h"

#include <gtest/gtest.h>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::services {
namespace {

// RecordingDocumentOpener keeps each request. The four accepted ones are a full path, a link, a
// mail address with no operation, and a bare name that exists in the given folder.
TEST(ShellExecute, OpensExistingDocumentsAndLinks) {
  testsupport::TempDir dir;
  const std::string pdf = (dir / "Quillmark.pdf").string();
  ASSERT_TRUE(platform::writeFileAtomically(pdf, "%PDF"));
  platform::RecordingDocumentOpener opener;
  EXPECT_TRUE(fkt_shellexecute(opener, pdf, "Open", "", "", 1));
  EXPECT_TRUE(fkt_shellexecute(opener, "https://example.invalid/support", "open", "", "", 1));
  EXPECT_TRUE(fkt_shellexecute(opener, "mailto:support@example.invalid", "", "", "", 1));
  // The bare name passes the existence check only with the folder prepended; the opener still
  // receives target and folder separately.
  EXPECT_TRUE(fkt_shellexecute(opener, "Quillmark.pdf", "Open", "", dir.path().string(), 1));
  ASSERT_EQ(4u, opener.requests.size());
  EXPECT_EQ(pdf, opener.requests[0].target);
  EXPECT_EQ(dir.path().string(), opener.requests[3].folder);

  // The opener's own answer is what the call returns.
  opener.result = false;
  EXPECT_FALSE(fkt_shellexecute(opener, pdf, "Open", "", "", 1));
}

TEST(ShellExecute, RefusesWithoutAskingTheDesktop) {
  testsupport::TempDir dir;
  const std::string pdf = (dir / "Quillmark.pdf").string();
  ASSERT_TRUE(platform::writeFileAtomically(pdf, "%PDF"));
  platform::RecordingDocumentOpener opener;
  EXPECT_FALSE(fkt_shellexecute(opener, (dir / "missing.pdf").string(), "Open", "", "", 1));
  // A drive-letter path is not a link here, so it must exist, and it does not.
  EXPECT_FALSE(fkt_shellexecute(opener, "C:\\missing.pdf", "Open", "", "", 1));
  EXPECT_FALSE(fkt_shellexecute(opener, "", "Open", "", "", 1));
  EXPECT_FALSE(fkt_shellexecute(opener, pdf, "print", "", "", 1));
  EXPECT_FALSE(fkt_shellexecute(opener, pdf, "Open", "/p", "", 1));
  // None of the refusals reached the opener.
  EXPECT_TRUE(opener.requests.empty());
}

}  // namespace
}  // namespace qm::services
