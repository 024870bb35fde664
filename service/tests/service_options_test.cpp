// The service's options from the main program's option file, the reload on
// the service's flag, and its error report.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/services/ini_registry/cls_ini.h"
#include "app/services/program/tests/test_context.h"
#include "platform/files/file_replace.h"
#include "service/mod_fkt.h"
#include "service/mod_searchroutine.h"
#include "service/service_record.h"

namespace qm::service {
namespace {

namespace fs = std::filesystem;

// Each test gets a test context named QmarkSvc and a service record built on it, whose option path
// points at Quillmark.ini in the context folder, so each test writes and reads back that one file.
class ServiceOptionsTest : public ::testing::Test {
 protected:
  ServiceOptionsTest() : context_("QmarkSvc"), record_(*context_) {
    record_.options.optionfilepath = optionFile();
  }

  std::string optionFile() const { return context_.folder() + "/Quillmark.ini"; }
  void writeOptions(const std::string& text) { ASSERT_TRUE(platform::writeFileAtomically(optionFile(), text)); }
  // Reads a value back through clsINI from the option file itself, so a test sees what a load
  // wrote rather than what the record holds.
  std::string key(const char* section, const char* name) {
    services::clsINI ini(context_->program);
    return ini.GetKeyValue(section, name, optionFile());
  }
  // Keeps the first string of each entry of the given type, in log order.
  std::vector<std::string> entries(platform::EventType type) const {
    std::vector<std::string> texts;
    for (const auto& entry : context_.log().entries) {
      if (entry.type == type) texts.push_back(entry.strings.front());
    }
    return texts;
  }
  // Each report in the error log ends with "\r\n", so counting newline characters counts reports.
  std::size_t errorLines() const {
    const std::string log = context_.errorLog();
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), '\n'));
  }

  services::TestContext context_;
  ServiceRecord record_;
};

// With no option file written, the load takes the defaults shown, writes one Information entry of
// six CRLF-separated lines (title, path, interval, day, hour, minute), and writes savetogglesvc
// back as "0".
TEST_F(ServiceOptionsTest, AnEmptyFileGivesTheDefaultsAndTheSixLineEntry) {
  mod_fkt::fkt_loadoptionfile(record_);
  const auto& o = record_.options;
  EXPECT_EQ(0, o.sheduler);
  EXPECT_EQ(0, o.day);
  EXPECT_EQ("1", o.hour);
  EXPECT_EQ("0", o.minute);
  EXPECT_EQ(0, o.filetyp);
  EXPECT_EQ("*.qnd", o.filetypuserdef);
  EXPECT_EQ("", o.sourcepath);
  EXPECT_EQ(0, o.binfilemodus);
  EXPECT_EQ(120, o.TimeOutCountSec);
  EXPECT_EQ(context_.folder() + "/sourcefiledb.dat", o.donelistpath);
  EXPECT_EQ(std::vector<std::string>{"Settings readed.\r\nPath: \r\nScan intervall: 0\r\nDay: 0\r\nHour: 1\r\nMinute: 0"},
            entries(platform::EventType::Information));
  EXPECT_EQ("0", key("file", "savetogglesvc"));
  EXPECT_EQ("", context_.errorLog());
}

