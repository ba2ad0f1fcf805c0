// Copy and paste of nodes, messages and signals as DBC text.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TestSupport.h"
#include "core/document/DocumentCore.h"
#include "core/document/ElementClip.h"
#include "core/model/Editing.h"
#include "core/model/SignalPlace.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {
namespace {

// The fixture for the tests below. Message 100 has Speed in bits 0 to 15 and Flag at bit 16.
// Message 200 is 2 bytes long, with Low in bits 0 to 3. Message 300 has no signals, so all its
// bits are free. The comment, attribute value and value descriptions each belong to a single
// signal of message 100, so a copy of Speed carries CM_ and BA_ but not Flag's VAL_.
const std::string kSmall = test::Lines({
    R"(VERSION "")",
    "",
    "BU_: ECU1 ECU2",
    "",
    "BO_ 100 Speed: 8 ECU1",
    R"( SG_ Speed : 0|16@1+ (0.1,0) [0|100] "km/h" ECU2)",
    R"( SG_ Flag : 16|1@1+ (1,0) [0|1] "" ECU2)",
    "",
    "BO_ 200 Other: 2 ECU2",
    R"( SG_ Low : 0|4@1+ (1,0) [0|15] "" ECU1)",
    "",
    "BO_ 300 Empty: 8 ECU2",
    "",
    R"(CM_ SG_ 100 Speed "Vehicle speed";)",
    R"(BA_DEF_ SG_  "Prio" INT 0 10;)",
    R"(BA_DEF_DEF_  "Prio" 0;)",
    R"(BA_ "Prio" SG_ 100 Speed 3;)",
    R"(VAL_ 100 Flag 0 "Off" 1 "On" ;)",
});

// A failed read records a non-fatal failure and still returns the database, so a test goes on with
// whatever was read.
std::unique_ptr<CDBCFileOperate> Open(std::string_view text, bool tolerant = false) {
    auto db = std::make_unique<CDBCFileOperate>();
    CNullMessageSink sink;
    CReadOptions options;
    options.m_bTolerant = tolerant;
    EXPECT_EQ(OpenDatabaseBytes(text, *db, sink, nullptr, options), EOpenResult::kOpened);
    return db;
}

// The writer's whole text, used as the byte-exact state of a database before and after an edit.
std::string Written(const CDBCFileOperate& db) {
    std::string text;
    BuildDbcText(db, text);
    return text;
}

// Lines of a text that hold something, as a multiset.
std::multiset<std::string> Statements(std::string_view text) {
    std::multiset<std::string> lines;
    size_t pos = 0;
    // The text is split at LF, and a last line with no LF runs to the end of the text. For
    // example, "A\r\n\n B" gives {"A", " B"}.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        // The CR is dropped so that CRLF and LF texts give the same lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank and whitespace-only lines are skipped. Leading blanks of other lines stay, so "
        // SG_" lines keep their indent.
        if (line.find_first_not_of(" \t") != std::string::npos) lines.insert(line);
        pos = end + 1;
    }
    return lines;
}

CDBCElementBase* Find(CDBCFileOperate& db, uint64_t id, std::string_view signal = {}) {
    CMSGData* message = db.FindMessageById(id);
    // An unknown identifier gives null. An empty signal name asks for the message itself.
    if (message == nullptr || signal.empty()) return message;
    return message->FindSignal(signal);
}

// Applies paste, checks that the database is numbered and indexed again as
// an edit leaves it, and that Revert gives the bytes of before.
void ApplyAndCheckRevert(CDBCFileOperate& db, CPreparedPaste& paste) {
    const std::string before = Written(db);
    // Rebuilding the indexes after Apply and after Revert leaves the database as an edit would.
    // The text must differ after Apply, so a paste that changes nothing fails here.
    paste.Apply();
    db.RebuildIndexes();
    const std::string after = Written(db);
    EXPECT_NE(after, before);
    // Revert must give back exactly the bytes from before Apply.
    paste.Revert();
    db.RebuildIndexes();
    EXPECT_EQ(Written(db), before);
    // Apply again after Revert must give the same text as the first Apply. This also leaves the
    // paste applied for the caller's checks.
    paste.Apply();
    db.RebuildIndexes();
    EXPECT_EQ(Written(db), after);
}

