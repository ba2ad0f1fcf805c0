// Every real DBC file of the corpus: it loads, or it is refused only with the
// reader's own messages; nothing crashes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "TestSupport.h"

namespace kestrel {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The texts the reader may show, with the support address and signal names
// left open.
bool IsReaderMessage(const std::string& text) {
    const std::string_view retry = "\r\n Please change it and try re-open with Kestrel+";
    return (StartsWith(text, "Read DBC File Error.Please Send to Author ") &&
            EndsWith(text, " to get support")) ||
           (StartsWith(text, "Not support dbc version Please Send to Author ") &&
            EndsWith(text, " to get support")) ||
           text == "Not Support TAGs finded4,please contact author for support" ||
           EndsWith(text, std::string(" Sig out of range") + std::string(retry)) ||
           EndsWith(text, std::string(" size is zero") + std::string(retry)) ||
           text == "Comment Setting Error" ||
           (StartsWith(text, "Please Send this dbc to author(") &&
            EndsWith(text, ") to get the support\n")) ||
           (StartsWith(text, "Please Send dbc file to Author ") &&
            EndsWith(text, " to Get support")) ||
           (StartsWith(text, "Please Send to Author ") && EndsWith(text, " to Get support1"));
}

TEST(ReaderCorpus, EveryFileLoadsOrIsRefusedWithTheReadersMessages) {
    const auto files = test::CorpusFiles("opendbc");
    if (files.empty()) GTEST_SKIP() << "no corpus at " << KESTREL_CORPUS_DIR;
    int loaded = 0;
    int undeclaredTransmitter = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        CDBCFileOperate db;
        test::CRecordingSink sink;
        const std::string bytes = test::ReadAll(path);
        const int result = db.Load(bytes, sink);
        for (const auto& message : sink.messages) {
            EXPECT_TRUE(IsReaderMessage(message.text)) << message.text;
            EXPECT_GT(message.line, 0);
        }
        if (result == 1) {
            ++loaded;
            // Every message's transmitter and every receiver are nodes of this database.
            for (const auto& node : db.m_arrNodes) {
                for (const auto& message : node->m_arrMessages) {
                    EXPECT_EQ(message->m_pTransmitter, node.get());
                    for (const auto& signal : message->m_arrSignals) {
                        EXPECT_EQ(signal->m_pMessage, message.get());
                    }
                }
            }
        } else {
            // A refusal always ends with the read-error message, which says why.
            ASSERT_FALSE(sink.messages.empty());
            EXPECT_EQ(sink.messages.back().text, test::kReadError);
            EXPECT_FALSE(db.LastLoadReason().empty());
            EXPECT_EQ(sink.reasons.back(), db.LastLoadReason());
            EXPECT_EQ(sink.messages.back().line, db.LastLoadLine());
            if (db.LastLoadReason().starts_with("transmitter ")) ++undeclaredTransmitter;
        }
    }
    std::printf("corpus: %d of %zu files loaded; %d refused for an undeclared transmitter\n",
                loaded, files.size(), undeclaredTransmitter);
    EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace kestrel
