// The node, message and signal edit dialogs: what an unchanged OK gives back,
// what typed values read as, what each box refuses, the receiver rows, long
// names and Cancel.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "core/model/Database.h"
#include "core/model/EditRules.h"
#include "core/model/MessageSink.h"
#include "ui/panes/tree/EditDialogs.h"
#include "ui/platform/TypedInput.h"

namespace kestrel::ui::test {
namespace {

// Engine, Brakes and Gateway; an extended frame, a message with identifier 0,
// whole-number, float and double signals, quoted units, receivers, comments.
constexpr const char* kFixture = R"(VERSION ""

NS_ :

BS_:

BU_: Engine Brakes Gateway

BO_ 2566844672 J1939: 8 Engine
 SG_ Tiny : 0|16@1+ (1e-7,0) [0|0.0065535] "" Brakes
 SG_ Wide : 16|48@1+ (1,0) [0|18446744073709551615] "" Gateway

BO_ 0 Zero: 8 Brakes
 SG_ Temp : 7|8@0- (1,-40) [-40|215] "degC" Engine,Gateway
 SG_ Speed : 8|16@1+ (0.1,0) [0|6553.5] "km/h" Engine

BO_ 100 Doubles: 8 Gateway
 SG_ Precise : 0|64@1- (0.1,0.3) [-1e+300|1e+300] "m" Engine

CM_ BU_ Engine "The engine controller";
CM_ BO_ 0 "A message comment";
CM_ SG_ 0 Temp "First line
second line";
SIG_VALTYPE_ 100 Precise : 2;
)";

// Turns core text into a QString through UTF-8, so refusal texts from the core can be compared
// with the dialog's boxes.
QString Core(const std::string& text) {
    return QString::fromStdString(text);
}

class EditDialogTest : public ::testing::Test {
  protected:
    // The fixture's line ends are turned into "\r\n" before loading, so the multi-line comment
    // loads as "First line\r\nsecond line". Load returns 1 on success; otherwise the reader's
    // reason is printed.
    void SetUp() override {
        std::string text = kFixture;
        std::string crlf;
        for (const char c : text) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        kestrel::CNullMessageSink sink;
        ASSERT_EQ(m_db.Load(crlf, sink), 1) << m_db.LastLoadReason();
    }

    kestrel::CNODEData& Node(const char* name) { return *m_db.FindNode(name); }
    // Searches every node's messages by name. On no match it records a failure and returns the
    // first message so the test can go on.
    kestrel::CMSGData& Message(const char* name) {
        for (const auto& node : m_db.m_arrNodes) {
            for (const auto& message : node->m_arrMessages) {
                if (message->m_szName == name) return *message;
            }
        }
        ADD_FAILURE() << "no message " << name;
        return *m_db.m_arrNodes.front()->m_arrMessages.front();
    }
    kestrel::CSIGData& Signal(const char* message, const char* name) {
        return *Message(message).FindSignal(name);
    }

