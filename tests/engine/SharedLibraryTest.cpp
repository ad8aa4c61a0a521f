/*
 * Looks up functions by name in a shared library opened at run time, once in the C library and
 * once in a library that does not exist. A lookup writes its result into the caller's pointer, and
 * a failed one writes null and adds the name to the missing list, which in turn makes complete()
 * false.
 */
#include "engine/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(SharedLibraryTest, FindsTheCallsThereAndNamesEveryOneMissingInOrder) {
    eng::SharedLibrary c("libc.so.6");
    ASSERT_TRUE(c.opened()) << c.openError();
    decltype(&::strlen) length = nullptr;
    // Starts out non-null, so a null afterwards proves that find wrote it and did not merely leave
    // the pointer alone.
    decltype(&::strlen) nowhere = &::strlen;
    decltype(&::strlen) nowhereEither = &::strlen;
    c.find(length, "strlen");
    c.find(nowhere, "zelbrin_no_such_call");
    c.find(nowhereEither, "zelbrin_nor_this_one");
    // Has to stop the test on null, because the pointer is called on the next line.
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("four"), 4u);
    EXPECT_EQ(nowhere, nullptr);
    EXPECT_EQ(nowhereEither, nullptr);
    EXPECT_EQ(c.missing(), (std::vector<std::string>{"zelbrin_no_such_call", "zelbrin_nor_this_one"}));
    EXPECT_FALSE(c.complete());
}

TEST(SharedLibraryTest, ALibraryThatIsNotThereSaysWhyAndFindsNothing) {
    eng::SharedLibrary gone("libzelbrin-not-installed.so.9");
    EXPECT_FALSE(gone.opened());
    EXPECT_NE(gone.openError().find("libzelbrin-not-installed.so.9"), std::string::npos) << gone.openError();
    decltype(&::strlen) length = &::strlen;
    gone.find(length, "strlen");
    EXPECT_EQ(length, nullptr);
    EXPECT_EQ(gone.missing(), std::vector<std::string>{"strlen"});
    EXPECT_FALSE(gone.complete());
}

}  // namespace
