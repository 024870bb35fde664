// The file-backed registry store.
#include "platform/settings/file_registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/file_replace.h"
#include "testsupport/temp_dir.h"

namespace qm::platform {
namespace {

using testsupport::TempDir;

// The key path used by most tests, three backslash-separated parts deep, so creating it also has
// to bring the two keys above it into being.
constexpr char kKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brumholt Quillmark";

// Keeps only the status of a read, for checks that ask whether a key or value exists rather than
// what it holds.
RegistryRead status(const RegistryStore& store, const std::string& key, const std::string& name) {
  return store.readValue(key, name).status;
}

TEST(FileRegistryStore, CreatesKeysWithTheKeysAboveThem) {
  TempDir dir;
  FileRegistryStore store(dir / "config" / "registry");
  EXPECT_EQ(RegistryRead::NoKey, status(store, kKey, "protection"));
  // Writing into a key that was never created fails instead of creating it, so createKey must come
  // first.
  EXPECT_FALSE(store.writeValue(kKey, "protection", std::string("x")));

  ASSERT_TRUE(store.createKey(kKey));
  EXPECT_EQ(RegistryRead::NoValue, status(store, kKey, "protection"));
  // The parent key now exists as well: the read gives NoValue, not NoKey, while a sibling that was
  // never created stays NoKey.
  EXPECT_EQ(RegistryRead::NoValue, status(store, "HKEY_LOCAL_MACHINE\\SOFTWARE", "x"));
  EXPECT_EQ(RegistryRead::NoKey, status(store, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Other", "x"));
  EXPECT_TRUE(store.createKey(kKey));  // again: it exists
}

TEST(FileRegistryStore, ValuesSurviveInTheFileWhatEverTheyHold) {
  TempDir dir;
  const auto file = dir / "registry";
  // The explicit length of 24 keeps the embedded NUL and the bytes after it, which the C-string
  // constructor would cut off; blanks at both ends, the percent sign, CR LF, tab and equals sign
  // exercise how the file format escapes text.
  const std::string awkward = std::string(" 50% of\r\nkey x\t=1 \0 end ", 24);
  {
    FileRegistryStore store(file);
    ASSERT_TRUE(store.createKey(kKey));
    ASSERT_TRUE(store.writeValue(kKey, "protection", awkward));
    ASSERT_TRUE(store.writeValue(kKey, "name with blanks", std::string("v")));
    ASSERT_TRUE(store.writeValue(kKey, "TypesSupported", std::uint32_t{7}));
    // 0xFFFFFFFF is the largest std::uint32_t, so a dword must survive the round trip without
    // overflow or sign loss.
    ASSERT_TRUE(store.writeValue(kKey, "Largest", std::uint32_t{0xFFFFFFFF}));
  }
  // The first store was destroyed when its scope closed, so this fresh instance can only see what
  // reached the file.
  FileRegistryStore reopened(file);
  EXPECT_EQ(RegistryValue(awkward), reopened.readValue(kKey, "protection").value);
  EXPECT_EQ(RegistryValue(std::string("v")), reopened.readValue(kKey, "name with blanks").value);
  EXPECT_EQ(RegistryValue(std::uint32_t{7}), reopened.readValue(kKey, "TypesSupported").value);
  EXPECT_EQ(RegistryValue(std::uint32_t{0xFFFFFFFF}), reopened.readValue(kKey, "Largest").value);
}

TEST(FileRegistryStore, NamesIgnoreLetterCase) {
  TempDir dir;
  FileRegistryStore store(dir / "registry");
  ASSERT_TRUE(store.createKey(kKey));
  // The key path differs only in letter case and resolves to kKey; the second write, to
  // "PROTECTION", replaces this value rather than adding another, so the read below sees "2".
  ASSERT_TRUE(store.writeValue("hkey_local_machine\\software\\BRUMHOLT QUILLMARK", "Protection", std::string("1")));
  ASSERT_TRUE(store.writeValue(kKey, "PROTECTION", std::string("2")));
  const auto lookup = store.readValue(kKey, "protection");
  EXPECT_EQ(RegistryRead::Found, lookup.status);
  EXPECT_EQ(RegistryValue(std::string("2")), lookup.value);
}

TEST(FileRegistryStore, DeleteRemovesOnlyThatValue) {
  TempDir dir;
  FileRegistryStore store(dir / "registry");
  ASSERT_TRUE(store.createKey(kKey));
  ASSERT_TRUE(store.writeValue(kKey, "a", std::string("1")));
  ASSERT_TRUE(store.writeValue(kKey, "b", std::string("2")));
  EXPECT_TRUE(store.deleteValue(kKey, "A"));
  EXPECT_EQ(RegistryRead::NoValue, status(store, kKey, "a"));
  EXPECT_EQ(RegistryRead::Found, status(store, kKey, "b"));
  // Deleting a value that is already absent still reports success, so a delete can be repeated.
  EXPECT_TRUE(store.deleteValue(kKey, "a"));  // already gone
}

TEST(FileRegistryStore, MalformedKeyPathsAreRefused) {
  TempDir dir;
  FileRegistryStore store(dir / "registry");
  // Each path has an empty part (the whole path, a middle part, the last part, the first part);
  // each is refused both for creation and for lookup.
  for (const std::string path : {"", "HKEY_LOCAL_MACHINE\\\\SOFTWARE", "HKEY_LOCAL_MACHINE\\SOFTWARE\\", "\\SOFTWARE"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(store.createKey(path));
    EXPECT_EQ(RegistryRead::NoKey, status(store, path, "x"));
  }
}

TEST(FileRegistryStore, DamagedLinesAreSkipped) {
  TempDir dir;
  const auto file = dir / "registry";
  // Lines hold a type word, a name and a value; a "key" line opens the section for the lines after
  // it, and %XX escapes decode, so the last line gives "Ab".
  ASSERT_TRUE(writeFileAtomically(file,
                                  "sz orphan 1\n"
                                  "key HKEY_LOCAL_MACHINE\\SOFTWARE\n"
                                  "sz broken%G1 x\n"
                                  "dword big 99999999999\n"
                                  "dword text abc\n"
                                  "sz novalue\n"
                                  "garbage\n"
                                  "sz good %41b\n"));
  FileRegistryStore store(file);
  EXPECT_EQ(RegistryValue(std::string("Ab")), store.readValue("HKEY_LOCAL_MACHINE\\SOFTWARE", "good").value);
  // Each damaged entry reads as NoValue rather than NoKey, because the key line above them parsed,
  // and none of them stops the parse before the last line.
  for (const char* name : {"orphan", "broken%G1", "big", "text", "novalue"}) {
    EXPECT_EQ(RegistryRead::NoValue, status(store, "HKEY_LOCAL_MACHINE\\SOFTWARE", name)) << name;
  }
}

TEST(FileRegistryStore, FileIsForItsOwnerOnly) {
  TempDir dir;
  const auto file = dir / "registry";
  ASSERT_TRUE(writeFileAtomically(file, ""));
  // The file starts as 0644, so the check below shows the store narrows the mode of an existing
  // file, not only of one it creates.
  ASSERT_EQ(0, ::chmod(file.c_str(), 0644));
  FileRegistryStore store(file);
  ASSERT_TRUE(store.createKey(kKey));
  ASSERT_TRUE(store.writeValue(kKey, "protection", std::string("secret")));
  EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::status(file).permissions());

  // Neither the "new" folder nor the file exists yet; createKey creates both, and the file gets
  // the same 0600 mode.
  FileRegistryStore fresh(dir / "new" / "registry");
  ASSERT_TRUE(fresh.createKey(kKey));
  EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            std::filesystem::status(dir / "new" / "registry").permissions());
}

}  // namespace
}  // namespace qm::platform
