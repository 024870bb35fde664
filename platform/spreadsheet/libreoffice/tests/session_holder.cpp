// Starts a session, stores its new workbook where the argument says (when
// given), prints the pid of its office and waits to be killed: a program
// that dies without ending its office.
//
// With --next-run it starts no office: it makes its run's profile and ends,
// as the next program run does, which removes what ended runs left behind
// (their profiles and the sockets of their offices).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files/file_replace.h"
#include "platform/spreadsheet/libreoffice/libreoffice_office.h"
#include "platform/spreadsheet/libreoffice/office_profile.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--next-run") {
    std::string error;
    if (qm::platform::libreoffice::OfficeProfile::forThisRun(error)) return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  qm::platform::libreoffice::LibreOfficeOffice office;
  auto started = office.start();
  if (!started.session || !started.session->openNew().ok()) return 1;
  if (argc > 1 && !started.session->storeAs(argv[1]).ok()) return 1;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Another process may end while it is read: that reads as nothing.
    const std::string text = qm::platform::readWholeFile(entry.path() / "stat").value_or("");
    const auto close = text.rfind(')');
    if (close == std::string::npos || text.find("(soffice.bin)") == std::string::npos) continue;
    if (std::stoi(text.substr(close + 4)) == ::getpid()) std::printf("%s\n", name.c_str());
  }
  std::fflush(stdout);
  for (;;) ::pause();
}