TEST(ElementClip, CopiedTextHoldsTheElementWithEverythingThatBelongsToIt) {
    auto db = Open(kSmall);
    // Copying one signal yields the node list, its message line and that signal alone. Flag, the
    // other messages and Flag's VAL_ stay out, and numbers are in the writer's form (0.1 becomes
    // 0.100000).
    const CElementClip clip = CopyElement(*db, *Find(*db, 100, "Speed"));
    EXPECT_EQ(clip.m_root.m_nKind, kKindSignal);
    EXPECT_EQ(clip.m_root.m_nMessageId, 100u);
    const std::multiset<std::string> expected = {
        "BS_:",
        "BU_: ECU1 ECU2 ",
        "BO_ 100 Speed: 8 ECU1",
        R"( SG_ Speed : 0|16@1+ (0.100000,0.000000) [0.000000|100.000000] "km/h" ECU2)",
        R"(CM_ SG_ 100 Speed "Vehicle speed";)",
        R"(BA_DEF_ SG_ "Prio" INT 0 10 ;)",
        R"(BA_DEF_DEF_ "Prio" 0 ;)",
        R"(BA_ "Prio" SG_ 100 Speed 3;)",
    };
    // A multiset is compared because only the statements matter, not their order.
    EXPECT_EQ(Statements(clip.m_szText), expected) << clip.m_szText;
    // The private form carries the root beside the same text.
    CElementClip decoded;
    // The encoded form must decode to the same root and text.
    ASSERT_TRUE(DecodeClip(EncodeClip(clip), decoded));
    EXPECT_EQ(decoded.m_root.m_szName, "Speed");
    EXPECT_EQ(decoded.m_root.m_nMessageId, 100u);
    EXPECT_EQ(decoded.m_szText, clip.m_szText);
    // Plain DBC text must not pass for the encoded form.
    EXPECT_FALSE(DecodeClip(clip.m_szText, decoded));
}

