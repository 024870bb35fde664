/*
 * Checks name patterns and folder templates through fkt_FormatName, and the refill of the
 * target-name elements through fkt_convertfilename. The TargetNames tests set every element to a
 * known text and turn pattern names on, so each expected string can be traced token by token; the
 * FileElements tests replace two families' element procedures to see what fkt_convertfilename
 * keeps of them.
 */
#include "app/engine/names/target_names.h"

#include <gtest/gtest.h>

#include <string>

#include "app/services/program/tests/test_context.h"

namespace qm::engine {
namespace {

using services::TargetNameElements;

// Every element gets a distinct text, so an expected string shows which element each token picked
// up.
TargetNameElements headerElements() {
  TargetNameElements e;
  e.ti_O = "RUN0815";
  e.ti_C = "5";
  e.ti_B = "Batch";
  e.ti_C1 = "c1";
  e.ti_C2 = "c2";
  e.ti_C3 = "c3";
  e.ti_L = "7";
  e.ti_LL = "07";
  e.ti_LLL = "007";
  e.ti_LLLL = "0007";
  e.ti_F = "Msg";
  e.ti_DD = "07";
  e.ti_MM = "05";
  e.ti_YY = "09";
  e.ti_YYYY = "2009";
  e.ti_HH = "13";
  e.ti_mm = "45";
  e.ti_SS = "30";
  e.ti_S = "SN1";
  e.ti_1 = "G1";
  e.ti_2 = "G2";
  e.ti_3 = "G3";
  e.ti_4 = "G4";
  e.ti_5 = "G5";
  return e;
}

struct Case {
  const char* pattern;
  const char* expected;
};

class TargetNames : public ::testing::Test {
 protected:
  // targetname 1 makes a name follow its pattern; at 0 the name would be ti_O whatever the pattern
  // holds.
  TargetNames() {
    context->targetNameElements = headerElements();
    context->options.targetname = 1;
  }

  std::string name(const std::string& pattern) { return fkt_FormatName(*context, pattern, false); }
  std::string folder(const std::string& pattern) { return fkt_FormatName(*context, pattern, true); }

  services::TestContext context;
};

// A token takes at most its greatest length after "$" and grows only by digits or a repeat of its
// last letter: "$12" stops after "1", which leaves "2" as literal text. "a$YY09b" forms "YY09",
// which names nothing and vanishes. "$Y" and "$YYY" have values of their own. A "$" at the end, or
// before a letter that starts no token, stays as written.
TEST_F(TargetNames, ExpandsEveryToken) {
  const Case cases[] = {
      {"$O_$YYYY$MM$DD", "RUN0815_20090507"},
      {"$B-$C-$C1$C2$C3-$F-$S", "Batch-5-c1c2c3-Msg-SN1"},
      {"$L-$LL-$LLL-$LLLL", "7-07-007-0007"},
      {"$DD.$MM.$YY $HH$mm$SS", "07.05.09 134530"},
      {"$1$2$3$4", "G1G2G3G4"},
      {"$12", "G12"},          // one digit only after a group token
      {"$5", "$5"},            // groups 5 on have no token
      {"$$O", "$$O"},
      {"$Y", "$Y"},
      {"$YYY", "09Y"},
      {"$YYYYY", "2009Y"},
      {"a$YY09b", "ab"},       // forms the token YY09, which names nothing
      {"x$Dy$mz", "xyz"},
      {"$DD$mm", "0745"},
      {"a$CCb$S1c$Hd", "abcd"},
      {"end$", "end$"},
      {"$x$", "$x$"},
      {"$O$O", "RUN0815RUN0815"},
      {"Run:$O", "Run_RUN0815"},
      {"a/b*c?d\"e>f<g|h\\i", "a_b_c_d_e_f_g_h_i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.expected, name(c.pattern));
  }
}

// Components before the first one holding a token are the fixed root and stay as written, ".."
// included. A literal ".." after it empties the whole result. "$D.." expands to "..", which
// becomes "_".
TEST_F(TargetNames, FolderTemplatesKeepTheirSeparators) {
  const Case cases[] = {
      {"/data/out/$YYYY/$1", "/data/out/2009/G1"},
      {"D:\\out\\$YYYY", "D:\\out\\2009"},
      {"D:\\a:b\\$O", "D:\\a_b\\RUN0815"},
      {"/data/../out/$O", "/data/../out/RUN0815"},  // the fixed root is the user's own
      {"/data/out/$O/../..", ""},                  // climbs out of the fixed root
      {"/data/out/$D../x", "/data/out/_/x"},       // a token naming nothing leaves ".."
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.expected, folder(c.pattern));
  }
}

// "/", "\" and ":" in an element become "_", so "../../etc" stays one component. A component
// expanding to "." or ".." becomes "_" too. The loop checks each pattern alone as a name and
// behind "/out/" as a folder, with the same result.
TEST_F(TargetNames, RecorderTextsCannotFormSeparatorsOrFolderSteps) {
  auto& e = context->targetNameElements;
  e.ti_1 = "../../etc";
  e.ti_2 = "..";
  e.ti_3 = ".";
  e.ti_4 = "";
  e.ti_F = "a\\b:c\nd\te";
  e.ti_S = std::string("x\0y", 3);
  const Case cases[] = {
      {"$1", ".._.._etc"}, {"$2", "_"}, {"$3", "_"}, {"$4$3", "_"}, {"[$4]", "[]"}, {"$F", "a_b_c_d_e"}, {"$S", "x_y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.expected, name(c.pattern));
    EXPECT_EQ(std::string("/out/") + c.expected, folder(std::string("/out/") + c.pattern));
  }
}

// An empty element adds nothing to a component that has other text. Only a component with a token
// that ends empty or as "." becomes "_". Empty literal components, as in "//" or after a trailing
// "/", are kept.
TEST_F(TargetNames, EmptyElementsStayEmptyInsideTheirComponent) {
  context->targetNameElements.ti_B = "";
  const Case names[] = {{"$O_$B", "RUN0815_"}, {"$B$O", "RUN0815"}, {"$B.", "_"}};
  for (const auto& c : names) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.expected, name(c.pattern));
  }
  const Case folders[] = {
      {"/out/$B/$O", "/out/_/RUN0815"},     // a folder level of its own is kept
      {"/out/$B$YYYY", "/out/2009"},
      {"/out/$B./x", "/out/_/x"},
      {"/out//$O/", "/out//RUN0815/"},      // literal components stay as written
  };
  for (const auto& c : folders) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(c.expected, folder(c.pattern));
  }
}

