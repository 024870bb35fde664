// The header checks of both inner libraries' test and connection queries:
// each bad field its status, in the checks' order, and what is written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "readers/vel/extended/include/DllVelExtFileAccess.h"
#include "readers/vel/standard/include/DllVelEventDisplayFile32.h"
#include "readers/vel/tests/vel_sample_files.h"
#include "testsupport/damage.h"
#include "testsupport/temp_dir.h"

namespace qm::readers::vel {
namespace {

using testsupport::Image;
using testsupport::VelFileKind;

// Preset that shows whether a type output was written.
constexpr int16_t kUntouched = 0x5A5A;

// One inner library's test and connection queries, together with a valid image of its layout, its
// header length and its display type code.
struct Library {
  const char* name;
  int32_t (*isFile)(const char*, int16_t*);
  int32_t (*connect)(const char*, char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                     int32_t*, int32_t*, int32_t*);
  Image image;  // a valid display file
  // Bytes the test query needs. One fewer gives the short-header status.
  std::size_t headerSize;
  int16_t displayType;
};

// The standard header is 320 bytes and the extended header 208. Both images are display files.
std::vector<Library> libraries() {
  return {
      {"standard", DllIsVelEventDisplayFile, DllGetConnectInfoVelEventDisplayFile,
       testsupport::buildVelFile(test::standardDisplay()).bytes, 320, VEL_TYPE_STANDARD_DISPLAY},
      {"extended", DllIsVelExtChEventDisplayFile, DllGetConnectInfoVelExtChEventDisplayFile,
       testsupport::buildVelFile(test::extendedFile(VelFileKind::Display)).bytes, 208, VEL_TYPE_EXTENDED_DISPLAY}};
}

// Applies each pair in order, so a later pair for the same offset wins.
Image patched(Image image, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
  for (const auto& [offset, value] : bytes) image = testsupport::withByte(std::move(image), offset, value);
  return image;
}

class VelHeaderChecks : public testing::Test {
 protected:
  std::string write(const Image& image) {
    const auto path = dir_ / ("file" + std::to_string(++files_) + ".vds");
    testsupport::writeImage(path, image);
    return path.string();
  }

  testsupport::TempDir dir_;
  int files_ = 0;
};

// Two-field cases chain the checks' order, with the earlier check's status winning: lead byte
// before model before year before layout word, and kind before channels before records. The year
// byte is accepted at 37 (2037) and 80 (1980) and refused at 38, 50 and 79.
TEST_F(VelHeaderChecks, EachBadFieldGivesItsStatusInTheChecksOrder) {
  // Fields both layouts keep at the same place: 0 lead byte, 1 format byte,
  // 2-3 "KR", 5 model, 6 kind, 8-9 layout word, 84-85 channel count, 92-95
  // records kept, 108 the trigger time's year.
  const struct {
    const char* label;
    std::initializer_list<std::pair<std::size_t, std::uint8_t>> damage;
    int32_t expected;
    // The channel and record checks fail after the type is known, so the test query still writes
    // the type for them.
    bool typeWritten;
  } cases[] = {
      {"intact", {}, VEL_STATUS_OK, true},
      {"lead byte", {{0, 0x76}}, VEL_STATUS_NOT_THIS_FORMAT, false},
      {"format byte", {{1, 0x22}}, VEL_STATUS_NOT_THIS_FORMAT, false},
      {"identification", {{3, 'X'}}, VEL_STATUS_NOT_THIS_FORMAT, false},
      {"model", {{5, 0x02}}, VEL_STATUS_UNSUPPORTED, false},
      {"year 38", {{108, 38}}, VEL_STATUS_YEAR_REFUSED, false},
      {"year 79", {{108, 79}}, VEL_STATUS_YEAR_REFUSED, false},
      {"year 37 is 2037", {{108, 37}}, VEL_STATUS_OK, true},
      {"year 80 is 1980", {{108, 80}}, VEL_STATUS_OK, true},
      {"layout word", {{9, 1}}, VEL_STATUS_UNSUPPORTED, false},
      {"kind", {{6, 2}}, VEL_STATUS_UNSUPPORTED, false},
      {"no channels", {{84, 0}, {85, 0}}, VEL_STATUS_NO_CHANNELS, true},
      {"no records", {{92, 0}, {93, 0}, {94, 0}, {95, 0}}, VEL_STATUS_NO_RECORDS, true},
      {"lead byte before model", {{0, 0}, {5, 0x02}}, VEL_STATUS_NOT_THIS_FORMAT, false},
      {"model before year", {{5, 0x02}, {108, 50}}, VEL_STATUS_UNSUPPORTED, false},
      {"year before layout word", {{108, 50}, {9, 1}}, VEL_STATUS_YEAR_REFUSED, false},
      {"kind before channels", {{6, 7}, {84, 0}, {85, 0}}, VEL_STATUS_UNSUPPORTED, false},
      {"channels before records",
       {{84, 0}, {85, 0}, {92, 0}, {93, 0}, {94, 0}, {95, 0}},
       VEL_STATUS_NO_CHANNELS,
       true},
  };
  // Every case runs against both libraries, since the damaged fields sit at the same offsets in
  // both layouts.
  for (const Library& library : libraries()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << library.name << ": " << c.label);
      const std::string path = write(patched(library.image, c.damage));
      int16_t type = kUntouched;
      // The test query returns the status and writes the type only where typeWritten is set.
      EXPECT_EQ(c.expected, library.isFile(path.c_str(), &type));
      EXPECT_EQ(c.typeWritten ? library.displayType : kUntouched, type);
      int32_t connectType = kUntouched;
      // Null for every other output shows that the query accepts them as absent.
      EXPECT_EQ(c.expected, library.connect(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, &connectType, nullptr, nullptr, nullptr));
      // The connection query writes only on success, and 48 or 49 for the library's own files.
      EXPECT_EQ(c.expected == VEL_STATUS_OK ? int32_t{VEL_TYPE_STANDARD_DISPLAY} : kUntouched, connectType);
    }
  }
}

