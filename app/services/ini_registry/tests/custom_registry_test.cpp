// Registry values by key path text, on the file-backed store.
#include "app/services/ini_registry/custom_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/settings/file_registry_store.h"
#include "testsupport/temp_dir.h"

namespace qm::services {
namespace {

// Full path used by the string and delete tests; sub_regsplitkey splits it into root 0x80000002
// and the subkey "SOFTWARE\\Brumholt Quillmark".
constexpr char kKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brumholt Quillmark";

// Each test gets its own temporary folder, a file-backed store under dir/"registry" and a notifier
// that records every message in `told`, so a test can check both what was reported and whether
// anything reached disk.
class CustomRegistryTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: dir before store, told before notifier, and store and
  // notifier before registry, which takes both.
  testsupport::TempDir dir;
  platform::FileRegistryStore store{dir / "registry"};
  std::vector<std::string> told;
  Notifier notifier = [this](const std::string& message) { told.push_back(message); };
  CustomRegistry registry{store, notifier};
};

TEST_F(CustomRegistryTest, RootNames) {
  // Root names are matched by exact text: another letter case ("HKEY_Local_Machine") or a short
  // form ("HKLM") gives 0.
  const std::pair<const char*, std::uint32_t> table[] = {
      {"HKEY_CLASSES_ROOT", 0x80000000},   {"HKEY_CURRENT_USER", 0x80000001},     {"HKEY_LOCAL_MACHINE", 0x80000002},
      {"HKEY_USERS", 0x80000003},          {"HKEY_PERFORMANCE_DATA", 0x80000004}, {"HKEY_CURRENT_CONFIG", 0x80000005},
      {"HKEY_DYN_DATA", 0x80000006},       {"HKEY_Local_Machine", 0},             {"HKLM", 0},
  };
  for (const auto& [name, key] : table) EXPECT_EQ(key, CustomRegistry::fkt_reghkey(name)) << name;

  std::string path = kKey;
  std::uint32_t root = 0;
  // sub_regsplitkey rewrites `path` in place to the part after the root name and its backslash,
  // and puts the root's number into `root`.
  registry.sub_regsplitkey(path, root);
  EXPECT_EQ(0x80000002u, root);
  EXPECT_EQ("SOFTWARE\\Brumholt Quillmark", path);
  // A bare root name leaves an empty subkey path.
  path = "HKEY_USERS";
  registry.sub_regsplitkey(path, root);
  EXPECT_EQ(0x80000003u, root);
  EXPECT_EQ("", path);
}

TEST_F(CustomRegistryTest, MalformedPathsAreToldAndChangeNothing) {
  // Three malformed forms: a trailing backslash, a root name in lower case, and no root name at
  // all; each gives exactly one "Incorrect Format" message naming the path, and a later read gives
  // "".
  for (const std::string& path : {std::string(kKey) + "\\", std::string("hkey_local_machine\\SOFTWARE\\X"),
                                 std::string("SOFTWARE\\X")}) {
    SCOPED_TRACE(path);
    told.clear();
    registry.fkt_regcreatekey(path);
    ASSERT_EQ(1u, told.size());
    EXPECT_EQ("Incorrect Format:\n\n" + path, told[0]);
    EXPECT_EQ("", registry.fkt_reggetvalue(path, "x"));
  }
  // Rejected paths never create the store file.
  EXPECT_FALSE(std::filesystem::exists(dir / "registry"));

  told.clear();
  // An unknown root name in an otherwise well-formed path is not reported, yet nothing is created
  // and reads give "".
  registry.fkt_regcreatekey("HKEY_NOWHERE\\SOFTWARE\\X");
  EXPECT_EQ("", registry.fkt_reggetvalue("HKEY_NOWHERE\\SOFTWARE\\X", "x"));
  EXPECT_TRUE(told.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "registry"));
}

TEST_F(CustomRegistryTest, StringValues) {
  registry.fkt_regsetstring(kKey, "protection", "0");
  // The empty result here differs from the "Error" returned once the key exists but the value does
  // not.
  EXPECT_EQ("", registry.fkt_reggetvalue(kKey, "protection"));  // no key: nothing was written

  registry.fkt_regcreatekey(kKey);
  EXPECT_EQ("Error", registry.fkt_reggetvalue(kKey, "protection"));
  // The value comes back without its surrounding spaces.
  registry.fkt_regsetstring(kKey, "protection", "  12abc001  ");
  EXPECT_EQ("12abc001", registry.fkt_reggetvalue(kKey, "protection"));

  // fkt_reggetvalue returns all three bytes after the leading space, including the embedded NUL,
  // while fkt_reggetstring stops at the NUL and gives "a".
  registry.fkt_regsetstring(kKey, "nul", std::string(" a\0b", 4));
  EXPECT_EQ(std::string("a\0b", 3), registry.fkt_reggetvalue(kKey, "nul"));
  EXPECT_EQ("a", registry.fkt_reggetstring(kKey, "nul"));

  // 254 bytes is the longest text that round-trips; 255 and 300 bytes both read back as "Error".
  registry.fkt_regsetstring(kKey, "longest", std::string(254, 'x'));
  EXPECT_EQ(std::string(254, 'x'), registry.fkt_reggetvalue(kKey, "longest"));
  for (const std::size_t length : {255u, 300u}) {
    registry.fkt_regsetstring(kKey, "too long", std::string(length, 'x'));
    EXPECT_EQ("Error", registry.fkt_reggetvalue(kKey, "too long")) << length;
  }
  EXPECT_TRUE(told.empty());
}

TEST_F(CustomRegistryTest, NumberValues) {
  const std::string key = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Eventlog\\Application\\Quillmark";
  // A DWORD read gives nullopt both before the key exists and before the value is set; once
  // written, 0 and 0xFFFFFFFF round-trip like any other number.
  EXPECT_EQ(std::nullopt, registry.fkt_reggetdword(key, "TypesSupported"));
  registry.fkt_regcreatekey(key);
  EXPECT_EQ(std::nullopt, registry.fkt_reggetdword(key, "TypesSupported"));
  for (const std::uint32_t number : {7u, 0u, 0xFFFFFFFFu}) {
    registry.fkt_regsetdword(key, "TypesSupported", number);
    EXPECT_EQ(number, registry.fkt_reggetdword(key, "TypesSupported"));
  }
  registry.fkt_regsetstring(key, "EventMessageFile", "/opt/qm/msg_dll.dll");
  // A string value does not read as a DWORD.
  EXPECT_EQ(std::nullopt, registry.fkt_reggetdword(key, "EventMessageFile"));
  EXPECT_EQ("/opt/qm/msg_dll.dll", registry.fkt_reggetstring(key, "EventMessageFile"));
}

TEST_F(CustomRegistryTest, DeleteValue) {
  registry.fkt_regcreatekey(kKey);
  registry.fkt_regsetstring(kKey, "protection", "x");
  // sub_regdeletevalue takes the root number and the subkey separately; deleting under another
  // root leaves the value in place.
  registry.sub_regdeletevalue(0x80000001, "SOFTWARE\\Brumholt Quillmark", "protection");  // another root
  EXPECT_EQ("x", registry.fkt_reggetvalue(kKey, "protection"));
  registry.sub_regdeletevalue(0x80000002, "SOFTWARE\\Brumholt Quillmark", "protection");
  EXPECT_EQ("Error", registry.fkt_reggetvalue(kKey, "protection"));
  // With an unknown root number the call only has to return without throwing.
  registry.sub_regdeletevalue(0x12345678, "SOFTWARE\\Brumholt Quillmark", "protection");
}

}  // namespace
}  // namespace qm::services
