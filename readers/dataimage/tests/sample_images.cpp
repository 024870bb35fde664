/*
 * Builds the image specs the parser tests and fuzz seeds share. plainSpec gives a minimal event
 * file; everyBlockSpec fills one block of every kind. Its alarms, messages, events, control modes
 * and group marks all point at sample numbers inside the kept span 11 to 16. Callers copy a spec
 * and change fields before building it.
 */
#include "readers/dataimage/tests/sample_images.h"

namespace qm::readers::dataimage::test {

using namespace qm::testsupport;

// File kind 0 is the event file; one default channel and three single-value records 10, 11 and 12.
DataImageSpec plainSpec() {
  DataImageSpec spec;
  spec.fileKind = 0;
  spec.channels = {DataImageChannel{}};
  spec.records = {{10}, {11}, {12}};
  return spec;
}

// Model 0x30 with file kind 1, a display file.
DataImageSpec everyBlockSpec() {
  DataImageSpec spec;
  spec.model = 0x30;
  spec.fileKind = 1;
  spec.totalSamples = 16;  // sample numbers 11..16 are kept
  DataImageChannel first;
  first.number = 0;
  DataImageChannel wide;
  wide.number = 31;
  wide.dataType = 6;
  DataImageChannel log;
  log.number = 100;
  log.scaleType = 3;
  log.exponentLow = -1;
  log.exponentHigh = 3;
  spec.channels = {first, wide, log};
  // Six records of six values; the ±100000 values need more than 16 bits.
  for (int r = 0; r < 6; ++r) spec.records.push_back({r, -r, 100000 + r, -100000 - r, 7 * r, 8 * r});
  // The ring starts at slot 4, so the oldest record is not stored first.
  spec.ringStart = 4;

  // Sample numbers 12 to 16 all lie inside the kept span.
  DataImageAlarm a1;
  a1.channel = 31;
  a1.level = 1;
  a1.type = 5;
  a1.onSample = 12;
  a1.offSample = 14;
  a1.user = "ackuser";
  // A copy of a1, so both alarms carry the acknowledging user "ackuser".
  DataImageAlarm a2 = a1;
  a2.channel = 0;
  a2.level = 0;
  a2.type = 3;
  a2.onSample = 15;
  a2.offSample = 0;

  DataImageMessage m;
  m.text = "hello";
  m.sample = 13;
  m.attributeB = 2;
  m.attributeC = 3;
  m.user = "op";

  DataImageBatch b;
  b.startUser = "starter";
  b.stopUser = "stopper";
  b.texts = {"t1", "t2", "t3"};
  b.name = "batch";
  b.number = 42;
  b.users = {"u0", "u1", "u2"};
  b.comments = {"c0", "c1", "c2"};

  DataImageEvent e;
  e.number = 9;
  e.bytes = {1, 2, 3};
  e.onSample = 11;
  e.offSample = 0;

  DataImageControlMode cm;
  cm.word0 = -2;
  cm.word2 = 0xFFFE;
  // Eleven mode bytes, matching mode bytes 4 to 14 of the control-mode query.
  cm.modes = {1, 2, 3, 4, 5, 6, 0xF0, 8, 9, 10, 11};
  cm.sample = 16;

  DataImageLoop l;
  l.word = 3;
  l.byte = 4;
  l.first = "LOOP1";
  l.second = "LOOP2";

  DataImageGroup g;
  g.name = "Main";
  // Ten member slots; 0, 31 and 100 are the channel numbers of the three channels, and the other
  // slots hold 0xFFFF.
  g.members = {0, 31, 0xFFFF, 100, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  g.switchA = 1;
  g.markA = 500;
  g.switchB = 1;
  g.markB = 2000;  // outside the span: not shown

  spec.blocks = {
      {0x00, 1, alarmRecord(a2, false)},  // replaced by the later alarm entry
      {0x01, 2, alarmRecords({a1, a2}, true)},
      {0x10, 1, messageRecord(m, 48)},
      {0x20, 1, batchRecord(b, false)},
      {0x30, 1, eventRecord(e)},
      {0x31, 1, controlModeRecord(cm)},
      {0x40, 1, groupTable({g})},
      {0x50, 1, loopRecord(l)},
      {0x77, 1, std::vector<std::uint8_t>(12, 0xEE)},  // unknown type
  };
  return spec;
}

}  // namespace qm::readers::dataimage::test
