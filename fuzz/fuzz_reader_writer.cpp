// Any bytes, read by the strict and by the tolerant reader: reading never
// crashes, hangs or leaks, and the tolerant reader opens every text. A text
// that loads is saved and read again (by the same reader): the written text
// must load and give the same database, and saving that one again must give
// the same bytes. The few databases a DBC file cannot express (see the checks
// below, each with its reason) are written and, where they still load, read
// again, but not compared; a tolerant read that kept unplaced text must reach,
// by its second save, a file that saves to the same bytes. A text that round
// trips is also saved with its layout kept, unedited and edited.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/document/DocumentCore.h"
#include "core/model/Compare.h"
#include "core/model/ModelOps.h"
#include "core/reader/SourceRanges.h"
#include "core/writer/DbcWriter.h"
#include "core/writer/KeepLayout.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail, const std::string& text) {
    std::fprintf(stderr, "round trip: %s\n%s\n--- written text ---\n%s\n", what, detail.c_str(),
                 text.c_str());
    std::abort();
}

// The reader links a signal's receivers by name among the nodes read so far,
// so when a later node list repeats a name, which of the equally named nodes
// a signal links depends on where its line stood among the node lists. The
// database keeps no such order; those files are written and read again but
// not compared.
bool HasRepeatedNodeNames(const kestrel::CDBCFileOperate& db) {
    std::unordered_set<std::string_view> names;
    for (const auto& node : db.m_arrNodes) {
        if (!names.insert(node->m_szName).second) return true;
    }
    return false;
}

// One "BA_DEF_DEF_" line sets the default of the first definition of its name
// in each of the four lists. When a name is defined in several lists, their
// defaults may differ in a way no one line can give (a default read between
// the definitions); the writer picks a line that serves all of them when one
// exists, which the unit tests check.
bool HasNamesInSeveralDefinitionLists(const kestrel::CDBCFileOperate& db) {
    std::unordered_set<std::string_view> seen;
    for (const auto* list : {&db.m_vecNetworkAttrDefs, &db.m_vecNodeAttrDefs,
                             &db.m_vecMessageAttrDefs, &db.m_vecSignalAttrDefs}) {
        std::unordered_set<std::string_view> inList;
        for (const auto& def : *list) {
            if (inList.insert(def.m_szName).second && !seen.insert(def.m_szName).second) {
                return true;
            }
        }
    }
    return false;
}

// Lines that name a message by identifier find the first message with it in
// node order among the messages read so far. A written file has every message
// before those lines, so when two messages share an identifier and the later
// one's transmitter comes first, the lines would find another message.
bool HasRepeatedIdentifiers(const kestrel::CDBCFileOperate& db) {
    std::unordered_set<uint64_t> ids;
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            if (!ids.insert(message->m_nId).second) return true;
        }
    }
    return false;
}

// DBC has no escape for a double quote inside a quoted text. The writer puts a
// text that holds one bare, as an unquoted token; that reads back the same
// unless the text also holds a blank, begins or ends with a double quote, or
// (an enumeration name) holds a comma.
bool CannotBeToken(const std::string& text, bool commaSeparated) {
    if (text.find('"') == std::string::npos) return false;
    return text.find(' ') != std::string::npos || text.front() == '"' || text.back() == '"' ||
           (commaSeparated && text.find(',') != std::string::npos);
}

// wholeLineValue: the value is read as the rest of its line, so any text can be
// written in quotes.
template <typename Record>
bool HasUnwritableText(const Record& value, bool wholeLineValue) {
    const kestrel::CAttrRecord& record = kestrel::DefinitionOf(value);
    if (CannotBeToken(record.m_szName, false)) return true;
    if (record.m_nValueType == kestrel::kAttrString &&
        (CannotBeToken(record.m_default.m_text, false) ||
         (!wholeLineValue && CannotBeToken(value.m_value.m_text, false)))) {
        return true;
    }
    for (int i = 0; i < record.EnumCount(); ++i) {
        if (CannotBeToken(*record.EnumName(i), true)) return true;
    }
    return false;
}

bool HasUnwritableTexts(const kestrel::CDBCFileOperate& db) {
    for (const auto* list : {&db.m_vecNetworkAttrDefs, &db.m_vecNodeAttrDefs,
                             &db.m_vecMessageAttrDefs, &db.m_vecSignalAttrDefs}) {
        for (const auto& record : *list) {
            if (HasUnwritableText(record, false)) return true;
        }
    }
    for (const auto& record : db.m_vecNetworkAttrValues) {
        if (HasUnwritableText(record, false)) return true;
    }
    for (const auto& node : db.m_arrNodes) {
        for (const auto& record : node->m_vecAttrValues) {
            if (HasUnwritableText(record, true)) return true;
        }
        for (const auto& message : node->m_arrMessages) {
            for (const auto& record : message->m_vecAttrValues) {
                if (HasUnwritableText(record, true)) return true;
            }
            for (const auto& signal : message->m_arrSignals) {
                for (const auto& record : signal->AttrValues()) {
                    if (HasUnwritableText(record, true)) return true;
                }
            }
        }
    }
    return false;
}