    kestrel::CDBCFileOperate m_db;
    // Collects the message boxes the dialogs raise, and tests read their texts through Texts().
    CBoxRecorder m_boxes;
};

// Finds a dialog's child by object name and records a failure, naming it, when it is absent.
QWidget* Box(QDialog& dialog, const char* name) {
    auto* box = dialog.findChild<QWidget*>(QLatin1String(name));
    EXPECT_NE(box, nullptr) << name;
    return box;
}

// Reads what a box shows: a line edit's text, a comment's plain text or a combo's current entry.
// Any other widget gives an empty string.
QString TextOf(QDialog& dialog, const char* name) {
    QWidget* box = Box(dialog, name);
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
    if (auto* comment = qobject_cast<QPlainTextEdit*>(box)) return comment->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
    return {};
}

// Types the text into a line or comment box, or picks it in a combo box.
void Type(QDialog& dialog, const char* name, const QString& text) {
    QWidget* box = Box(dialog, name);
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        edit->selectAll();
        // Empty text clears the selection with del, since typing an empty string through keyClicks
        // would leave the old text in place.
        if (text.isEmpty()) {
            edit->del();
        } else if (std::any_of(text.begin(), text.end(),
                               [](QChar c) { return c.unicode() > 0x7F; })) {
            edit->insert(text);  // as pasted: the key simulation knows ASCII only
        } else {
            QTest::keyClicks(edit, text);
        }
    } else if (auto* comment = qobject_cast<QPlainTextEdit*>(box)) {
        comment->setPlainText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(box)) {
        // Combo entries are picked by their text, and a missing entry stops the test here.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
}

// Presses the button with a real mouse click, so the dialog's own OK or Cancel handling runs.
void Click(QDialog& dialog, const char* button) {
    auto* push = dialog.findChild<QPushButton*>(QLatin1String(button));
    ASSERT_NE(push, nullptr);
    QTest::mouseClick(push, Qt::LeftButton);
}

// Compares the signal fields one by one, so a failure names the field. The numbers print their
// Bits, so a difference in the last bit of a double shows.
void ExpectSame(const CSignalFields& a, const CSignalFields& b) {
    EXPECT_EQ(a.m_szName, b.m_szName);
    EXPECT_EQ(a.m_nStartBit, b.m_nStartBit);
    EXPECT_EQ(a.m_nLength, b.m_nLength);
    EXPECT_EQ(a.m_nByteOrder, b.m_nByteOrder);
    EXPECT_EQ(a.m_bSigned, b.m_bSigned);
    EXPECT_EQ(a.m_nNumberKind, b.m_nNumberKind);
    EXPECT_TRUE(a.m_factor == b.m_factor) << a.m_factor.Bits() << " " << b.m_factor.Bits();
    EXPECT_TRUE(a.m_offset == b.m_offset) << a.m_offset.Bits() << " " << b.m_offset.Bits();
    EXPECT_TRUE(a.m_minimum == b.m_minimum) << a.m_minimum.Bits() << " " << b.m_minimum.Bits();
    EXPECT_TRUE(a.m_maximum == b.m_maximum) << a.m_maximum.Bits() << " " << b.m_maximum.Bits();
    EXPECT_EQ(a.m_szUnit, b.m_szUnit);
    EXPECT_EQ(a.m_szComment, b.m_szComment);
    EXPECT_EQ(a.m_arrReceivers, b.m_arrReceivers);
    EXPECT_EQ(a.m_szReceivers, b.m_szReceivers);
}

// ---------------------------------------------------------------- unchanged

TEST_F(EditDialogTest, UnchangedOkGivesTheSignalBackExactly) {
    struct Case {
        const char* message;
        const char* signal;
        const char* box;
        const char* shown;
    };
    // Each row names a signal, a box and the text it must show after Load. Tiny's factor shows as
    // "1e-07", Wide's maximum as the whole unsigned 64-bit limit, and Temp's comment with "\n"
    // line ends. An unchanged OK must then give back exactly what Of(signal) gives.
    const Case cases[] = {
        {"J1939", "Tiny", "FactorEdit", "1e-07"},
        {"J1939", "Tiny", "UnitEdit", ""},
        {"J1939", "Wide", "MaximumEdit", "18446744073709551615"},
        {"J1939", "Wide", "ValueTypeCombo", "Int"},
        {"Zero", "Temp", "OffsetEdit", "-40"},
        {"Zero", "Temp", "UnitEdit", "degC"},
        {"Zero", "Temp", "ByteOrderCombo", "Motorola"},
        {"Zero", "Temp", "SignedCombo", "Signed"},
        {"Zero", "Temp", "StartBitEdit", "7"},
        {"Zero", "Temp", "CommentEdit", "First line\nsecond line"},
        {"Zero", "Speed", "FactorEdit", "0.1"},
        {"Zero", "Speed", "ByteOrderCombo", "Intel"},
        {"Zero", "Speed", "ValueTypeCombo", "Float"},
        {"Doubles", "Precise", "FactorEdit", "0.1"},
        {"Doubles", "Precise", "OffsetEdit", "0.3"},
        {"Doubles", "Precise", "MinimumEdit", "-1e+300"},
        {"Doubles", "Precise", "LengthEdit", "64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.box);
        const kestrel::CSIGData& signal = Signal(c.message, c.signal);
        // A fresh dialog per row, so no typing or state carries over from the previous case.
        CSIGEdit dialog;
        dialog.Load(m_db, signal);
        dialog.show();
        EXPECT_EQ(TextOf(dialog, c.box), QLatin1String(c.shown));
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ExpectSame(dialog.Fields(), CSignalFields::Of(signal));
    }
    // Unchanged OKs raise no box.
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    // The comment keeps its "\r\n" line end, the double its exact bits.
    EXPECT_EQ(Signal("Zero", "Temp").Comment(), "First line\r\nsecond line");
    // Precise was marked double in the file by SIG_VALTYPE_, and the round trip keeps that kind.
    EXPECT_EQ(Signal("Doubles", "Precise").m_nNumberKind, kestrel::ENumberKind::Double);
}

// Loading a message shows its identifier and transmitter, and an unchanged OK gives back the same
// fields. J1939's identifier 2566844672 shows in hex as 0x98FEF100, while the others show in
// decimal.
TEST_F(EditDialogTest, UnchangedOkGivesTheMessageAndNodeBackExactly) {
    struct Case {
        const char* message;
        const char* id;
    };
    const Case cases[] = {{"J1939", "0x98FEF100"}, {"Zero", "0"}, {"Doubles", "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const kestrel::CMSGData& message = Message(c.message);
        CMSGEdit dialog;
        dialog.Load(m_db, message);
        dialog.show();
        EXPECT_EQ(TextOf(dialog, "IdEdit"), QLatin1String(c.id));
        EXPECT_EQ(TextOf(dialog, "TransmitterEdit"), Core(message.m_pTransmitter->m_szName));
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Fields(), CMessageFields::Of(message));
        EXPECT_EQ(dialog.Fields().m_nId, message.m_nId);
        EXPECT_EQ(dialog.Fields().m_szComment, message.m_szComment);
        EXPECT_EQ(dialog.Transmitter(), message.m_pTransmitter->m_szName);
    }
    EXPECT_EQ(Message("J1939").m_nId, 0x98FEF100u);
    // Every node is covered, including the one the reader adds, and each one must return its own
    // name and comment.
    for (const auto& node : m_db.m_arrNodes) {
        CNODEEdit dialog;
        dialog.Load(m_db, *node);
        dialog.show();
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Fields(), (CNodeFields{node->m_szName, node->m_szComment}));
    }
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

// ---------------------------------------------------------------- typed values

TEST_F(EditDialogTest, TypedSignalValuesReadBack) {
    using F = CSignalFields;
    using N = kestrel::CSigNumber;
    struct Case {
        const char* message;
        const char* signal;
        const char* box;
        const char* typed;
        void (*expect)(F&);
    };
    // Each row changes one box and states, in expect, only the field that changes on a copy of
    // Of(signal). The rows cover spaces around numbers, "-.5" and "+2.5e1", exact doubles and both
    // 64-bit limits. Temp holds whole numbers, so "+7" stays an int. Units gain surrounding
    // quotes, and comment lines gain "\r\n".
    const Case cases[] = {
        {"Zero", "Speed", "FactorEdit", "1e-7", [](F& f) { f.m_factor = N::FromDouble(1e-7); }},
        {"Zero", "Speed", "MaximumEdit", " 6553.25 ",
         [](F& f) { f.m_maximum = N::FromDouble(6553.25); }},
        {"Zero", "Speed", "OffsetEdit", "-.5", [](F& f) { f.m_offset = N::FromDouble(-0.5); }},
        {"Zero", "Speed", "MinimumEdit", "+2.5e1", [](F& f) { f.m_minimum = N::FromDouble(25); }},
        {"Zero", "Temp", "MinimumEdit", "+7", [](F& f) { f.m_minimum = N::FromInt(7); }},
        {"Doubles", "Precise", "FactorEdit", "0.30000000000000004",
         [](F& f) { f.m_factor = N::FromDouble(0.30000000000000004); }},
        {"Zero", "Temp", "MaximumEdit", "18446744073709551615",
         [](F& f) { f.m_maximum = N::FromUnsigned(18446744073709551615u); }},
        {"Zero", "Temp", "MinimumEdit", "-9223372036854775808",
         [](F& f) { f.m_minimum = N::FromInt(INT64_MIN); }},
        {"Zero", "Temp", "OffsetEdit", "-41", [](F& f) { f.m_offset = N::FromInt(-41); }},
        {"Zero", "Temp", "UnitEdit", "m/s", [](F& f) { f.m_szUnit = "\"m/s\""; }},
        {"Zero", "Temp", "UnitEdit", "", [](F& f) { f.m_szUnit = "\"\""; }},
        {"Zero", "Temp", "StartBitEdit", "0", [](F& f) { f.m_nStartBit = 0; }},
        {"Zero", "Temp", "LengthEdit", "64", [](F& f) { f.m_nLength = 64; }},
        {"Zero", "Temp", "SignedCombo", "Unsigned", [](F& f) { f.m_bSigned = 0; }},
        {"Zero", "Speed", "ByteOrderCombo", "Motorola",
         [](F& f) { f.m_nByteOrder = kestrel::EByteOrder::Motorola; }},
        {"Zero", "Temp", "NameEdit", "Coolant", [](F& f) { f.m_szName = "Coolant"; }},
        {"Zero", "Temp", "CommentEdit", "one\ntwo", [](F& f) { f.m_szComment = "one\r\ntwo"; }},
        {"Zero", "Temp", "CommentEdit", "", [](F& f) { f.m_szComment.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.box + " " + c.typed);
        const kestrel::CSIGData& signal = Signal(c.message, c.signal);
        CSIGEdit dialog;
        dialog.Load(m_db, signal);
        dialog.show();
        Type(dialog, c.box, QString::fromUtf8(c.typed));
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The expected fields start from the signal's own values, so any other field the dialog
        // alters makes ExpectSame fail.
        CSignalFields expected = CSignalFields::Of(signal);
        c.expect(expected);
        ExpectSame(dialog.Fields(), expected);
    }
    EXPECT_EQ(m_boxes.Texts(), QStringList());
}

TEST_F(EditDialogTest, TypedMessageValuesReadBack) {
    struct Case {
        const char* message;
        const char* box;
        const char* typed;
        uint64_t id;
        int size;
    };
    // Identifiers read as hex with 0x or 0X in any case, or as decimal. J1939 is extended:
    // 2566844673 is 0x98FEF101, and 0x18FEF101 gains bit 31, since 0x18FEF101 | 0x80000000 =
    // 0x98FEF101. A size of 3 is allowed because Speed covers bits 8 to 23 and ends in byte 3.
    const Case cases[] = {
        {"Zero", "IdEdit", "0x100", 256, 8},
        {"Zero", "IdEdit", "256", 256, 8},
        {"Zero", "IdEdit", "0X98fef200", 0x98FEF200u, 8},  // another message has ...100
        {"J1939", "IdEdit", "2566844673", 0x98FEF101u, 8},
        // Typed without bit 31: the frame stays extended, as in the property grid.
        {"J1939", "IdEdit", "0x18FEF101", 0x98FEF101u, 8},
        {"Zero", "SizeEdit", "3", 0, 3},  // Speed ends in byte 3
        {"Zero", "SizeEdit", " 4 ", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + c.typed);
        CMSGEdit dialog;
        dialog.Load(m_db, Message(c.message));
        dialog.show();
        Type(dialog, c.box, QLatin1String(c.typed));
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Fields().m_nId, c.id);
        EXPECT_EQ(dialog.Fields().m_nDlc, c.size);
    }
    EXPECT_EQ(m_boxes.Texts(), QStringList());

    // A new transmitter name and comment.
    CMSGEdit dialog;
    dialog.Load(m_db, Message("Zero"));
    dialog.show();
    // A transmitter name that no node has is accepted, and Transmitter returns it as typed.
    Type(dialog, "TransmitterEdit", QStringLiteral("BrakeUnit"));
    Type(dialog, "CommentEdit", QStringLiteral("New\ncomment"));
    Click(dialog, "OkButton");
    EXPECT_EQ(dialog.Transmitter(), "BrakeUnit");
    // The comment's "\n" is stored as "\r\n", and an untouched name stays as it was.
    EXPECT_EQ(dialog.Fields().m_szComment, "New\r\ncomment");
    EXPECT_EQ(dialog.Fields().m_szName, "Zero");
}

// A 300-character name, transmitter and unit come back whole, so no box limits their length. The
// unit comes back inside quotes.
TEST_F(EditDialogTest, LongNamesAreKeptWhole) {
    const std::string name(300, 'N');
    const QString typed = QString::fromStdString(name);
    {
        CNODEEdit dialog;
        dialog.Load(m_db, Node("Engine"));
        dialog.show();
        Type(dialog, "NameEdit", typed);
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.Fields().m_szName, name);
    }
    {
        CMSGEdit dialog;
        dialog.Load(m_db, Message("Zero"));
        dialog.show();
        Type(dialog, "NameEdit", typed);
        Type(dialog, "TransmitterEdit", typed);
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.Fields().m_szName, name);
        EXPECT_EQ(dialog.Transmitter(), name);
    }
    {
        CSIGEdit dialog;
        dialog.Load(m_db, Signal("Zero", "Temp"));
        dialog.show();
        Type(dialog, "NameEdit", typed);
        Type(dialog, "UnitEdit", typed);
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.Fields().m_szName, name);
        EXPECT_EQ(dialog.Fields().m_szUnit, '"' + name + '"');
    }
    EXPECT_EQ(m_boxes.Texts(), QStringList());
}

