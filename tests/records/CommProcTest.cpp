/*
 * SplitToList on a tab-separated pair returns its item count, 2.
 */
#include "CommProc.h"

#include <gtest/gtest.h>

using lumo::SplitToList;

TEST(SplitToList, Placeholder)
{
    std::vector<std::string> list;
    EXPECT_EQ(SplitToList(list, "a\tb", "\t"), 2);
}
