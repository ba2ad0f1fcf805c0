// The compare pane: File > "Compare With Saved" and "Compare With...", the
// tree it shows, its filter, double-clicks, edits and closing.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "UiTestSupport.h"
#include "core/diff/Diff.h"
#include "ui/app/CompareCommands.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/compare/ComparePane.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui::test {
namespace {

class CompareTest : public AppTest {
  protected:
    CComparePane* Pane() const { return Frame()->findChild<CComparePane*>(); }
    void Trigger(const char* action) {
        QAction* found = Frame()->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }
    // Every difference as the command line prints it.
    QStringList Lines() const {
        std::vector<std::string> lines;
        for (const auto& entry : Pane()->Entries()) kestrel::diff::AppendEntryLines(entry, lines);
        QStringList out;
        for (const std::string& line : lines) out.append(QString::fromStdString(line));
        return out;
    }
    // Every visible row of the tree, indented by its depth: "Element | Old | New".
    QStringList Rows() const {
        QStringList rows;
        QTreeWidget* tree = Pane()->Tree();
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
            if (item->isHidden()) return;
            rows.append(QString(depth * 2, u' ') +
                        QStringList{item->text(0), item->text(1), item->text(2)}.join(" | "));
            for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i) walk(tree->topLevelItem(i), 0);
        return rows;
    }
    QTreeWidgetItem* FindRow(const QString& text) const {
        const auto found = Pane()->Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
};

TEST_F(CompareTest, CompareWithSavedFollowsEditsSelectsAndCloses) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    Trigger("CompareWithSavedAction");
    ASSERT_NE(Pane(), nullptr);
    auto* dock = qobject_cast<QDockWidget*>(Pane()->parentWidget());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(dock->windowTitle(), QStringLiteral("Compare With Saved: good.dbc"));
    EXPECT_TRUE(Pane()->Summary()->text().endsWith(QStringLiteral("No difference")));
    EXPECT_EQ(Pane()->Tree()->topLevelItemCount(), 0);

