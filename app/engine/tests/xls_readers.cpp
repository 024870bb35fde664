/*
 * Runs outside readers on a written sheet and turns what they print back into rows of cells. Each
 * reader goes through run, which forks the program into its own process group and sends its output
 * and errors to files. It then polls until the program exits or its time runs out, and throws with
 * the error file's text on any failure. The xlrd path runs a Python script that sits beside the
 * tests and parses or returns what it prints. The LibreOffice path converts the sheet to CSV in a
 * work folder and parses that file with parseCsv, which the tests also use on converter output.
 */
#include "app/engine/tests/xls_readers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace qm::engine::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Debian's interpreter: the one python3-xlrd is installed for, whatever a
// user's PATH puts first.
constexpr const char* kPython = "/usr/bin/python3";
constexpr auto kXlrdTimeout = 60s;
// A cold office start with a fresh profile takes seconds; a slow machine far more.
constexpr auto kOfficeTimeout = 300s;
// The child exits with this status when it cannot open its output files or execvp returns. The
// parent reports any exit status 127 as a program that cannot be run.
constexpr int kExecFailed = 127;

// A file that cannot be opened gives an empty text, so the error messages built from it still
// form.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Joins with single spaces and no quoting, for messages only: {"a", "b c"} gives "a b c".
std::string joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const auto& arg : argv) text += (text.empty() ? "" : " ") + arg;
  return text;
}

// Runs argv[0] (looked up in PATH) with its own process group, standard
// output into `out`, errors into `err`; throws when it cannot start, times
// out (the whole group is killed) or exits with a failure.
void run(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
         std::chrono::seconds timeout) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork for " + argv[0]);
  if (pid == 0) {
    // Both the child and the parent set the group, so it exists whichever side runs first, and
    // kill(-pid) below reaches it.
    setpgid(0, 0);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFd < 0 || errFd < 0) _exit(kExecFailed);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execvp(args[0], args.data());
    _exit(kExecFailed);
  }
  setpgid(pid, pid);

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      // The negative pid targets the whole group, so helpers the reader started die too. The
      // blocking wait then reaps the child before throwing.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      throw std::runtime_error(joined(argv) + ": no result after " +
                               std::to_string(timeout.count()) + " s; output:\n" + slurp(err));
    }
    std::this_thread::sleep_for(20ms);
  }
  // A child ended by a signal has no exit code and counts as a failure with -1.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == kExecFailed) {
    throw std::runtime_error("cannot run " + argv[0] + " (scripts/setup installs it)");
  }
  if (code != 0) {
    throw std::runtime_error(joined(argv) + " failed (exit " + std::to_string(code) +
                             "):\n" + slurp(err));
  }
}

fs::path scriptPath() { return fs::path(QM_ENGINE_TEST_DIR) / "read_xls.py"; }

std::string runXlrd(const fs::path& xls, bool formats) {
  // concat appends to the full name, so "x.xls" gives "x.xls.xlrd.out". Sheets with different
  // names get separate files, and O_TRUNC empties the file of a rerun.
  const fs::path out = fs::path(xls).concat(".xlrd.out");
  const fs::path err = fs::path(xls).concat(".xlrd.err");
  std::vector<std::string> argv = {kPython, scriptPath().string()};
  if (formats) argv.push_back("--formats");
  argv.push_back(xls.string());
  run(argv, out, err, kXlrdTimeout);
  return slurp(out);
}

}  // namespace

Grid readWithXlrd(const fs::path& xls) { return parseCsv(runXlrd(xls, false)); }

std::string readFormatsWithXlrd(const fs::path& xls) { return runXlrd(xls, true); }

Grid readWithLibreOffice(const fs::path& xls, const fs::path& workDir) {
  const fs::path outDir = workDir / "office-csv";
  fs::create_directories(outDir);
  // Comma-separated, double quotes, UTF-8 (character set 76).
  const std::vector<std::string> argv = {
      "soffice",
      "-env:UserInstallation=file://" + (workDir / "office-profile").string(),
      "--headless",
      "--norestore",
      "--convert-to",
      "csv:Text - txt - csv (StarCalc):44,34,76",
      "--outdir",
      outDir.string(),
      xls.string()};
  run(argv, workDir / "office.out", workDir / "office.err", kOfficeTimeout);
  // LibreOffice names its output after the input file with the extension swapped, so "golden.tmp"
  // becomes "golden.csv" in outDir.
  const fs::path csv = outDir / xls.filename().replace_extension(".csv");
  // soffice can exit with status 0 without writing the file, so the file's existence is checked
  // and both captured outputs go into the message.
  if (!fs::exists(csv)) {
    throw std::runtime_error("LibreOffice wrote no CSV for " + xls.string() + ":\n" +
                             slurp(workDir / "office.out") + slurp(workDir / "office.err"));
  }
  return parseCsv(slurp(csv));
}

Grid parseCsv(std::string_view text) {
  Grid rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  bool any = false;  // the current line has begun
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // A doubled quote inside quotes stands for one quote. The bound check keeps a closing quote
      // at the very end of the text from reading past it.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
      continue;
    }
    any = true;
    // A quote outside quotes opens quoting even in the middle of a field and is not kept. Example:
    // a,"b""c" followed by a line break gives the row {"a", "b\"c"}.
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      // Clearing any means a final line break adds no empty row.
      any = false;
    } else if (c != '\r') {
      field += c;
    }
  }
  // A last line without a closing line break still becomes a row; empty text gives no rows.
  if (any) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace qm::engine::testing
