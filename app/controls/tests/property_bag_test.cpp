/*
 * Tests for PropertyBag's reading and writing rules. Reading a name that is missing, or that holds
 * a value of another kind, yields the caller's default. Writing a value equal to the given default
 * drops the name instead of keeping it. Names keep the order in which they were first written.
 */
#include "app/controls/common/property_bag.h"

#include <gtest/gtest.h>

namespace qm::controls {
namespace {

TEST(PropertyBag, MissingNameReadsItsDefaultAndDefaultsAreNotKept) {
  PropertyBag bag;
  EXPECT_EQ(7, bag.ReadProperty<std::int32_t>("FormMinWidth", 7));

  // The third argument is the default: 529 differs from 0 and is kept, while Enabled written as
  // true against a default of true is not kept.
  bag.WriteProperty<std::int32_t>("FormMinWidth", 529, 0);
  bag.WriteProperty<bool>("Enabled", true, true);
  EXPECT_EQ(529, bag.ReadProperty<std::int32_t>("FormMinWidth", 0));
  EXPECT_FALSE(bag.contains("Enabled"));

  bag.WriteProperty<std::int32_t>("FormMinWidth", 0, 0);
  EXPECT_FALSE(bag.contains("FormMinWidth")) << "a value written back to its default is dropped";
}

TEST(PropertyBag, KeepsEveryKindOfValue) {
  PropertyBag bag;
  // The font is compared as a whole, so every one of its fields must survive the round trip.
  const PropertyFont font{"DejaVu Sans", 9.5, true, false, true, false};
  bag.WriteProperty<std::int16_t>("Short", 300, 0);
  bag.WriteProperty<double>("Speed", 1.5, 0);
  bag.WriteProperty<OleColor>("BGColor1", OleColor(0xFF), OleColor(0xFFFFFF));
  bag.WriteProperty<std::string>("Caption", "Quellen", "");
  bag.WriteProperty<PropertyFont>("Font", font, PropertyFont{});

  EXPECT_EQ(300, bag.ReadProperty<std::int16_t>("Short", 0));
  EXPECT_EQ(1.5, bag.ReadProperty<double>("Speed", 0));
  EXPECT_EQ(OleColor(0xFF), bag.ReadProperty<OleColor>("BGColor1", OleColor(0xFFFFFF)));
  EXPECT_EQ("Quellen", bag.ReadProperty<std::string>("Caption", ""));
  EXPECT_EQ(font, bag.ReadProperty<PropertyFont>("Font", PropertyFont{}));
  // "Short" holds an int16, so an int32 read does not convert it and returns the default 5.
  EXPECT_EQ(5, bag.ReadProperty<std::int32_t>("Short", 5)) << "a value of another kind reads as the default";
}

TEST(PropertyBag, NamesFollowTheOrderOfFirstWriting) {
  PropertyBag bag;
  bag.WriteProperty<std::int32_t>("ForeColor", 5, 0);
  bag.WriteProperty<std::int32_t>("BackColor", 6, 0);
  bag.WriteProperty<std::int32_t>("Align", 2, 0);
  bag.WriteProperty<std::int32_t>("ForeColor", 7, 0);
  EXPECT_EQ((std::vector<std::string>{"ForeColor", "BackColor", "Align"}), bag.names()) << "a rewrite keeps its place";
  // Writing 0 against the default 0 removes BackColor, so writing 9 next adds it again behind
  // Align.
  bag.WriteProperty<std::int32_t>("BackColor", 0, 0);
  bag.WriteProperty<std::int32_t>("BackColor", 9, 0);
  EXPECT_EQ((std::vector<std::string>{"ForeColor", "Align", "BackColor"}), bag.names())
      << "a name dropped at its default comes back last";
  EXPECT_EQ(7, bag.ReadProperty<std::int32_t>("ForeColor", 0));
}

}  // namespace
}  // namespace qm::controls
