// The header and batch records that the bindings' information procedures fill
// and the converters, template writers and summaries read. Callers keep one
// per file and reset it (`= {}`) before each file, so a field a family does
// not fill stays empty or 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace qm::bindings {

struct RecorderFileInfo {
  std::int32_t crcstatus = 0;  // greater than 0: the file is damaged
  std::string filetype;
  std::string recordertype;
  std::string serialno;
  std::string filemessage;
  std::int32_t measchannelcount = 0;
  std::int32_t mathchannelcount = 0;
  std::int32_t extchannelcount = 0;
  std::int32_t validdatacount = 0;
  std::string starttime;  // date, blank, clock with milliseconds
  std::string endtime;
  std::string samplerate;  // with its unit
  std::string timechange;
  std::string triggertime;
  std::string triggerdate;
  std::string triggerclock;
  std::int32_t triggerpoint = 0;
  std::int32_t extblockpresent = 0;
  std::string startuser;
  std::string stopuser;
  std::string startedby;
  std::string stoppedby;
  std::string startingcond;
  std::string dividingcond;
  std::int32_t groupcount = 0;
  std::int32_t groupchannels = 0;
  std::string groupname;  // the group names joined into one text
  std::int32_t alarmcount = 0;
  std::int32_t eventcount = 0;
  std::string startdate;   // Sorrel
  std::string startclock;  // Sorrel
  std::int32_t opelogcount = 0;       // Teal
  std::int32_t ctrlchannelcount = 0;  // Lumo
  std::int32_t ctrlmodecount = 0;     // Lumo
  std::int32_t pveventcount = 0;      // Lumo
};

struct RecorderBatchInfo {
  std::int32_t batchpresent = 0;  // greater than 0: the batch sections appear
  std::string batchapplication;
  std::string batchsupervisor;
  std::string batchmanager;
  std::string batchname;
  std::int32_t batchno = 0;
  std::string batchcommentuser;
  std::string batchcommenttime;
  std::string batchcomment1;
  std::string batchcomment2;
  std::string batchcomment3;
  std::string batchtext1;  // batchtext1 to 8: Sorrel
  std::string batchtext2;
  std::string batchtext3;
  std::string batchtext4;
  std::string batchtext5;
  std::string batchtext6;
  std::string batchtext7;
  std::string batchtext8;
  std::string batchcommentuser1;  // user and time of each comment: Sorrel and Teal
  std::string batchcommenttime1;
  std::string batchcommentuser2;
  std::string batchcommenttime2;
  std::string batchcommentuser3;
  std::string batchcommenttime3;
  std::string batchstartaction;  // Sorrel
  std::string batchstartuser;
  std::string batchstopaction;
  std::string batchstopuser;
};

// Where each of a batch's three comments goes: its text, user and time.
struct BatchCommentFields {
  std::string* text;
  std::string* user;
  std::string* time;
};

inline std::array<BatchCommentFields, 3> batchCommentFields(RecorderBatchInfo& b) {
  return {{{&b.batchcomment1, &b.batchcommentuser1, &b.batchcommenttime1},
           {&b.batchcomment2, &b.batchcommentuser2, &b.batchcommenttime2},
           {&b.batchcomment3, &b.batchcommentuser3, &b.batchcommenttime3}}};
}

// The fields of the header record that one information procedure fills.
struct OwnedInfoFields {
  std::span<std::int32_t RecorderFileInfo::* const> numbers;
  std::span<std::string RecorderFileInfo::* const> texts;
};

// Moves the `owned` fields from a record filled aside (or from an empty one
// after a failed read), so that a failed read leaves them all empty and the
// fields of other procedures stay as they are.
inline void moveOwnedFields(RecorderFileInfo& to, RecorderFileInfo&& from, const OwnedInfoFields& owned) {
  for (const auto field : owned.numbers) to.*field = from.*field;
  for (const auto field : owned.texts) to.*field = std::move(from.*field);
}

}  // namespace qm::bindings