// ---------------------------------------------------------------- refusals

TEST_F(EditDialogTest, RefusalsKeepTheDialogOpenWithTheFocusInTheBox) {
    // Which dialog a refusal row opens: the node Engine, the message Zero sent by Brakes, the
    // whole-number signal Temp or the fractional signal Speed.
    enum Which { kNode, kMessage, kIntSignal, kFloatSignal };
    struct Case {
        Which which;
        const char* box;
        const char* typed;
        QString prompt;
    };
    // Three prompts are literal texts for input that does not parse. The others are built by the
    // core refusal functions, so the dialogs must pass the core's text on unchanged.
    const QString integer = QStringLiteral("Enter an integer.");
    const QString number = QStringLiteral("Enter a number.");
    const QString positive = QStringLiteral("Enter a positive integer.");
    const QString wholeRange = SignalNumberRefusal(ERead::kOutOfRange);
    const QString quote = Core(kestrel::CommentRefusal("\""));
    const kestrel::CNODEData& engine = Node("Engine");
    const kestrel::CNODEData& brakes = Node("Brakes");
    // The same text is expected for "-1" and for a 23-digit number. Out-of-range identifiers are
    // therefore reported with the text built for 0x20000000, the first value past 29 bits, not
    // with the typed value.
    const QString badId = Core(kestrel::MessageIdRefusal(0x20000000));
    // Not in the file's code page: named, not stored as '?'.
    const QString omega = QStringLiteral(
        "The character \"\u03A9\" (U+03A9) cannot be stored: a DBC file holds only the "
        "characters of the Windows-1252 code page.");
    // Speed has 16 bits starting at Intel bit 8. A start bit of 56 leaves 64 - 56 = 8 bits of
    // room, which is less than 16. Size 9 is outside 0 to 8, and size 2 is refused because Speed
    // needs 3 bytes.
    const Case cases[] = {
        {kNode, "NameEdit", "Brakes", Core(kestrel::NodeRenameRefusal(m_db, engine, "Brakes"))},
        {kNode, "NameEdit", "vector__xxx",
         Core(kestrel::NodeRenameRefusal(m_db, engine, "vector__xxx"))},
        {kNode, "NameEdit", "", Core(kestrel::NameRefusal("node", ""))},
        {kNode, "NameEdit", "En,gine", Core(kestrel::NameRefusal("node", "En,gine"))},
        {kNode, "CommentEdit", "say \"hi\"", quote},
        {kNode, "CommentEdit", "\u03A9mega", omega},
        {kMessage, "IdEdit", "12abc", integer},
        {kMessage, "IdEdit", "0x", integer},
        {kMessage, "IdEdit", "", integer},
        {kMessage, "IdEdit", "0x20000000", badId},
        {kMessage, "IdEdit", "-1", badId},
        {kMessage, "IdEdit", "99999999999999999999999", badId},
        {kMessage, "NameEdit", "Two words", Core(kestrel::NameRefusal("message", "Two words"))},
        {kMessage, "SizeEdit", "9",
         QStringLiteral("The message size must lie between 0 and 8 bytes.")},
        {kMessage, "SizeEdit", "8 bytes", integer},
        {kMessage, "SizeEdit", "2", Core(kestrel::MessageSizeRefusal(Message("Zero"), 2))},
        {kMessage, "NameEdit", "Zero\u03A9", omega},
        {kMessage, "TransmitterEdit", "Engine",
         Core(kestrel::NodeRenameRefusal(m_db, brakes, "Engine"))},
        {kMessage, "TransmitterEdit", "Vector__XXX",
         Core(kestrel::NodeRenameRefusal(m_db, brakes, "Vector__XXX"))},
        {kMessage, "TransmitterEdit", "", Core(kestrel::NameRefusal("node", ""))},
        {kMessage, "CommentEdit", "\"", quote},
        {kIntSignal, "NameEdit", "Te mp", Core(kestrel::NameRefusal("signal", "Te mp"))},
        {kIntSignal, "NameEdit", "Te\"mp", Core(kestrel::NameRefusal("signal", "Te\"mp"))},
        {kIntSignal, "NameEdit", "Idle:Time,x;y",
         Core(kestrel::NameRefusal("signal", "Idle:Time,x;y"))},
        {kIntSignal, "NameEdit", "Speed",
         QStringLiteral("The message Zero already has a signal named Speed.")},
        {kIntSignal, "StartBitEdit", "abc", positive},
        {kIntSignal, "StartBitEdit", "-1", positive},
        {kIntSignal, "StartBitEdit", "64",
         QStringLiteral("The start bit must lie between 0 and 63.")},
        {kIntSignal, "LengthEdit", "8x", positive},
        {kIntSignal, "LengthEdit", "0",
         QStringLiteral("The signal length must lie between 1 and 64 bits.")},
        {kIntSignal, "LengthEdit", "65",
         QStringLiteral("The signal length must lie between 1 and 64 bits.")},
        {kIntSignal, "UnitEdit", "deg C", Core(kestrel::UnitRefusal("deg C"))},
        {kIntSignal, "UnitEdit", "\u03A9", omega},
        {kIntSignal, "UnitEdit", "\"degC\"", Core(kestrel::UnitRefusal("\"degC\""))},
        {kIntSignal, "FactorEdit", "12abc", number},
        {kIntSignal, "FactorEdit", "", number},
        {kIntSignal, "MaximumEdit", "18446744073709551616", wholeRange},
        {kIntSignal, "OffsetEdit", "-9223372036854775809", wholeRange},
        {kIntSignal, "OffsetEdit", "+-5", number},
        {kIntSignal, "CommentEdit", "a \"b\"", quote},
        {kFloatSignal, "FactorEdit", "12abc", number},
        {kFloatSignal, "FactorEdit", "", number},
        {kFloatSignal, "FactorEdit", "1e999", number},
        {kFloatSignal, "MinimumEdit", "nan", number},
        {kFloatSignal, "MaximumEdit", "0x10", number},
        {kFloatSignal, "OffsetEdit", "+-5", number},
        // Speed is Intel from bit 8: 56 bits of room.
        {kFloatSignal, "LengthEdit", "60",
         QStringLiteral("The signal runs past the end of the frame: from start bit 8 in Intel byte "
                        "order there is room for 56 bits, not 60.")},
        {kFloatSignal, "StartBitEdit", "56",
         QStringLiteral("The signal runs past the end of the frame: from start bit 56 in Intel "
                        "byte order there is room for 8 bits, not 16.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " \"" + c.typed + "\"");
        m_boxes.m_boxes.clear();
        // The dialog is held as a QDialog and deleted at the end of each row, which also ends the
        // raw pointer that the lambda below captured.
        std::unique_ptr<QDialog> dialog;
        // Built per dialog kind, this checks that Fields still equals the object's own values read
        // freshly from m_db. A refused OK must leave nothing in Fields.
        std::function<bool()> unchanged;
        switch (c.which) {
            case kNode: {
                auto* d = new CNODEEdit;
                d->Load(m_db, engine);
                unchanged = [d, this] {
                    return d->Fields() ==
                           CNodeFields{Node("Engine").m_szName, Node("Engine").m_szComment};
                };
                dialog.reset(d);
                break;
            }
            case kMessage: {
                auto* d = new CMSGEdit;
                d->Load(m_db, Message("Zero"));
                unchanged = [d, this] {
                    return d->Fields() == CMessageFields::Of(Message("Zero")) &&
                           d->Transmitter() == "Brakes";
                };
                dialog.reset(d);
                break;
            }
            case kIntSignal:
            case kFloatSignal: {
                auto* d = new CSIGEdit;
                const char* name = c.which == kIntSignal ? "Temp" : "Speed";
                d->Load(m_db, Signal("Zero", name));
                unchanged = [d, this, name] {
                    const CSignalFields f = d->Fields();
                    const CSignalFields o = CSignalFields::Of(Signal("Zero", name));
                    // The comment and receiver text are compared in addition to ==.
                    return f == o && f.m_szComment == o.m_szComment &&
                           f.m_szReceivers == o.m_szReceivers;
                };
                dialog.reset(d);
                break;
            }
        }
        dialog->show();
        Type(*dialog, c.box, QString::fromUtf8(c.typed));
        Click(*dialog, "OkButton");
        // Exactly one box, holding the expected prompt.
        EXPECT_EQ(m_boxes.Texts(), QStringList{c.prompt});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        // After the refusal the focus sits in the refused box, so the user can correct it at once.
        EXPECT_EQ(dialog->focusWidget(), Box(*dialog, c.box));
        EXPECT_TRUE(unchanged());
    }
}

// A refusal does not stick: once the box is mended, OK goes through.
TEST_F(EditDialogTest, OkAfterMendingARefusedBoxAccepts) {
    CSIGEdit dialog;
    dialog.Load(m_db, Signal("Zero", "Temp"));
    dialog.show();
    Type(dialog, "FactorEdit", QStringLiteral("0.5x"));
    Click(dialog, "OkButton");
    // ASSERT stops the test if the refusal did not happen, since the rest relies on the dialog
    // still being open.
    ASSERT_EQ(m_boxes.Texts(), QStringList{QStringLiteral("Enter a number.")});
    Type(dialog, "FactorEdit", QStringLiteral("2"));
    Click(dialog, "OkButton");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // "2" typed for the whole-number signal Temp stays an integer.
    EXPECT_EQ(dialog.Fields().m_factor.AsInt(), 2);
    // The accepted OK raised no new box, so the count stays at the one from the refusal.
    EXPECT_EQ(m_boxes.m_boxes.size(), 1u);
}

// ---------------------------------------------------------------- receivers

TEST_F(EditDialogTest, ReceiverRowsFollowTheNodesAndTheChecks) {
    kestrel::CNODEData* engine = &Node("Engine");
    kestrel::CNODEData* brakes = &Node("Brakes");
    kestrel::CNODEData* gateway = &Node("Gateway");
    // The reader adds Vector__XXX after the file's nodes, and it appears in the receiver list like
    // any other node.
    kestrel::CNODEData* pseudo = &Node("Vector__XXX");  // added by the reader, listed last
    const kestrel::CSIGData& temp = Signal("Zero", "Temp");

    CSIGEdit dialog;
    dialog.Load(m_db, temp);
    dialog.show();
    auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("ReceiverList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("I"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Node Name"));
    // Four rows: the three file nodes in file order, then Vector__XXX.
    ASSERT_EQ(list->topLevelItemCount(), 4);
    const char* names[] = {"Engine", "Brakes", "Gateway", "Vector__XXX"};
    const Qt::CheckState checks[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked};
    for (int i = 0; i < 4; ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        // Column 0 shows the row index and the check box, column 1 the node name.
        EXPECT_EQ(row->text(0), QString::number(i));
        EXPECT_EQ(row->text(1), QLatin1String(names[i]));
        // Temp's receivers are Engine and Gateway, so rows 0 and 2 start checked, and these are
        // also the rows selected.
        EXPECT_EQ(row->checkState(0), checks[i]);
        EXPECT_EQ(row->isSelected(), i % 2 == 0);
    }

    const auto U = Qt::Unchecked;
    const auto C = Qt::Checked;
    struct Case {
        Qt::CheckState checks[4];
        std::vector<kestrel::CNODEData*> receivers;
        const char* text;
    };
    // Receivers come back in row order, with the text joined by commas and no spaces. No checks
    // give an empty list and an empty text.
    const Case cases[] = {
        {{U, C, C, U}, {brakes, gateway}, "Brakes,Gateway"},
        {{C, C, C, U}, {engine, brakes, gateway}, "Engine,Brakes,Gateway"},
        {{U, U, U, U}, {}, ""},
        {{C, U, U, C}, {engine, pseudo}, "Engine,Vector__XXX"},
        {{C, U, C, U}, {engine, gateway}, "Engine,Gateway"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loading again resets the rows to Temp's own checks before each case's checks are set.
        dialog.Load(m_db, temp);  // the dialog is reused
        dialog.show();
        ASSERT_EQ(list->topLevelItemCount(), 4);
        for (int i = 0; i < 4; ++i) {
            list->topLevelItem(i)->setCheckState(0, c.checks[i]);
        }
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Fields().m_arrReceivers, c.receivers);
        EXPECT_EQ(dialog.Fields().m_szReceivers, c.text);
    }
}

