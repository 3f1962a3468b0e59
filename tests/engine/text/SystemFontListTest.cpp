// The installed-face list: proportional faces only, each once, sorted byte-wise, built once.
#include <gtest/gtest.h>

#include <algorithm>

#include "text/qrSystemFontList.h"

TEST(SystemFontList, ListsProportionalFacesOnceInByteOrder) {
    const std::vector<std::string>& list = GetSystemFontList();
    ASSERT_FALSE(list.empty());
    EXPECT_LE(list.size(), 200u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
    EXPECT_NE(std::find(list.begin(), list.end(), "DejaVu Sans"), list.end());
    EXPECT_EQ(std::find(list.begin(), list.end(), "DejaVu Sans Mono"), list.end()); // fixed pitch
    const std::vector<std::string> first = list;
    EXPECT_EQ(&GetSystemFontList(), &list);
    EXPECT_EQ(GetSystemFontList(), first); // kept, not enumerated again
}