// In every case the first load leaves 120 in the record but "460" in the file, so the second load
// reads 460; a missing key, and a key written in other letters, behave as an explicit 120.
TEST_F(ServiceOptionsTest, ATimeOutOf120IsRewrittenAs460ForTheNextLoad) {
  const struct {
    const char* label;
    const char* file;
  } cases[] = {
      {"120", "[Service]\r\nTimeOutCountSec=120\r\n"},
      {"missing", "[start]\r\nsheduler=6\r\n"},
      {"other spelling", "[SERVICE]\r\ntimeoutcountsec=120\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    writeOptions(c.file);
    mod_fkt::fkt_loadoptionfile(record_);
    EXPECT_EQ(120, record_.options.TimeOutCountSec);
    EXPECT_EQ("460", key("service", "timeoutcountsec"));
    mod_fkt::fkt_loadoptionfile(record_);
    EXPECT_EQ(460, record_.options.TimeOutCountSec);
  }
  EXPECT_EQ("", context_.errorLog());
}

// The values " 33 " and "2" are found under upper-case section and key names, and the spaces
// around 33 do not stop it being read.
TEST_F(ServiceOptionsTest, SectionAndKeyInAnyLetterCase) {
  writeOptions("[SERVICE]\r\ntimeoutcountsec= 33 \r\n[START]\r\nSHEDULER=2\r\n[FILE]\r\nSourcePath=/data/in\r\n");
  mod_fkt::fkt_loadoptionfile(record_);
  EXPECT_EQ(33, record_.options.TimeOutCountSec);
  EXPECT_EQ(2, record_.options.sheduler);
  EXPECT_EQ("/data/in", record_.options.sourcepath);
}

// A time-out that is not a number ends the load at that key and is reported once in the error log
// and once as an Error entry.
TEST_F(ServiceOptionsTest, ATimeOutThatIsNoNumberIsReportedAtEveryTickUntilMended) {
  writeOptions("[start]\r\nsheduler=6\r\n[file]\r\nsavetogglesvc=1\r\nsourcepath=/data/in\r\n"
               "[Service]\r\nTimeOutCountSec=abc\r\n");
  // A value other than the default shows that the failed load keeps the old time-out rather than
  // resetting it.
  record_.options.TimeOutCountSec = 77;
  mod_fkt::fkt_loadoptionfile(record_);
  EXPECT_EQ("24.05.2024 13:05:09 QmarkSvc fkt_loadoptionfile() ; Errorsource: QmarkSvc; Errornumber:  13 ; "
            "Errorline:  60 ; Errordescription: Type mismatch: [Service] TimeOutCountSec is no number\r\n",
            context_.errorLog());
  EXPECT_EQ(std::vector<std::string>{"Error in QmarkSvc\r\nError Source: QmarkSvc\r\nError Description: Type "
                                     "mismatch: [Service] TimeOutCountSec is no number\r\nFunction: "
                                     "fkt_loadoptionfile()\r\nError Line: 60"},
            entries(platform::EventType::Error));
  // The values read before it are taken; the time-out keeps its value; nothing is written.
  EXPECT_EQ(6, record_.options.sheduler);
  EXPECT_EQ("/data/in", record_.options.sourcepath);
  EXPECT_EQ(77, record_.options.TimeOutCountSec);
  EXPECT_EQ("1", key("file", "savetogglesvc"));
  EXPECT_TRUE(entries(platform::EventType::Information).empty());

  // The flag stays raised: the next tick loads, and reports, again.
  EXPECT_TRUE(mod_fkt::fkt_OptionChanged(record_));
  EXPECT_EQ(2u, errorLines());

  // With a numeric time-out the load succeeds, and the next fkt_OptionChanged call returns false,
  // so the flag was lowered by that load; the error count stays at 2.
  writeOptions("[file]\r\nsavetogglesvc=1\r\n[Service]\r\nTimeOutCountSec=45\r\n");
  EXPECT_TRUE(mod_fkt::fkt_OptionChanged(record_));
  EXPECT_EQ(45, record_.options.TimeOutCountSec);
  EXPECT_FALSE(mod_fkt::fkt_OptionChanged(record_));
  EXPECT_EQ(2u, errorLines());
}

// -5 is reported with error number 5, but the load still completes with 120, and the file keeps
// "-5", so every later load reports it again.
TEST_F(ServiceOptionsTest, ANegativeTimeOutIsReportedOncePerLoadAndRunsUse120Seconds) {
  writeOptions("[Service]\r\nTimeOutCountSec=-5\r\n");
  mod_fkt::fkt_loadoptionfile(record_);
  EXPECT_EQ(120, record_.options.TimeOutCountSec);
  EXPECT_EQ(1u, errorLines());
  EXPECT_NE(std::string::npos, context_.errorLog().find("Errornumber:  5 ")) << context_.errorLog();
  EXPECT_EQ("-5", key("Service", "TimeOutCountSec"));
  EXPECT_EQ(1u, entries(platform::EventType::Information).size()) << "the load itself completes";
  mod_fkt::fkt_loadoptionfile(record_);
  EXPECT_EQ(2u, errorLines());
}

// A savetogglesvc that is neither 0 nor 1 makes fkt_OptionChanged return false without loading;
// sourcepath stays empty and the error names the function.
TEST_F(ServiceOptionsTest, AReloadFlagThatIsNoFlagIsReportedAndLoadsNothing) {
  writeOptions("[file]\r\nsavetogglesvc=maybe\r\nsourcepath=/new\r\n");
  EXPECT_FALSE(mod_fkt::fkt_OptionChanged(record_));
  EXPECT_EQ("", record_.options.sourcepath);
  EXPECT_NE(std::string::npos, context_.errorLog().find(" QmarkSvc fkt_OptionChanged of Modul mod_fkt ;"));
}

// A directory in place of error.log makes the log write fail; sub_errorlog still sends the Error
// entry, with the CRLF inside the description kept as given.
TEST_F(ServiceOptionsTest, AnErrorLogThatCannotBeWrittenIsPassedOverButTheEntryGoesOut) {
  fs::create_directory(fs::path(context_.folder()) / "error.log");
  mod_fkt::sub_errorlog(*context_, "fkt_ScanForFile of Modul mod_searchroutine",
                        {6, "QmarkSvc", "Overflow\r\nforged line", 40});
  const auto errors = entries(platform::EventType::Error);
  ASSERT_EQ(1u, errors.size());
  EXPECT_EQ("Error in QmarkSvc\r\nError Source: QmarkSvc\r\nError Description: Overflow\r\nforged line\r\n"
            "Function: fkt_ScanForFile of Modul mod_searchroutine\r\nError Line: 40",
            errors[0]);
}

}  // namespace
}  // namespace qm::service