TEST(ElementClip, PasteGivesTakenNamesAndIdentifiersTheNextFreeOnes) {
    struct Case {
        const char* what;
        uint64_t copyId;
        const char* copySignal;
        uint64_t atId;  // 0: the node ECU2; with atSignal a signal
        const char* atSignal;
        const char* pastedName;
        uint64_t pastedId;  // for a message
        size_t renamed;
    };
    // Copying message 100 under ECU2 finds both the name Speed and identifier 100 taken, giving
    // Speed_2 and 101: two renames. Message 300 goes to the node of message 200, ECU2, as Empty_2
    // with 301. Signals into message 300, which has none, keep their names: no renames.
    const Case cases[] = {
        {"message under another node", 100, "", 0, "", "Speed_2", 101, 2},
        {"message on a signal of that node", 300, "", 200, "Low", "Empty_2", 301, 2},
        {"signal into a message with free bits", 100, "Speed", 300, "", "Speed", 0, 0},
        {"signal onto a signal of such a message", 200, "Low", 300, "", "Low", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = Open(kSmall);
        const CElementClip clip = CopyElement(*db, *Find(*db, c.copyId, c.copySignal));
        // atId 0 stands for the node ECU2; otherwise a message or one of its signals is the
        // target.
        CDBCElementBase* at = c.atId == 0 ? db->FindNode("ECU2") : Find(*db, c.atId, c.atSignal);
        auto paste = PreparePaste(*db, at, clip.m_szText, &clip.m_root);
        ASSERT_EQ(paste->Refusal(), "");
        ASSERT_EQ(paste->Elements().size(), 1u);
        EXPECT_EQ(paste->Renamed().size(), c.renamed);
        EXPECT_EQ(paste->MissingDefinitionCount(), 0u);
        ApplyAndCheckRevert(*db, *paste);
        CDBCElementBase* pasted = paste->Elements().front();
        // A pasted message must be sent by ECU2, the node it went under. A pasted signal must sit
        // in message 300.
        if (pasted->GetKind() == kKindMessage) {
            auto* message = static_cast<CMSGData*>(pasted);
            EXPECT_EQ(message->m_szName, c.pastedName);
            EXPECT_EQ(message->m_nId, c.pastedId);
            EXPECT_EQ(message->m_pTransmitter, db->FindNode("ECU2"));
        } else {
            EXPECT_EQ(static_cast<CSIGData*>(pasted)->m_szName, c.pastedName);
            EXPECT_EQ(static_cast<CSIGData*>(pasted)->m_pMessage, db->FindMessageById(300));
        }
    }
}

TEST(ElementClip, PastedSignalKeepsItsBitsOrIsRefused) {
    struct Case {
        const char* what;
        uint64_t copyId;
        const char* copySignal;
        uint64_t atId;
        const char* refusal;
    };
    // Speed into its own message is renamed Speed_2 but keeps bits 0 to 15, which Speed holds.
    // Flag starts at bit 16, that is byte 2, past the two bytes 0 and 1 of message 200. A signal
    // cannot go under a node at all.
    const Case cases[] = {
        {"its own bits in its own message", 100, "Speed", 100,
         "The signal cannot be pasted into the message Speed: The signal Speed_2 would overlap "
         "the signal Speed of the message Speed."},
        {"past the size of a 2-byte message", 100, "Flag", 200,
         "The signal cannot be pasted into the message Other: The signal Flag would reach byte 2 "
         "of the message Other, which is 2 bytes long. Make the message longer first."},
        {"a signal under a node", 100, "Flag", 0,
         "Select a message (or one of its signals) to paste a signal into."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = Open(kSmall);
        const std::string before = Written(*db);
        const CElementClip clip = CopyElement(*db, *Find(*db, c.copyId, c.copySignal));
        CDBCElementBase* at = c.atId == 0 ? db->FindNode("ECU1") : Find(*db, c.atId);
        auto paste = PreparePaste(*db, at, clip.m_szText, &clip.m_root);
        EXPECT_EQ(paste->Refusal(), c.refusal);
        // A refused paste holds no elements, and applying it must leave the database's bytes as
        // they were.
        EXPECT_TRUE(paste->Elements().empty());
        paste->Apply();
        EXPECT_EQ(Written(*db), before);
    }
}

TEST(ElementClip, MultiplexedSignalsOfOtherSwitchValuesMayShareBits) {
    auto db = Open(test::Lines({
        R"(VERSION "")",
        "BU_: A",
        "BO_ 1 M: 8 A",
        R"( SG_ Mux M : 0|8@1+ (1,0) [0|0] "" A)",
        R"( SG_ One m1 : 8|8@1+ (1,0) [0|0] "" A)",
    }));
    CMSGData* message = db->FindMessageById(1);
    // Mux holds bits 0 to 7 and One (switch value 1) holds bits 8 to 15. Bits 8 to 15 for switch
    // value 2 meet nothing, while for value 1 they meet One.
    EXPECT_EQ(
        FindOverlappingSignal(*message, nullptr, {8, 8, EByteOrder::Intel, kMuxMultiplexed, 2}),
        nullptr);
    EXPECT_EQ(
        FindOverlappingSignal(*message, nullptr, {8, 8, EByteOrder::Intel, kMuxMultiplexed, 1}),
        message->FindSignal("One"));
    // A plain signal at bits 4 to 11 covers bits 4 to 7 of Mux, and Mux is what is returned.
    EXPECT_EQ(FindOverlappingSignal(*message, nullptr, {4, 8, EByteOrder::Intel, kMuxPlain, 0}),
              message->FindSignal("Mux"));
    // A signal moving over its own bits meets nothing.
    EXPECT_EQ(FindOverlappingSignal(*message, message->FindSignal("One"),
                                    {9, 7, EByteOrder::Intel, kMuxMultiplexed, 1}),
              nullptr);
}

TEST(ElementClip, ReceiversAndDefinitionsTheTargetLacks) {
    auto source = Open(kSmall);
    // The target has neither the node ECU2 nor the definition Prio, and its only message has
    // identifier 5.
    auto target = Open(test::Lines({R"(VERSION "")", "BU_: ECU1", "BO_ 5 Target: 8 ECU1"}));
    const CElementClip clip = CopyElement(*source, *Find(*source, 100, "Speed"));
    // One clip serves both rounds. The Revert at the end of each round puts the target back for
    // the next.
    for (const bool copyDefinitions : {true, false}) {
        SCOPED_TRACE(copyDefinitions);
        auto paste = PreparePaste(*target, Find(*target, 5), clip.m_szText, &clip.m_root);
        ASSERT_EQ(paste->Refusal(), "");
        EXPECT_EQ(paste->MissingDefinitionNames(), std::vector<std::string>{"Prio"});
        // A dropped receiver is reported as "message: node". In the written text it becomes
        // Vector__XXX.
        EXPECT_EQ(paste->DroppedNodes(), std::vector<std::string>{"Speed: ECU2"});
        paste->SetCopyDefinitions(copyDefinitions);
        ApplyAndCheckRevert(*target, *paste);
        const std::string text = Written(*target);
        EXPECT_NE(
            text.find(
                R"(SG_ Speed : 0|16@1+ (0.100000,0.000000) [0.000000|100.000000] "km/h" Vector__XXX)"),
            std::string::npos)
            << text;
        // The attribute value and its definition come along only when definitions are copied. The
        // comment always comes, rewritten to identifier 5.
        EXPECT_EQ(text.find(R"(BA_ "Prio" SG_ 5 Speed 3;)") != std::string::npos, copyDefinitions);
        EXPECT_EQ(text.find(R"(BA_DEF_ SG_ "Prio" INT 0 10 ;)") != std::string::npos,
                  copyDefinitions);
        EXPECT_NE(text.find(R"(CM_ SG_ 5 Speed "Vehicle speed";)"), std::string::npos);
        paste->Revert();
    }
}

TEST(ElementClip, PlainDbcTextIsReadByWhatTheTargetTakes) {
    struct Case {
        const char* what;
        const char* text;
        uint64_t atId;  // 0: the bus; 1: the node ECU2
        int kind;
        std::vector<std::string> names;
        const char* refusal;
    };
    // Without a root, the target decides what is read: a message takes SG_ lines, a node takes a
    // BO_ block, the bus takes a node list. The unknown receiver ECU9 does not refuse the paste.
    // The taken node ECU1 becomes ECU1_2, while NEW stays. Text without the wanted statement, or
    // with nothing but blanks, gets its own refusal.
    const Case cases[] = {
        {"SG_ lines into a message, LF line ends",
         " SG_ A : 0|8@1+ (1,0) [0|255] \"\" ECU1\n SG_ B : 8|8@1+ (1,0) [0|255] \"\" ECU9\n",
         300,
         kKindSignal,
         {"A", "B"},
         ""},
        {"a BO_ block under a node",
         "BO_ 300 Copied: 4 XYZ\r\n SG_ C : 0|8@1+ (1,0) [0|255] \"\" ECU1\r\n",
         1,
         kKindMessage,
         {"Copied"},
         ""},
        {"a node list on the bus",
         "BU_: ECU1 NEW\r\nBO_ 7 N: 8 NEW\r\n",
         0,
         kKindNode,
         {"ECU1_2", "NEW"},
         ""},
        {"SG_ lines under a node",
         " SG_ A : 0|8@1+ (1,0) [0|255] \"\" ECU1\r\n",
         1,
         kKindMessage,
         {},
         "The text holds no message (BO_) to paste under a node."},
        {"a BO_ block on the bus",
         "BO_ 9 X: 8 ECU1\r\n",
         0,
         kKindNode,
         {},
         "The text holds no node (BU_) to paste on the bus."},
        {"words",
         "hello",
         300,
         kKindSignal,
         {},
         "The text holds no signal (SG_) to paste into a message."},
        {"nothing", " \r\n", 300, kKindSignal, {}, "The Clipboard holds no DBC text to paste."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto db = Open(kSmall);
        // The bus is reached through its member, cast to the common base so the three branches
        // share one type.
        CDBCElementBase* at = c.atId == 0   ? static_cast<CDBCElementBase*>(&db->m_bus)
                              : c.atId == 1 ? db->FindNode("ECU2")
                                            : Find(*db, c.atId);
        auto paste = PreparePaste(*db, at, c.text);
        EXPECT_EQ(paste->Refusal(), c.refusal);
        // A refused case ends after its message is checked.
        if (*c.refusal != 0) continue;
        EXPECT_EQ(paste->Kind(), c.kind);
        std::vector<std::string> names;
        for (CDBCElementBase* element : paste->Elements()) {
            switch (element->GetKind()) {
                case kKindNode:
                    names.push_back(static_cast<CNODEData*>(element)->m_szName);
                    break;
                case kKindMessage:
                    names.push_back(static_cast<CMSGData*>(element)->m_szName);
                    break;
                default:
                    names.push_back(static_cast<CSIGData*>(element)->m_szName);
                    break;
            }
        }
        EXPECT_EQ(names, c.names);
        ApplyAndCheckRevert(*db, *paste);
    }
}

TEST(ElementClip, NodePastedOnItsOwnBusBringsItsMessagesUnderFreeIdentifiers) {
    auto db = Open(kSmall);
    // ECU1 is copied onto the bus it already belongs to, so its name and its message's name and
    // identifier are taken.
    const CElementClip clip = CopyElement(*db, *db->FindNode("ECU1"));
    auto paste = PreparePaste(*db, &db->m_bus, clip.m_szText, &clip.m_root);
    ASSERT_EQ(paste->Refusal(), "");
    ApplyAndCheckRevert(*db, *paste);
    auto* node = static_cast<CNODEData*>(paste->Elements().front());
    EXPECT_EQ(node->m_szName, "ECU1_2");
    // In front of the pseudo-node, which stays last.
    EXPECT_EQ(db->m_arrNodes[2].get(), node);
    EXPECT_TRUE(IsPseudoNodeName(db->m_arrNodes.back()->m_szName));
    ASSERT_EQ(node->m_arrMessages.size(), 1u);
    EXPECT_EQ(node->m_arrMessages[0]->m_szName, "Speed_2");
    EXPECT_EQ(node->m_arrMessages[0]->m_nId, 101u);
    // The copied signal's receiver ECU2 exists in the database, so it stays ECU2.
    EXPECT_EQ(node->m_arrMessages[0]->m_arrSignals[0]->m_arrReceivers.front(),
              db->FindNode("ECU2"));
}

TEST(ElementClip, NodesPastedIntoAnEmptyDatabaseBringThePseudoNode) {
    auto source = Open(kSmall);
    CDBCFileOperate empty;
    const CElementClip clip = CopyElement(*source, *source->FindNode("ECU2"));
    // A null target on an empty database still accepts the node list.
    auto paste = PreparePaste(empty, nullptr, clip.m_szText, &clip.m_root);
    ASSERT_EQ(paste->Refusal(), "");
    paste->Apply();
    empty.RebuildIndexes();
    ASSERT_EQ(empty.m_arrNodes.size(), 2u);
    EXPECT_EQ(empty.m_arrNodes[0]->m_szName, "ECU2");
    // The paste adds a pseudo-node of its own and reports it, and the database is marked as having
    // nodes.
    EXPECT_EQ(paste->AddedPseudoNode(), empty.m_arrNodes[1].get());
    EXPECT_EQ(empty.m_bHasNodes, 1);
    // Its messages' receiver ECU1 is not there: they are received by the pseudo-node.
    EXPECT_EQ(empty.FindMessageById(200)->m_arrSignals[0]->m_arrReceivers,
              std::vector<CNODEData*>{empty.m_arrNodes[1].get()});
    // Revert takes away both the pasted node and the pseudo-node, and clears the mark.
    paste->Revert();
    EXPECT_TRUE(empty.m_arrNodes.empty());
    EXPECT_EQ(empty.m_bHasNodes, 0);
}

// Extra transmitters, signal groups and multiplexor values come along: with
// a message, under its new identifier; with a signal, into its new message.
TEST(ElementClip, KeptRecordsComeAlong) {
    // The source has three kinds of kept records. Message 1 is sent by A, B and C; groups G exist
    // for message 1 (Mux, Leaf) and message 2 (Mux); and Leaf has the value ranges 1-3 and 5-5 of
    // Mux.
    const std::string records = test::Lines({
        R"(VERSION "")",
        "BU_: A B C",
        "BO_ 1 M: 8 A",
        R"( SG_ Mux M : 0|4@1+ (1,0) [0|15] "" B)",
        R"( SG_ Leaf m1 : 8|8@1+ (1,0) [0|255] "" B)",
        "BO_ 2 N: 8 B",
        R"( SG_ Mux M : 0|4@1+ (1,0) [0|15] "" A)",
        "BO_TX_BU_ 1 : A,B,C;",
        "SIG_GROUP_ 1 G 1 : Mux Leaf;",
        "SIG_GROUP_ 2 G 1 : Mux;",
        "SG_MUL_VAL_ 1 Leaf Mux 1-3, 5-5;",
    });
    auto db = Open(records, true);
    auto target = Open(test::Lines({R"(VERSION "")", "BU_: A B", "BO_ 1 T: 8 A"}));

    // The message under B of the other database: identifier 2, C dropped.
    const CElementClip message = CopyElement(*db, *db->FindMessageById(1));
    // The target already has message 1, so the pasted message takes identifier 2. C is not in the
    // target and is dropped.
    auto paste = PreparePaste(*target, target->FindNode("B"), message.m_szText, &message.m_root);
    ASSERT_EQ(paste->Refusal(), "");
    EXPECT_EQ(paste->DroppedNodes(), std::vector<std::string>{"M: C"});
    ApplyAndCheckRevert(*target, *paste);
    const auto* pasted = static_cast<CMSGData*>(paste->Elements().front());
    EXPECT_EQ(pasted->m_nId, 2u);
    // B sends it in A's place; C is not there.
    EXPECT_EQ(pasted->m_vecTransmitters, std::vector<std::string>{"B"});
    ASSERT_EQ(target->m_vecSignalGroups.size(), 1u);
    EXPECT_EQ(target->m_vecSignalGroups[0].m_nMessageId, 2u);
    // The group follows the message to identifier 2. Only the group of message 1 comes along, with
    // its signal order.
    EXPECT_EQ(target->m_vecSignalGroups[0].m_vecSignals, (std::vector<std::string>{"Mux", "Leaf"}));
    ASSERT_EQ(pasted->FindSignal("Leaf")->MuxValues().size(), 1u);

    // The multiplexed signal into message 2, which has a multiplexor Mux and a
    // group G: it joins the group and keeps its value ranges.
    const CElementClip signal = CopyElement(*db, *Find(*db, 1, "Leaf"));
    // Leaf goes into message 2 of the same database, which already has Mux and group G.
    auto into = PreparePaste(*db, db->FindMessageById(2), signal.m_szText, &signal.m_root);
    ASSERT_EQ(into->Refusal(), "");
    ApplyAndCheckRevert(*db, *into);
    // The group of message 2, the second one, now also lists Leaf.
    EXPECT_EQ(db->m_vecSignalGroups[1].m_vecSignals, (std::vector<std::string>{"Mux", "Leaf"}));
    const auto* leaf = static_cast<CSIGData*>(into->Elements().front());
    ASSERT_EQ(leaf->MuxValues().size(), 1u);
    EXPECT_EQ(leaf->MuxValues()[0].m_szMultiplexor, "Mux");
    // Into a message without that multiplexor, its value ranges go.
    auto alone = PreparePaste(*target, target->FindMessageById(1), signal.m_szText, &signal.m_root);
    ASSERT_EQ(alone->Refusal(), "");
    alone->Apply();
    EXPECT_TRUE(static_cast<CSIGData*>(alone->Elements().front())->MuxValues().empty());
    alone->Revert();
}

TEST(ElementClip, NextFreeNameCountsOnFromANumberedName) {
    const std::set<std::string> taken = {"Speed", "Speed_2", "Speed_3", "X_9"};
    auto isTaken = [&](const std::string& name) { return taken.contains(name); };
    // A free name is returned as it is. Speed counts on from 2: Speed_2 and Speed_3 are taken,
    // giving Speed_4.
    EXPECT_EQ(NextFreeName("Free", isTaken), "Free");
    EXPECT_EQ(NextFreeName("Speed", isTaken), "Speed_4");
    // A numbered name counts on from its own number rather than gaining a second suffix: Speed_2
    // gives Speed_4, and X_9 gives X_10.
    EXPECT_EQ(NextFreeName("Speed_2", isTaken), "Speed_4");
    EXPECT_EQ(NextFreeName("X_9", isTaken), "X_10");
}

// A message with attributes and value descriptions, copied from a real file
// into another and saved: the saved file holds the target's statements and
// the message's, and the message read back copies to the same statements.
TEST(ElementClip, CorpusMessageCopiedIntoAnotherFileKeepsEveryStatement) {
    const auto dir = std::filesystem::path(KESTREL_CORPUS_DIR) / "opendbc";
    // The test is skipped when the corpus is absent. The source is read tolerantly, the target
    // strictly.
    if (!std::filesystem::exists(dir / "dbc_FORD_CADS.dbc")) GTEST_SKIP() << "no corpus";
    auto source = Open(test::ReadAll(dir / "dbc_FORD_CADS.dbc"), true);
    const std::string targetBytes = test::ReadAll(dir / "dbc_ford_fusion_2018_adas.dbc");
    auto target = Open(targetBytes);
    const std::string targetBefore = Written(*target);

    const CElementClip clip = CopyElement(*source, *source->FindMessageById(34));
    // The message is pasted under the target's first node, so that node becomes its transmitter.
    CNODEData* node = target->m_arrNodes.front().get();
    auto paste = PreparePaste(*target, node, clip.m_szText, &clip.m_root);
    ASSERT_EQ(paste->Refusal(), "");
    // Four of the message's attribute definitions are missing from the target.
    EXPECT_EQ(paste->MissingDefinitionCount(), 4u);
    ApplyAndCheckRevert(*target, *paste);
    const std::string saved = Written(*target);

    // Every statement of the target is still there.
    const std::multiset<std::string> before = Statements(targetBefore);
    std::multiset<std::string> after = Statements(saved);
    // Each statement of the target is removed from the saved set once, so what remains is exactly
    // what the paste added.
    for (const std::string& line : before) {
        auto it = after.find(line);
        ASSERT_NE(it, after.end()) << line;
        after.erase(it);
    }
    // What was added are the message's statements, sent by the target's node.
    std::multiset<std::string> expected = Statements(clip.m_szText);
    // The clip's node list and BS_ line are written into the clip only, not added to the target.
    std::erase_if(expected, [](const std::string& line) {  // its node list
        return line.starts_with("BU_:") || line.starts_with("BS_:");
    });
    auto bo = std::find_if(expected.begin(), expected.end(),
                           [](const std::string& line) { return line.starts_with("BO_ "); });
    ASSERT_NE(bo, expected.end());
    std::string line = *bo;
    expected.erase(bo);
    // The text is kept up to the last blank of the BO_ line, and the transmitter is swapped for
    // the target's node.
    expected.insert(line.substr(0, line.rfind(' ') + 1) + node->m_szName);
    // The target lacks the receiving node: each signal is received by the pseudo-node.
    EXPECT_EQ(paste->DroppedNodes().size(), 5u);
    std::multiset<std::string> dropped;
    // Each SG_ line's receiver External_Tool, absent from the target, is written as Vector__XXX.
    for (const std::string& statement : expected) {
        const size_t at =
            statement.starts_with(" SG_ ") ? statement.rfind(" External_Tool") : std::string::npos;
        dropped.insert(at == std::string::npos ? statement
                                               : statement.substr(0, at) + " Vector__XXX");
    }
    expected = dropped;
    EXPECT_EQ(after, expected);

    // Read back, the message copies to the text it was copied as.
    auto reread = Open(saved);
    CElementClip again = CopyElement(*reread, *reread->FindMessageById(34));
    std::multiset<std::string> againLines = Statements(again.m_szText);
    std::erase_if(againLines, [](const std::string& line) {
        return line.starts_with("BU_:") || line.starts_with("BS_:");
    });
    EXPECT_EQ(againLines, expected);
}

}  // namespace
}  // namespace kestrel