// With targetname 0, ti_O is returned unchecked, so its ":" stays.
TEST_F(TargetNames, NameIsTheSourceNameWithoutThePattern) {
  context->options.targetname = 0;
  context->targetNameElements.ti_O = "R:1";
  EXPECT_EQ("R:1", name("$YYYY_$O"));
  EXPECT_EQ("/out/2009", folder("/out/$YYYY"));  // folders are expanded all the same
}

// Both patterns expand to an empty name, so ti_O is returned in their place.
TEST_F(TargetNames, EmptyNameFallsBackToTheSourceName) {
  EXPECT_EQ("RUN0815", name(""));
  EXPECT_EQ("RUN0815", name("$D"));
}

// The QN procedure also sets ti_O, which fkt_convertfilename overwrites afterwards. Both
// procedures reset the elements first, so nothing of an earlier file survives.
class FileElements : public ::testing::Test {
 protected:
  FileElements() {
    converters.of(RecorderFamily::QN).fileElements = [](EngineContext& e, const std::string&) {
      auto& elements = e.program.targetNameElements;
      services::sub_resetfileelements(elements);
      elements.ti_F = "QN message";
      elements.ti_O = "not kept";
    };
    converters.of(RecorderFamily::Lumo).fileElements = [](EngineContext& e, const std::string&) {
      services::sub_resetfileelements(e.program.targetNameElements);
    };
  }

  services::TestContext context;
  EngineContext engine{*context, {}, {}};
  ConverterTable converters;
};

TEST_F(FileElements, FamilyFillsThenNameAndCounterAreSet) {
  fkt_convertfilename(engine, converters, "/in/RUN0815.QND");
  const auto& e = context->targetNameElements;
  EXPECT_EQ("QN message", e.ti_F);
  EXPECT_EQ("RUN0815", e.ti_O);
  EXPECT_EQ("5", e.ti_C);

  // "ä" takes two bytes, and lastCharacter steps back over its continuation byte to return both.
  fkt_convertfilename(engine, converters, "/in/Messung.ä.lds");
  EXPECT_EQ("", e.ti_F);  // nothing of the earlier file is left
  EXPECT_EQ("Messung.ä", e.ti_O);
  EXPECT_EQ("ä", e.ti_C);  // the whole character, not its last byte
}

// A source without an extension stops fkt_convertfilename before ti_O is set, so ti_O keeps its
// earlier text. The error log names the function.
TEST_F(FileElements, NameWithoutExtensionIsReported) {
  context->targetNameElements.ti_O = "earlier";
  fkt_convertfilename(engine, converters, "/in/README");
  EXPECT_EQ("earlier", context->targetNameElements.ti_O);
  EXPECT_NE(std::string::npos, context.errorLog().find("fkt_convertfilename()"));
}

}  // namespace
}  // namespace qm::engine