// An unchanged set of checks keeps the signal's own receiver text, whatever
// its spelling in the file.
TEST_F(EditDialogTest, UncheckedReceiversKeepTheirText) {
    kestrel::CSIGData& temp = Signal("Zero", "Temp");
    // A spaced spelling is written straight into the database before Load.
    temp.m_szReceivers = "Engine, Gateway";
    CSIGEdit dialog;
    dialog.Load(m_db, temp);
    dialog.show();
    Click(dialog, "OkButton");
    EXPECT_EQ(dialog.Fields().m_szReceivers, "Engine, Gateway");
}

// ---------------------------------------------------------------- cancel, look

TEST_F(EditDialogTest, CancelKeepsNothing) {
    const kestrel::CSIGData& temp = Signal("Zero", "Temp");
    CSIGEdit dialog;
    dialog.Load(m_db, temp);
    dialog.show();
    Type(dialog, "NameEdit", QStringLiteral("Other"));
    Type(dialog, "FactorEdit", QStringLiteral("junk"));
    // The junk factor would be refused on OK. Cancel closes without checking it and raises no box,
    // and Fields keeps Temp's values.
    Click(dialog, "CancelButton");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    ExpectSame(dialog.Fields(), CSignalFields::Of(temp));
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

// The labels must match exactly, including "Unit  :" with two spaces and "MSG Name:" with none.
// Each dialog is also pictured.
TEST_F(EditDialogTest, LabelsTitlesAndPictures) {
    CNODEEdit node;
    node.Load(m_db, Node("Engine"));
    CMSGEdit message;
    message.Load(m_db, Message("J1939"));
    CSIGEdit signal;
    signal.Load(m_db, Signal("Zero", "Temp"));
    struct Case {
        QDialog* dialog;
        const char* title;
        QStringList labels;
        const char* shot;
    };
    const Case cases[] = {
        {&node, "Node_Edit", {"Node Name :", "Comments :"}, "dlg-node"},
        {&message,
         "MSG_Edit",
         {"MSG ID :", "MSG Name:", "MSG Size :", "Transmitter :", "Comments :"},
         "dlg-message"},
        {&signal,
         "SIG_Edit",
         {"SIG Name :", "Start Bit :", "SIG Size :", "Byte Order :", "SignedOrNot :",
          "Value Type :", "Unit  :", "Factor :", "Offset :", "Minimum :", "Maximum :", "Receiver :",
          "Comments :"},
         "dlg-signal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        c.dialog->show();
        EXPECT_EQ(c.dialog->windowTitle(), QLatin1String(c.title));
        QStringList labels;
        // Gathers every label text, so the check is for presence, not order.
        for (const QLabel* label : c.dialog->findChildren<QLabel*>()) {
            labels << label->text();
        }
        for (const QString& label : c.labels) {
            EXPECT_TRUE(labels.contains(label)) << label.toStdString();
        }
        EXPECT_EQ(c.dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->text(),
                  QStringLiteral("OK"));
        EXPECT_EQ(c.dialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->text(),
                  QStringLiteral("Cancel"));
        // A non-null picture shows that the dialog was drawn.
        const QImage picture = Shot(c.dialog, QLatin1String(c.shot));
        EXPECT_FALSE(picture.isNull());
    }
    // Value Type can be changed for a signal of whole numbers.
    EXPECT_TRUE(Box(signal, "ValueTypeCombo")->isEnabled());
}

// A fraction typed for a signal of whole numbers makes them fractional, as in
// the property grid; "Value Type" sets the kind by hand.
TEST_F(EditDialogTest, FractionsAndTheValueTypeSetTheNumberKind) {
    using N = kestrel::CSigNumber;
    // Kind 1 matches the Float rows and 0 the Int row. A fraction makes Temp fractional, and its
    // offset -40 becomes a double. Choosing Float makes a typed "2" a double. Choosing Int for
    // Speed makes "3" and the offset 0 whole numbers.
    const struct {
        const char* signal;
        const char* box;
        const char* typed;
        int valueType;  // -1: left alone, else the combo's index (0 Float, 1 Int)
        int kind;
        N factor;
        N offset;
    } cases[] = {
        {"Temp", "FactorEdit", "0.5", -1, 1, N::FromDouble(0.5), N::FromDouble(-40)},
        {"Temp", "FactorEdit", "2", 0, 1, N::FromDouble(2), N::FromDouble(-40)},
        {"Speed", "FactorEdit", "3", 1, 0, N::FromInt(3), N::FromInt(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.signal) + " " + c.typed);
        CSIGEdit dialog;
        dialog.Load(m_db, Signal("Zero", c.signal));
        dialog.show();
        // The combo is set before typing, so the factor is read against the kind just chosen.
        if (c.valueType >= 0) {
            static_cast<QComboBox*>(Box(dialog, "ValueTypeCombo"))->setCurrentIndex(c.valueType);
        }
        Type(dialog, c.box, QString::fromLatin1(c.typed));
        Click(dialog, "OkButton");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(static_cast<int>(dialog.Fields().m_nNumberKind), c.kind);
        EXPECT_EQ(dialog.Fields().m_factor, c.factor);
        EXPECT_EQ(dialog.Fields().m_offset, c.offset);
    }
    EXPECT_EQ(m_boxes.Texts(), QStringList());

    // Int chosen here and a fraction typed: refused, not rounded.
    CSIGEdit dialog;
    dialog.Load(m_db, Signal("Zero", "Speed"));
    dialog.show();
    // Index 1 is Int, and a fraction typed after it is refused with the integer prompt, with the
    // dialog left open.
    static_cast<QComboBox*>(Box(dialog, "ValueTypeCombo"))->setCurrentIndex(1);
    Type(dialog, "FactorEdit", QStringLiteral("0.25"));
    Click(dialog, "OkButton");
    EXPECT_EQ(m_boxes.Texts(), QStringList{QStringLiteral("Enter an integer.")});
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
}  // namespace kestrel::ui::test
