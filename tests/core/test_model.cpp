// Element keys, lookups, signal order and overlap marks.

#include <gtest/gtest.h>

#include "model/Database.h"

namespace kestrel {
namespace {

TEST(KeyLayout, TwoNodesOneMessage) {
    const CKeyLayout layout = CDBCFileOperate::ComputeKeyLayout(2, 1);
    EXPECT_EQ(layout.m_nNodeBits, 2);
    EXPECT_EQ(layout.m_nMessageBits, 1);
    EXPECT_EQ(layout.m_nSignalBits, 28);
    EXPECT_EQ(layout.m_nNodeShift, 29);
    EXPECT_EQ(layout.m_nMessageShift, 28);
    EXPECT_EQ(layout.m_nNodeMask, 0x60000000u);
    EXPECT_EQ(layout.m_nMessageMask, 0x10000000u);
    EXPECT_EQ(layout.m_nSignalMask, 0x0FFFFFFFu);
}

}  // namespace
}  // namespace kestrel
