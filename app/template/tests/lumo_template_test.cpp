#include "app/template/lumo/lumo_template.h"

#include <gtest/gtest.h>

#include "app/bindings/lumo/tests/fake_lumo_library.h"
#include "app/services/program/tests/test_context.h"
#include "platform/spreadsheet/fake_spreadsheet.h"

namespace qm::templates {
namespace {

using bindings::test::FakeLumoFile;
using platform::CellRange;
using platform::DefinedName;
using platform::FakeWorkbook;
using platform::SheetValue;

constexpr char kSource[] = "/data/RUN5.lds";
constexpr char kTarget[] = "/out/RUN5_AL_ML";
constexpr char kWorkbook[] = "/out/RUN5_AL_ML.xlsx";
constexpr std::uint32_t k20090615 = 1'245'024'000;

DefinedName at(const std::string& name, int row, int column) { return {name, 0, CellRange{1, row, column, row, column}}; }

SheetValue text(const std::string& value) { return value; }
SheetValue number(double value) { return value; }

// Channels 3 and 7; two alarms (of the second channel, and of none), three
// messages, seven control-mode records and two PV events.
FakeLumoFile recording() {
  FakeLumoFile file;
  file.serial = "L1";
  file.measuring = 2;
  file.records = 5;
  file.firstSeconds = k20090615;
  file.lastSeconds = k20090615 + 4;
  file.startKind = 1;
  file.stopKind = 2;
  file.channels.resize(2);
  file.channels[0].name = "CH003";
  file.channels[1].name = "CH007";
  file.alarms = 2;
  file.alarmRecords = {{.channelIndex = 1, .level = 2, .onIndex = 4, .onSeconds = k20090615 + 4},
                       {.channelIndex = -1, .onIndex = 5, .onSeconds = k20090615 + 5}};
  file.messages = 3;
  for (int k = 0; k < 3; ++k) {
    file.messageRecords.push_back({.dataIndex = k, .attributeA = 2, .attributeB = k, .seconds = k20090615,
                                   .text = "M" + std::to_string(k)});
  }
  file.controlModes = 7;
  file.events = 2;
  return file;
}

FakeWorkbook listBook() {
  FakeWorkbook book;
  book.names = {at("serialno", 1, 1),      at("filename", 1, 2),       at("eventcount", 1, 3),
                at("ctrleventcount", 1, 4), at("pveventcount", 1, 5),  at("startedby", 1, 6),
                at("alchannelno", 10, 1),  at("allevel", 10, 2),       at("alstartno", 10, 3),
                at("evmessage", 20, 1),    at("evmessageno", 20, 2),   at("evgroupno", 20, 3)};
  book.comments = {{1, 20, 1}, {1, 20, 3}};
  return book;
}

class LumoTemplateTest : public ::testing::Test {
 protected:
  LumoTemplateTest() {
    context->options.alarminclusive = true;
    context->options.messageinclusive = true;
    office.files[kWorkbook] = listBook();
  }

  std::int16_t fill() {
    engine::EngineContext engine(*context, {}, {}, {}, {}, bindings::test::fakeLumoFunctions(file));
    ExcelSession excel(*context);
    excel.targetextension = ".xlsx";
    const std::int16_t result = fkt_LumoconvertXLSTPLALML(engine, office, excel, kSource, kTarget, false);
    EXPECT_EQ(nullptr, excel.excelapp);
    EXPECT_EQ(file.opens, file.closes);
    return result;
  }

  SheetValue cell(int row, int column) const { return office.files.at(kWorkbook).cell(1, row, column); }

  services::TestContext context;
  FakeLumoFile file = recording();
  platform::FakeSpreadsheetOffice office;
};

TEST_F(LumoTemplateTest, SeparateWorkbookListsAlarmsAndMessagesAndKeepsTheLongerCounts) {
  ASSERT_EQ(0, fill());
  EXPECT_EQ(text("L1"), cell(1, 1));
  EXPECT_EQ(number(3), cell(1, 3));
  EXPECT_EQ(number(7), cell(1, 4));  // the message count never reaches the longer keys
  EXPECT_EQ(number(2), cell(1, 5));
  EXPECT_FALSE(std::get<std::string>(cell(1, 6)).empty());
  EXPECT_EQ(number(7), cell(10, 1));  // the channel at the alarm's position
  EXPECT_EQ(number(0), cell(11, 1));  // none
  EXPECT_EQ(number(4), cell(10, 3));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(text("M" + std::to_string(k)), cell(20 + k, 1));
    EXPECT_EQ(number(k + 1), cell(20 + k, 2));
    EXPECT_EQ(number(2), cell(20 + k, 3));
  }
  EXPECT_EQ(1, file.opens);
  EXPECT_EQ("", context.errorLog());
}

TEST_F(LumoTemplateTest, MessageAnchorsLoseTheirCommentsWithoutAMessage) {
  file.messages = 0;
  file.messageRecords.clear();
  ASSERT_EQ(0, fill());
  EXPECT_EQ(number(0), cell(1, 3));
  EXPECT_EQ(SheetValue{}, cell(20, 1));
  EXPECT_TRUE(office.files.at(kWorkbook).comments.empty());
}

TEST_F(LumoTemplateTest, DamagedFileFromTheSchedulerKeepsTheOpeningKeys) {
  file.crc = 1;
  ASSERT_EQ(1, fill());
  EXPECT_EQ(text("RUN5.lds"), cell(1, 2));
  EXPECT_EQ(SheetValue{}, cell(1, 1));
  EXPECT_EQ(SheetValue{}, cell(10, 1));
  EXPECT_EQ(SheetValue{}, cell(1, 3));
}

}  // namespace
}  // namespace qm::templates