// Statements the tolerant reader kept as text because it could not place them.
bool HasUnplacedText(const kestrel::CDBCFileOperate& db) {
    for (const auto& kept : db.m_vecKeptStatements) {
        if (kept.m_bUnplaced) return true;
    }
    return false;
}

// The save of a layout told which messages changed is the whole-text save.
void CheckMarkedSave(kestrel::CKeptLayout& marked, const kestrel::CDBCFileOperate& db,
                     const std::string& whole) {
    const std::string text = marked.BuildText(db);
    if (marked.MarksMissed()) Fail("a change told to the layout was not seen", "", text);
    if (text != whole) Fail("the save of the changed messages is not the whole save", "", text);
}

// A save that keeps the layout of bytes: unedited it gives the bytes back;
// after an edit (a signal's factor, a message's comment) it reads as the
// normal save of the edited database.
void KeptLayoutRoundTrip(std::string_view bytes, kestrel::CDBCFileOperate& db,
                         const kestrel::CReadOptions& options) {
    using namespace kestrel;
    CKeptLayout layout;
    layout.SetOriginal(std::string(bytes), options.m_bTolerant);
    if (layout.BuildText(db) != bytes) Fail("the unedited layout-kept save differs", "", "");
    // Told which messages each edit changes, a layout writes only those
    // again: its saves must be the whole-text saves.
    CKeptLayout marked;
    marked.TrackChanges(true);
    marked.VerifyMarks(true);
    marked.SetOriginal(std::string(bytes), options.m_bTolerant, db);
    for (const auto& node : db.m_arrNodes) {
        if (node->m_arrMessages.empty()) continue;
        CMSGData& message = *node->m_arrMessages.front();
        marked.Changed(message);
        message.m_szComment = "edited";
        if (!message.m_arrSignals.empty()) {
            CSIGData& signal = *message.m_arrSignals.front();
            signal.m_factor = signal.m_nNumberKind == ENumberKind::Integer
                                  ? CSigNumber::FromInt(signal.m_factor.AsInt() / 2 + 3)
                                  : CSigNumber::FromDouble(signal.m_factor.AsDouble() / 2 + 3);
        }
        break;
    }
    // False when the normal save of db does not load (an edit no file can
    // hold: nothing to compare with).
    auto readsAsNormal = [&](const std::string& kept) {
        std::string normal;
        BuildDbcText(db, normal);
        CNullMessageSink sink;
        CDBCFileOperate fromKept;
        CDBCFileOperate fromNormal;
        if (OpenDatabaseBytes(normal, fromNormal, sink, nullptr, options) != EOpenResult::kOpened) {
            return false;
        }
        if (OpenDatabaseBytes(kept, fromKept, sink, nullptr, options) != EOpenResult::kOpened) {
            Fail("the layout-kept save does not load",
                 "line " + std::to_string(fromKept.LastLoadLine()), kept);
        }
        std::string difference;
        if (!CompareDatabases(fromNormal, fromKept, &difference)) {
            Fail("the layout-kept save reads otherwise than the normal save", difference, kept);
        }
        return true;
    };
    const std::string kept = layout.BuildText(db);
    CheckMarkedSave(marked, db, kept);
    if (!readsAsNormal(kept) || layout.WroteAnew()) return;
    // A save after that save: the last signal's factor.
    CMSGData* last = nullptr;
    for (const auto& node : db.m_arrNodes) {
        for (const auto& m : node->m_arrMessages) {
            if (!m->m_arrSignals.empty()) last = m.get();
        }
    }
    if (last == nullptr) return;
    layout.Saved(kept);
    marked.Saved(kept);
    marked.Changed(*last);
    last->m_arrSignals.back()->m_factor = CSigNumber::FromInt(7);
    last->m_arrSignals.back()->m_nNumberKind = ENumberKind::Integer;
    const std::string second = layout.BuildText(db);
    CheckMarkedSave(marked, db, second);
    if (layout.WroteAnew()) return;
    // And a node renamed: the node list and every message naming the node,
    // told as the edit step tells them.
    layout.Saved(second);
    marked.Saved(second);
    for (const auto& node : db.m_arrNodes) {
        if (IsPseudoNodeName(node->m_szName)) continue;
        const CModelChange change = RenameNode(db, *node, node->m_szName + "_R");
        for (const CMSGData* message : MessagesChangedBy(change)) marked.Changed(*message);
        const std::string third = layout.BuildText(db);
        CheckMarkedSave(marked, db, third);
        (void)readsAsNormal(third);
        break;
    }
}

