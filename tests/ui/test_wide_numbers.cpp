// Whole numbers up to 2^64 - 1 keep their digits in the signal table.

#include <gtest/gtest.h>

#include "core/document/DocumentCore.h"
#include "core/model/Database.h"
#include "ui/panes/detail/SigTab.h"

namespace kestrel::ui::test {
namespace {

// The file gives a 64-bit signal a factor of 2^64-1, an offset of -2^63 and a range of -1 to
// 2^64-1. A double cannot hold 2^64-1 exactly, so these digits show whether the table keeps whole
// numbers exact.
TEST(WideNumbers, SignalTableShowsTheDigitsOfTheFile) {
    const char* const text =
        "BU_: E1\r\nBO_ 1 Msg: 8 E1\r\n"
        " SG_ M : 0|64@1+ (18446744073709551615,-9223372036854775808) "
        "[-1|18446744073709551615] \"\" E1\r\n";
    kestrel::CDBCFileOperate db;
    kestrel::CNullMessageSink sink;
    ASSERT_EQ(kestrel::OpenDatabaseBytes(text, db, sink), kestrel::EOpenResult::kOpened);
    CSignalTableModel model;
    model.SetDatabase(&db);
    ASSERT_EQ(model.rowCount(), 1);
    const char* const expected[] = {"18446744073709551615", "-9223372036854775808", "-1",
                                    "18446744073709551615"};
    for (int i = 0; i < 4; ++i) {
        // Columns 8 to 11 hold factor, offset, minimum and maximum, in the order of expected.
        EXPECT_EQ(model.index(0, 8 + i).data().toString().toStdString(), expected[i]);
    }
}

}  // namespace
}  // namespace kestrel::ui::test
