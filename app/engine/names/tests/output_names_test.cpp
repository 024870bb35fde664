// Output names within the length the target folder takes: the stem is cut,
// never the number or the suffix.
#include "app/engine/names/output_names.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/engine/names/fitted_name.h"

namespace qm::engine {
namespace {

// Only the file name counts toward the limit, not the folder. "/out/abcdef" with ".csv" at 8 keeps
// "abcd" (4 + 4). The two-byte "ä" would need 5 bytes where 3 are left after "ab", so it is
// dropped whole.
TEST(FittedName, CutsTheStemAtACharacterBoundaryOnly) {
  const struct {
    std::string stem;
    std::string suffix;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"/out/run", ".csv", 8, "/out/run.csv"},
      {"/out/abcdef", ".csv", 8, "/out/abcd.csv"},
      {"/out.d/abcdef", ".csv", 8, "/out.d/abcd.csv"},  // the folder is not counted
      {"/out/ab\xC3\xA4" "cd", ".csv", 7, "/out/ab.csv"},   // "ä" is kept whole or not at all
      {"run", ".lds.Error.lds", 16, "ru.lds.Error.lds"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, fittedName(c.stem, c.suffix, c.limit)) << c.stem;
  EXPECT_THROW(fittedName("/out/run", std::string(300, 'c'), 255), std::length_error);
}

// At a limit of 20 the base keeps 16 of the 18 x's, because ".tmp" is the longest written tail (16
// + 4 = 20). The failed name is fitted on its own and keeps 6 x's to fit ".csv.Error.csv".
TEST(OutputTarget, LongBaseKeepsNumberAndSuffixes) {
  OutputNaming naming;
  naming.fileextension = "csv";
  naming.nameLimit = 20;
  const std::string base = "/out/" + std::string(18, 'x');

  const OutputTarget first = outputTarget(naming, base, 0);
  EXPECT_EQ("/out/" + std::string(16, 'x'), first.base) << "room for the converter's \".tmp\"";
  ASSERT_EQ(1u, first.files.size());
  EXPECT_EQ("/out/" + std::string(16, 'x') + ".tmp", first.files[0].written);
  EXPECT_EQ("/out/" + std::string(16, 'x') + ".csv", first.files[0].final);
  EXPECT_EQ("/out/" + std::string(6, 'x') + ".csv.Error.csv", first.files[0].failed);

  // The number 12 costs two more stem characters in every name.
  const OutputTarget twelfth = outputTarget(naming, base, 12);
  EXPECT_EQ("/out/" + std::string(14, 'x') + "12", twelfth.base);
  EXPECT_EQ("/out/" + std::string(4, 'x') + "12.csv.Error.csv", twelfth.files[0].failed);

  // The final suffix, "." and 20 c's, is 21 bytes and cannot fit in 20.
  naming.fileextension = std::string(20, 'c');
  EXPECT_THROW(outputTarget(naming, base, 0), std::length_error);
}

// ".v2" is taken off the stem and follows the number, so ".xls" is added after "result3.v2".
TEST(OutputTarget, ExplicitTargetIsNumberedBeforeItsExtension) {
  OutputNaming naming;
  naming.kind = kKindWorksheet;
  naming.explicitTarget = true;
  const OutputTarget target = outputTarget(naming, "/out/result.v2", 3);
  EXPECT_EQ("/out/result3.v2", target.base);
  EXPECT_EQ("/out/result3.v2.xls", target.files.at(0).final);
  EXPECT_EQ("/out/result3.v2.Error.xls", target.files.at(0).failed);
}

}  // namespace
}  // namespace qm::engine