// Every record read keeps where its statement starts, and cutting the file
// there again gives the statement: a kept statement's text, an element's or
// attribute value's keyword.
void CheckSourceMarks(std::string_view bytes, const kestrel::CDBCFileOperate& db) {
    using namespace kestrel;
    const CSourceRanges ranges(db.m_sources, bytes);
    auto text = [&](CSourceMark mark) {
        const CSourceRange range = ranges.Of(mark);
        if (range.Empty()) Fail("a record's mark gives no range", "", std::string(bytes));
        return bytes.substr(range.m_nOffset, range.m_nLength);
    };
    auto startsWith = [&](CSourceMark mark, std::string_view keyword) {
        if (mark.Empty()) return;
        std::string_view statement = text(mark);
        // A keyword may be indented; a kept text starts as written.
        if (keyword.substr(0, 1) != " " && keyword.substr(0, 1) != "\t") {
            statement.remove_prefix(std::min(statement.find_first_not_of(" \t"), statement.size()));
        }
        if (statement.substr(0, keyword.size()) != keyword) {
            Fail("a record's range is not its statement", std::string(keyword), std::string(bytes));
        }
    };
    for (const CKeptStatement& kept : db.m_vecKeptStatements)
        startsWith(kept.m_source, kept.m_szText);
    auto values = [&](const std::vector<kestrel::CAttrValue>& records) {
        for (const kestrel::CAttrValue& record : records) startsWith(record.m_source, "BA_");
    };
    values(db.m_vecNetworkAttrValues);
    for (const auto& node : db.m_arrNodes) {
        startsWith(node->m_source, "BU_");
        values(node->m_vecAttrValues);
        for (const auto& message : node->m_arrMessages) {
            startsWith(message->m_source, "BO_");
            values(message->m_vecAttrValues);
            for (const auto& signal : message->m_arrSignals) {
                startsWith(signal->m_source, "SG_");
                values(signal->AttrValues());
            }
        }
    }
}

// The round trip with one of the two readers. The tolerant one must open
// every text.
void RoundTrip(std::string_view bytes, bool tolerant) {
    using namespace kestrel;
    CNullMessageSink sink;
    CReadOptions options;
    options.m_bTolerant = tolerant;
    CDBCFileOperate first;
    if (OpenDatabaseBytes(bytes, first, sink, nullptr, options) != EOpenResult::kOpened) {
        if (tolerant) Fail("the tolerant reader refused a text", "", std::string(bytes));
        return;
    }
    CheckSourceMarks(bytes, first);

    if (HasUnwritableTexts(first) || HasRepeatedIdentifiers(first)) return;

    std::string text;
    BuildDbcText(first, text);
    CDBCFileOperate second;
    if (OpenDatabaseBytes(text, second, sink, nullptr, options) != EOpenResult::kOpened) {
        Fail("the written text does not load", "line " + std::to_string(second.LastLoadLine()),
             text);
    }
    if (HasRepeatedNodeNames(first) || HasNamesInSeveralDefinitionLists(first)) return;
    if (tolerant && HasUnplacedText(first)) {
        // Text the reader could not place is kept as written and put at the end
        // of the section of the statement before it; once saved, that statement
        // may be another one (a section that wrote only empty lines), so the
        // text may move once more: from the second save on, saving is stable.
        CDBCFileOperate* previous = &second;
        CDBCFileOperate later[2];
        std::string saved[2];
        for (int round = 0; round < 2; ++round) {
            // Text read back differently can make a text no file can hold.
            if (HasUnwritableTexts(*previous)) return;
            BuildDbcText(*previous, saved[round]);
            if (OpenDatabaseBytes(saved[round], later[round], sink, nullptr, options) !=
                EOpenResult::kOpened) {
                Fail("the text saved again does not load", "", saved[round]);
            }
            previous = &later[round];
        }
        std::string last;
        BuildDbcText(later[1], last);
        if (last != saved[1]) Fail("saving a saved file gives other bytes", "", saved[1]);
        return;
    }
    std::string difference;
    if (!CompareDatabases(first, second, &difference)) {
        Fail("the database read back differs", difference, text);
    }
    std::string again;
    BuildDbcText(second, again);
    if (again != text) Fail("saving again gives other bytes", "", text);
    KeptLayoutRoundTrip(bytes, first, options);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RoundTrip(bytes, false);
    RoundTrip(bytes, true);
    return 0;
}