// Changing only the kind gives the event code from both libraries.
TEST_F(VelHeaderChecks, EventFilesAreTypedByTheirKind) {
  int16_t type = 0;
  auto standard = test::standardDisplay();
  standard.kind = VelFileKind::Event;
  EXPECT_EQ(VEL_STATUS_OK, DllIsVelEventDisplayFile(test::writeFile(dir_ / "s.vev", standard).c_str(), &type));
  EXPECT_EQ(VEL_TYPE_STANDARD_EVENT, type);
  EXPECT_EQ(VEL_STATUS_OK,
            DllIsVelExtChEventDisplayFile(
                test::writeFile(dir_ / "e.vev", test::extendedFile(VelFileKind::Event)).c_str(), &type));
  EXPECT_EQ(VEL_TYPE_EXTENDED_EVENT, type);
}

// The standard library accepts format bytes 0x20, 0x21 and 0x50, and the extended library refuses
// all three. The extended sample is refused by the standard library.
TEST_F(VelHeaderChecks, EachLibraryTakesOnlyItsOwnFormatBytes) {
  const Image standard = testsupport::buildVelFile(test::standardDisplay()).bytes;
  const Image extended = testsupport::buildVelFile(test::extendedFile(VelFileKind::Display)).bytes;
  for (std::uint8_t format : {0x20, 0x21, 0x50}) {
    SCOPED_TRACE(static_cast<int>(format));
    const std::string path = write(patched(standard, {{1, format}}));
    // A null type pointer is accepted by the test query.
    EXPECT_EQ(VEL_STATUS_OK, DllIsVelEventDisplayFile(path.c_str(), nullptr));
    EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllIsVelExtChEventDisplayFile(path.c_str(), nullptr));
  }
  const std::string path = write(extended);
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT, DllIsVelEventDisplayFile(path.c_str(), nullptr));
  EXPECT_EQ(VEL_STATUS_OK, DllIsVelExtChEventDisplayFile(path.c_str(), nullptr));
}

TEST_F(VelHeaderChecks, AShortHeaderIsMinusTwoForTheTestAndOneForTheConnectionQuery) {
  for (const Library& library : libraries()) {
    SCOPED_TRACE(library.name);
    // headerSize - 1 is 319 bytes for standard and 207 for extended.
    const std::string shortFile = write(testsupport::truncatedAt(library.image, library.headerSize - 1));
    int16_t type = kUntouched;
    EXPECT_EQ(VEL_STATUS_SHORT_HEADER, library.isFile(shortFile.c_str(), &type));
    EXPECT_EQ(kUntouched, type);
    // The connection query does not tell a short header apart from a different format.
    EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT,
              library.connect(shortFile.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr));
    // The header alone is enough for both.
    const std::string header = write(testsupport::truncatedAt(library.image, library.headerSize));
    // Exactly headerSize bytes, with no records after the header, passes the test query.
    EXPECT_EQ(VEL_STATUS_OK, library.isFile(header.c_str(), nullptr));
  }
}

