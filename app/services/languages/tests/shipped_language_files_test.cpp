// The language files in the program folder hold a text for every message id
// the program asks for, and no id it never asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/services/ini_registry/ini_document.h"
#include "app/services/languages/message_ids.h"
#include "platform/files/file_replace.h"

namespace qm::services {
namespace {

constexpr std::size_t kLongestText = 254;  // what a lookup returns whole

TEST(ShippedLanguageFiles, HoldATextForEveryMessageIdAndNoOther) {
  for (const char* file : {"deutsch.lng", "english.lng"}) {
    SCOPED_TRACE(file);
    const auto text = platform::readWholeFile(std::string(QM_PROGRAM_DIR) + "/" + file);
    ASSERT_TRUE(text) << "not in the program folder";
    const IniDocument document(*text);
    for (const std::string_view id : kMessageIds) {
      SCOPED_TRACE(id);
      const auto message = document.value("MSG", id);
      ASSERT_TRUE(message) << "no text";
      EXPECT_FALSE(message->empty());
      EXPECT_LE(message->size(), kLongestText);
    }
    const auto keys = document.keys("MSG");
    ASSERT_TRUE(keys);
    for (const auto& key : *keys) {
      EXPECT_NE(kMessageIds.end(), std::find(kMessageIds.begin(), kMessageIds.end(), key)) << key << " is no id";
    }
    EXPECT_EQ(kMessageIds.size(), keys->size()) << "an id twice";
  }
}

}  // namespace
}  // namespace qm::services
