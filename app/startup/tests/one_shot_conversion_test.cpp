// The one-shot conversion's choice: convert with a target name, a template
// folder or an existing folder; report a missing folder and convert nothing.
#include "app/startup/one_shot_conversion.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <stdexcept>

#include "app/services/options/option_file.h"
#include "app/services/program/tests/test_context.h"
#include "app/startup/exit_status.h"

namespace qm::startup {
namespace {

// Holds the arguments of one call to the conversion function, so a test can check what
// convertStartFile passed on and how often it called.
struct Call {
  std::string source, subfolder, target;
  bool interactive = false;
};

class OneShot : public ::testing::Test {
 protected:
  // Both target paths name a folder that does not exist, so a conversion happens only when a test
  // gives a target name, a template path or an existing folder itself.
  OneShot() {
    request_.startfile = "/data/run.qnd";
    request_.cmdsubfolder = "line1/";
    context_->options.targetpath = "/no/such/folder";
    context_->options.targetpathtemplate = "/no/such/folder";
  }

  // Runs convertStartFile with a conversion function that records each call in calls_ and answers
  // `outcome`, then returns the exit status convertStartFile makes of it.
  int run(engine::ConvertOutcome outcome = engine::ConvertOutcome::Converted) {
    return convertStartFile(*context_, request_, [&](const std::string& source, const std::string& subfolder,
                                                     const std::string& target, bool interactive) {
      calls_.push_back({source, subfolder, target, interactive});
      return outcome;
    });
  }

  services::TestContext context_;
  StartupRequest request_;
  std::vector<Call> calls_;
};

TEST_F(OneShot, TargetNameConvertsWithoutTestingTheFolder) {
  // With a target name, the missing targetpath set by the constructor does not stop the
  // conversion.
  request_.cmdtargetname = "/out/oven";
  EXPECT_EQ(kExitConverted, run());
  ASSERT_EQ(1u, calls_.size());
  EXPECT_EQ("/data/run.qnd", calls_[0].source);
  EXPECT_EQ("line1/", calls_[0].subfolder);
  EXPECT_EQ("/out/oven", calls_[0].target);
  // STARTSFROMSERVICE is not set here, so the conversion is asked to run interactively.
  EXPECT_TRUE(calls_[0].interactive) << "a start by hand";
}

TEST_F(OneShot, TemplateFolderOrExistingFolderConvertsWithoutTargetName) {
  // The template folder does not exist either, yet the first run converts and passes an empty
  // target.
  context_->options.targetpathtemplate = "/out/$YYYY";
  run();
  // The second run uses a real folder for both paths, and STARTSFROMSERVICE makes its call
  // non-interactive.
  context_->options.targetpathtemplate = context_->options.targetpath = context_.folder();
  context_->startup.STARTSFROMSERVICE = true;
  run();
  ASSERT_EQ(2u, calls_.size());
  EXPECT_EQ("", calls_[0].target);
  EXPECT_FALSE(calls_[1].interactive) << "a start by the service";
}

TEST_F(OneShot, MissingTargetFolderIsReportedAndNothingConverts) {
  // The language file supplies the message text, so the expected log line can be matched exactly.
  std::ofstream(context_.folder() + "/deutsch.lng") << "[MSG]\nPathnotexist=Pfad fehlt:\n";
  services::fkt_loadoptionfile(*context_);
  // Set after loading the option file, so the check sees the missing folder whatever the load put
  // there.
  context_->options.targetpath = context_->options.targetpathtemplate = "/no/such/folder";

  EXPECT_EQ(kExitTargetMissing, run());
  EXPECT_TRUE(calls_.empty());
  // The log line is the loaded Pathnotexist text followed by the folder that was checked.
  EXPECT_NE(std::string::npos, context_.errorLog().find("Pfad fehlt: /no/such/folder"));
}

TEST_F(OneShot, InterruptedConversionExitsWithTheSignal) {
  request_.cmdtargetname = "/out/oven";
  // The callback sets signal 2 and reports an interruption, so the expected status is 128 + 2 =
  // 130.
  const int status = convertStartFile(*context_, request_, [&](auto&&...) {
    context_->runtime.interruptsignal = 2;
    return engine::ConvertOutcome::Interrupted;
  });
  EXPECT_EQ(130, status);
}

TEST_F(OneShot, ErrorOutsideTheConversionEntryIsReportedAsAFailure) {
  request_.cmdtargetname = "/out/oven";
  // An exception from the conversion function must not escape: convertStartFile turns it into
  // kExitConversionFailed and logs its message.
  const int status = convertStartFile(*context_, request_, [](auto&&...) -> engine::ConvertOutcome {
    throw std::runtime_error("reader library missing");
  });
  EXPECT_EQ(kExitConversionFailed, status);
  EXPECT_NE(std::string::npos, context_.errorLog().find("reader library missing"));
}

TEST(exitStatusOf, OnlyAConvertedFileGivesZeroAndEachOutcomeItsOwnStatus) {
  using engine::ConvertOutcome;
  EXPECT_EQ(0, exitStatusOf(ConvertOutcome::Converted, 0));
  // Collecting the statuses in a set proves they differ: four outcomes must give four distinct
  // values.
  std::set<int> others;
  for (auto outcome : {ConvertOutcome::Failed, ConvertOutcome::SkippedAsListed, ConvertOutcome::PathMissing,
                       ConvertOutcome::SourceMissing}) {
    EXPECT_NE(0, exitStatusOf(outcome, 0));
    others.insert(exitStatusOf(outcome, 0));
  }
  EXPECT_EQ(4u, others.size());
  EXPECT_EQ(kExitStartFileMissing, exitStatusOf(ConvertOutcome::SourceMissing, 0));
  // Interrupted with signal 15 gives 128 + 15 = 143.
  EXPECT_EQ(143, exitStatusOf(ConvertOutcome::Interrupted, 15)) << "128 and the signal, as a shell shows it";
}

}  // namespace
}  // namespace qm::startup