TEST_F(VelHeaderChecks, AMissingFileADirectoryOrAPipeCannotBeOpened) {
  const auto pipe = dir_ / "pipe.vds";
  ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));  // no writer: a blocking open would hang
  for (const Library& library : libraries()) {
    // Three paths: a file that does not exist, the temporary directory itself, and the pipe.
    for (const std::string& path : {(dir_ / "none.vds").string(), dir_.path().string(), pipe.string()}) {
      SCOPED_TRACE(testing::Message() << library.name << ": " << path);
      EXPECT_EQ(VEL_STATUS_CANNOT_OPEN, library.isFile(path.c_str(), nullptr));
      EXPECT_EQ(VEL_STATUS_CANNOT_OPEN, library.connect(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    // A null path also gives cannot-open.
    EXPECT_EQ(VEL_STATUS_CANNOT_OPEN, library.isFile(nullptr, nullptr));
  }
}

TEST_F(VelHeaderChecks, ConnectionValuesComeFromTheHeader) {
  const std::string path = test::writeFile(dir_ / "s.vds", test::standardDisplay());
  // One byte more than the published size keeps a terminator even if every published byte is used.
  char serial[VEL_SERIAL_SIZE + 1] = {};
  int32_t wrap = 0, word64 = 0, firstSeconds = 0, firstEighths = 0, lastSeconds = 0, lastEighths = 0, type = 0;
  int32_t timeChange = 0, start = 0, divide = 0;
  ASSERT_EQ(VEL_STATUS_OK, DllGetConnectInfoVelEventDisplayFile(
                               path.c_str(), serial, &wrap, &word64, &firstSeconds, &firstEighths, &lastSeconds,
                               &lastEighths, &type, &timeChange, &start, &divide));
  EXPECT_STREQ("SN-0042", serial);
  EXPECT_EQ(8, wrap);  // 25 written, 10 kept: the word at 60 plus 1
  EXPECT_EQ(1234, word64);
  // The trigger record is the fourth, 2 s apart: the first is 6 s earlier, the tenth 12 s later.
  EXPECT_EQ(test::kTriggerSeconds - 6, firstSeconds);
  // Both ends keep the trigger's eighths, because the records are whole seconds apart.
  EXPECT_EQ(test::kTriggerEighths, firstEighths);
  EXPECT_EQ(test::kTriggerSeconds + 12, lastSeconds);
  EXPECT_EQ(test::kTriggerEighths, lastEighths);
  EXPECT_EQ(VEL_TYPE_STANDARD_DISPLAY, type);
  EXPECT_EQ(1, timeChange);
  EXPECT_EQ(3, start);
  EXPECT_EQ(-2, divide);

  auto unwrapped = test::standardDisplay();
  // With the total written equal to the 10 records kept, the wrap count is 0.
  unwrapped.totalWritten = 10;
  // Only the wrap count is asked for, and every other output is null.
  EXPECT_EQ(VEL_STATUS_OK, DllGetConnectInfoVelEventDisplayFile(test::writeFile(dir_ / "u.vds", unwrapped).c_str(),
                                                                nullptr, &wrap, nullptr, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(0, wrap);
}

TEST_F(VelHeaderChecks, TheExtendedConnectionQueryTypesByFormatByte) {
  // It reads every format byte with its own layout and reports its own
  // files with the standard codes, standard files with its own.
  int32_t type = 0;
  const std::string extended = test::writeFile(dir_ / "e.vds", test::extendedFile(VelFileKind::Display));
  ASSERT_EQ(VEL_STATUS_OK, DllGetConnectInfoVelExtChEventDisplayFile(extended.c_str(), nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr, nullptr, &type,
                                                                     nullptr, nullptr, nullptr));
  // The extended query reports its own display file with the standard display code.
  EXPECT_EQ(VEL_TYPE_STANDARD_DISPLAY, type);
  const std::string standard = test::writeFile(dir_ / "s.vds", test::standardDisplay());
  ASSERT_EQ(VEL_STATUS_OK, DllGetConnectInfoVelExtChEventDisplayFile(standard.c_str(), nullptr, nullptr, nullptr,
                                                                     nullptr, nullptr, nullptr, nullptr, &type,
                                                                     nullptr, nullptr, nullptr));
  // It reports a standard file with the extended display code, the reverse of the standard
  // library's answer.
  EXPECT_EQ(VEL_TYPE_EXTENDED_DISPLAY, type);
  // The standard library's query does not read the extended layout at all.
  EXPECT_EQ(VEL_STATUS_NOT_THIS_FORMAT,
            DllGetConnectInfoVelEventDisplayFile(extended.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr, &type, nullptr, nullptr, nullptr));
}

}  // namespace
}  // namespace qm::readers::vel
