/*
 * Checks that looking up a face by name, bold and italic gives the same file whether or not the
 * font configuration is consulted. A default lookup is compared with one built on two empty
 * strings, and then asked whether it had to read the configuration.
 */
#include "platform/gfx/FontLookup.h"

#include <gtest/gtest.h>

namespace gfx {
namespace {

struct Case {
  const char* name;
  bool needsConfiguration;
};
constexpr Case kCases[] = {
    {"MS Sans Serif", false},      {"Tahoma", false},
    {"Courier New", false},        {"Times New Roman", false},
    {"No Such Face At All", true}, {"", true},
};

TEST(FontLookupTest, FindsWhatTheConfigurationFindsReadingItOnlyWhenNeeded) {
  FontLookup configured("", "");  // no caches: it always asks the configuration
  for (const Case& c : kCases) {
    for (bool bold : {false, true}) {
      for (bool italic : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << '"' << c.name << "\" bold " << bold << " italic " << italic);
        // A fresh lookup for each combination, so that ConfigurationRead reflects this one Find
        // and not an earlier name that needed the configuration.
        FontLookup lookup;
        const std::optional<FaceFile> found = lookup.Find(c.name, bold, italic);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found, configured.Find(c.name, bold, italic));
        EXPECT_EQ(lookup.ConfigurationRead(), c.needsConfiguration);
      }
    }
  }
}

TEST(FontLookupTest, CoveringFacesHaveTheCharacter) {
  FontLookup lookup;
  EXPECT_FALSE(lookup.Covering(U'A').empty());
  EXPECT_TRUE(lookup.Covering(0x10FFFD).empty());  // a private code point no face has
}

}  // namespace
}  // namespace gfx