    // Edits of the document show once they pause.
    auto& db = doc->m_database;
    CNODEData* brakes = db.FindNode("Brakes");
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CRenameNodeCommand>(doc, brakes->m_nKey, "Brake")));
    CSIGData* speed = db.FindSignal("Speed", db.FindMessageById(100));
    CSignalFields fields = CSignalFields::Of(*speed);
    fields.m_factor = CSigNumber::FromDouble(0.2);
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CSignalFieldsCommand>(doc, speed->m_nKey, fields)));
    QTRY_COMPARE(Lines(), (QStringList{"> BU_ Brakes -> Brake",
                                       "~ SG_ EngineData.Speed: factor 0.1 -> 0.2"}));
    EXPECT_EQ(Rows(), (QStringList{"BU_ Brake | Brakes | Brake", "BU_ Engine |  | ",
                                   "  BO_ 0x64 EngineData |  | ", "    SG_ Speed |  | ",
                                   "      factor | 0.1 | 0.2"}));
    QTreeWidgetItem* signalRow = FindRow(QStringLiteral("SG_ Speed"));
    ASSERT_NE(signalRow, nullptr);
    EXPECT_EQ(signalRow->background(1).color(), FindRow("factor")->background(1).color());
    EXPECT_NE(signalRow->background(1).color(), FindRow("BU_ Brake")->background(1).color());
    Shot(dock, QStringLiteral("compare-saved"));

    // A double-click selects the element in the document (and so in every pane).
    Pane()->Tree()->scrollToItem(signalRow);
    const QRect rect = Pane()->Tree()->visualItemRect(signalRow);
    QTest::mouseClick(Pane()->Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(Pane()->Tree()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(doc->SelectedKey(), speed->m_nKey);
    // Enter does the same from the keyboard.
    Pane()->Tree()->setCurrentItem(FindRow(QStringLiteral("BU_ Brake")));
    QTest::keyClick(Pane()->Tree(), Qt::Key_Return);
    EXPECT_EQ(doc->SelectedKey(), brakes->m_nKey);

    // The filter hides a kind.
    Pane()->KindFilter(kestrel::diff::EChange::kChanged)->setChecked(false);
    EXPECT_EQ(Rows(), (QStringList{"BU_ Brake | Brakes | Brake"}));
    Pane()->KindFilter(kestrel::diff::EChange::kChanged)->setChecked(true);

    // Undo back to the saved state: no difference; after a save the file is
    // what the document holds.
    doc->UndoStack()->undo();
    QTRY_COMPARE(Lines(), QStringList{"> BU_ Brakes -> Brake"});
    doc->UndoStack()->undo();
    QTRY_VERIFY(Lines().isEmpty());
    doc->UndoStack()->redo();
    QTRY_COMPARE(Lines(), QStringList{"> BU_ Brakes -> Brake"});
    ASSERT_TRUE(m_pApp->SaveDocument(doc, false));
    QTRY_VERIFY(Lines().isEmpty());

    // The pane closes with its document.
    QPointer<QDockWidget> watched(dock);
    ASSERT_TRUE(m_pApp->CloseDocument(doc));
    FlushDeletes();
    QTRY_VERIFY(watched.isNull());
}

TEST_F(CompareTest, CompareWithAsksForAFileAndRefusesOneItCannotRead) {
    CKestrel2Doc* doc = OpenCopy(QStringLiteral("good.dbc"));
    ASSERT_NE(doc, nullptr);
    // The other file: the fixture without its brake message, the document's
    // new side has it.
    QFile source(DataFile(QStringLiteral("good.dbc")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    text.replace(
        "BO_ 200 BrakeData: 4 Brakes\r\n SG_ Pressure : 0|12@1+ (1,0) [0|4095] \"bar\" "
        "Engine\r\n",
        "");
    text.replace(
        "BO_ 200 BrakeData: 4 Brakes\n SG_ Pressure : 0|12@1+ (1,0) [0|4095] \"bar\" "
        "Engine\n",
        "");
    const QString other = ScratchDir() + QStringLiteral("/older.dbc");
    QFile out(other);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();

    m_files.Push(other);
    Trigger("CompareWithAction");
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(qobject_cast<QDockWidget*>(Pane()->parentWidget())->windowTitle(),
              QStringLiteral("Compare: good.dbc with older.dbc"));
    EXPECT_EQ(Lines(), (QStringList{"+ BO_ 0xC8 BrakeData: 4 Brakes",
                                    "+ SG_ BrakeData.Pressure : 0|12@1+ (1,0) [0|4095] \"bar\" "
                                    "Engine"}));
    EXPECT_EQ(Rows(), (QStringList{"BU_ Brakes |  | ", "  BO_ 0xC8 BrakeData |  | 4 Brakes",
                                   "    SG_ Pressure |  | 0|12@1+ (1,0) [0|4095] \"bar\" Engine"}));

    // A second document gets a pane of its own; a double-click in the first
    // one's pane brings the first document to the front and selects there.
    CComparePane* first = Pane();
    CKestrel2Doc* second = m_pApp->OpenDocumentFile(DataFile(QStringLiteral("detail.dbc")));
    ASSERT_NE(second, nullptr);
    Trigger("CompareWithSavedAction");
    ASSERT_EQ(Frame()->findChildren<CComparePane*>().size(), 2);
    ASSERT_EQ(Frame()->ActiveDocument(), second);
    QTreeWidgetItem* message = FindRow(QStringLiteral("BO_ 0xC8 BrakeData"));
    ASSERT_NE(message, nullptr);
    emit first->Tree()->itemDoubleClicked(message, 0);
    EXPECT_EQ(Frame()->ActiveDocument(), doc);
    EXPECT_EQ(doc->SelectedKey(), doc->m_database.FindMessageById(200)->m_nKey);
    ASSERT_TRUE(m_pApp->CloseDocument(second));
    FlushDeletes();
    QTRY_COMPARE(Frame()->findChildren<CComparePane*>().size(), 1);
    EXPECT_EQ(Pane(), first);

    // A file that cannot be read: a box, and the pane keeps its comparison.
    m_boxes.m_boxes.clear();
    m_files.Push(ScratchDir() + QStringLiteral("/missing.dbc"));
    Trigger("CompareWithAction");
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_TRUE(m_boxes.Texts().front().startsWith(QStringLiteral("Cannot compare with ")));
    EXPECT_EQ(Pane()->OtherPath(), other);
    EXPECT_EQ(Frame()->findChildren<CComparePane*>().size(), 1);
}

// The saved file is read as the document was: a file opened tolerantly
// (always, or after a refusal) starts with no difference.
TEST_F(CompareTest, SavedFileIsReadAsTheDocumentWas) {
    // A file both readers open, with a line only the tolerant one keeps.
    QFile source(DataFile(QStringLiteral("good.dbc")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString path = ScratchDir() + QStringLiteral("/transmitters.dbc");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(source.readAll() + "\r\nBO_TX_BU_ 100 : Engine,Brakes;\r\n");
    out.close();
    WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), 1);
    Start();
    CKestrel2Doc* kept = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->m_database.FindMessageById(100)->m_vecTransmitters.size(), 2u);
    Trigger("CompareWithSavedAction");
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(Lines(), QStringList());

    WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), 0);
    m_boxes.m_openAnywayAnswer = EBoxResult::kOpenAnyway;
    CKestrel2Doc* refused = m_pApp->OpenDocumentFile(DataFile(QStringLiteral("tolerant.dbc")));
    ASSERT_NE(refused, nullptr);
    Trigger("CompareWithSavedAction");
    CComparePane* pane = nullptr;
    for (CComparePane* each : Frame()->findChildren<CComparePane*>()) {
        if (each->Document() == refused) pane = each;
    }
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->Entries().empty());
}

}  // namespace
}  // namespace kestrel::ui::test
