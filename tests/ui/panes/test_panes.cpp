// Panes built on their own beside a document, without the main frame: the
// property grid follows only the document it is bound to, and the item models
// of the tree, the lists and the search keep Qt's model rules through loads,
// rebuilds and renumbering.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QString>
#include <memory>
#include <vector>

#include "core/model/Database.h"
#include "core/model/NameSearch.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/properties/PropertiesWnd.h"
#include "ui/panes/search/SearchView.h"
#include "ui/panes/tree/NodeTreeModel.h"
#include "ui/platform/MessageBox.h"

namespace kestrel::ui::test {
namespace {

QString DataFile(const char* name) {
    return QStringLiteral(KESTREL_UI_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Records message boxes instead of showing them.
class CBoxes {
  public:
    CBoxes() {
        m_previous = SetMessageBoxHandler([this](const CMessageBoxRequest& request) {
            m_texts.append(request.m_strText);
            return EBoxResult::kOk;
        });
    }
    ~CBoxes() { SetMessageBoxHandler(m_previous); }
    QStringList m_texts;

  private:
    MessageBoxHandler m_previous;
};

kestrel::CSIGData* FindSignal(CKestrel2Doc& doc, const char* message, const char* name) {
    for (const auto& node : doc.m_database.m_arrNodes) {
        for (const auto& m : node->m_arrMessages) {
            if (m->m_szName == message) return m->FindSignal(name);
        }
    }
    return nullptr;
}

class PanesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_first.OnOpenDocument(DataFile("good.dbc")));
        ASSERT_TRUE(m_second.OnOpenDocument(DataFile("good.dbc")));
    }
    CBoxes m_boxes;
    CKestrel2Doc m_first;
    CKestrel2Doc m_second;
};

// The grid shows only the bound document's selected element, its message rows
// belong to the shown signal, and an edit reaches only the element shown.
TEST_F(PanesTest, PropertyGridShowsAndEditsOnlyTheBoundDocumentsSelection) {
    using W = CPropertiesWnd;
    CPropertiesWnd pane;
    CPropertyGrid* grid = pane.Grid();
    kestrel::CSIGData* speed = FindSignal(m_first, "EngineData", "Speed");
    kestrel::CSIGData* pressure = FindSignal(m_first, "BrakeData", "Pressure");
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(pressure, nullptr);

    pane.BindDocument(&m_first);
    m_first.SelectElement(speed->m_nKey);
    EXPECT_EQ(grid->Value(W::kSigName), QStringLiteral("Speed"));
    EXPECT_EQ(grid->Value(W::kMsgName), QStringLiteral("EngineData"));
    // A signal of another message brings its own message rows.
    m_first.SelectElement(pressure->m_nKey);
    EXPECT_EQ(grid->Value(W::kSigName), QStringLiteral("Pressure"));
    EXPECT_EQ(grid->Value(W::kMsgName), QStringLiteral("BrakeData"));
    EXPECT_EQ(grid->Value(W::kTransmit), QStringLiteral("Brakes"));
    // So an edit of the transmitter renames the shown message's node.
    grid->CommitValue(W::kTransmit, QStringLiteral("Brakes2"));
    QCoreApplication::processEvents();
    EXPECT_EQ(pressure->m_pMessage->m_pTransmitter->m_szName, "Brakes2");
    EXPECT_EQ(speed->m_pMessage->m_pTransmitter->m_szName, "Engine");
    m_first.UndoStack()->undo();

    // Another document in front, nothing selected there: empty, greyed rows.
    pane.BindDocument(&m_second);
    for (const int row : {int(W::kSigName), int(W::kFactor), int(W::kMuxValues),
                          int(W::kSignalGroups), int(W::kMsgName), int(W::kTransmit),
                          int(W::kMsgSize), int(W::kFrameFormat), int(W::kTransmitters)}) {
        EXPECT_EQ(grid->Value(row), QString()) << row;
        EXPECT_FALSE(grid->IsRowEnabled(row)) << row;
    }
    // A value committed now reaches no document.
    grid->CommitValue(W::kTransmit, QStringLiteral("Renamed"));
    grid->CommitValue(W::kSigName, QStringLiteral("Renamed"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_first.IsModified());
    EXPECT_FALSE(m_second.IsModified());
    EXPECT_EQ(pressure->m_szName, "Pressure");
    // A selection in the background document does not reach the grid.
    m_first.SelectElement(speed->m_nKey);
    EXPECT_EQ(grid->Value(W::kSigName), QString());

    // Back in front, the first document shows its own selection again.
    pane.BindDocument(&m_first);
    EXPECT_EQ(grid->Value(W::kSigName), QStringLiteral("Speed"));
    EXPECT_EQ(grid->Value(W::kMsgName), QStringLiteral("EngineData"));
    EXPECT_TRUE(grid->IsRowEnabled(W::kSigName));
    // Unbound: nothing more reaches it.
    pane.BindDocument(nullptr);
    m_first.SelectElement(pressure->m_nKey);
    EXPECT_EQ(grid->Value(W::kSigName), QString());
    EXPECT_EQ(m_boxes.m_texts, QStringList());
}

// A pane that makes a selection is not told of it again; the others are.
TEST_F(PanesTest, TheSelectingPaneSkipsItsOwnNotice) {
    CPropertiesWnd selecting;
    CPropertiesWnd other;
    selecting.BindDocument(&m_first);
    other.BindDocument(&m_first);
    kestrel::CSIGData* speed = FindSignal(m_first, "EngineData", "Speed");
    m_first.SelectElement(speed->m_nKey, &selecting);
    EXPECT_EQ(selecting.Grid()->Value(CPropertiesWnd::kSigName), QString());
    EXPECT_EQ(other.Grid()->Value(CPropertiesWnd::kSigName), QStringLiteral("Speed"));
}

TEST_F(PanesTest, ItemModelsKeepQtsRulesThroughLoadsRebuildsAndRenumbering) {
    using Fatal = QAbstractItemModelTester::FailureReportingMode;
    CNodeTreeModel tree;
    CMessageListModel messages;
    CSignalTableModel signalRows;
    CSearchResultModel results;
    QAbstractItemModelTester treeTester(&tree, Fatal::Fatal);
    QAbstractItemModelTester messagesTester(&messages, Fatal::Fatal);
    QAbstractItemModelTester signalsTester(&signalRows, Fatal::Fatal);
    QAbstractItemModelTester resultsTester(&results, Fatal::Fatal);

    kestrel::CDBCFileOperate& db = m_first.m_database;
    tree.SetDatabase(&db);
    messages.SetDatabase(&db);
    signalRows.SetDatabase(&db);
    std::vector<kestrel::CNameHit> hits;
    kestrel::SearchNames(db, "e", hits);
    ASSERT_FALSE(hits.empty());
    results.SetHits(hits);
    EXPECT_EQ(results.rowCount(), static_cast<int>(hits.size()));
    EXPECT_EQ(messages.rowCount(), 2);
    EXPECT_EQ(signalRows.rowCount(), 3);

    // A structure edit: the lists drop the database, then show it again; the
    // tree removes and inserts the rows that changed; the search rows follow
    // the renumbering.
    QObject::connect(&m_first, &CKestrel2Doc::DatabaseChanged,
                     [&](EDatabaseChange change, uint32_t) {
                         if (change == EDatabaseChange::kStructureAboutToChange) {
                             messages.BeginRebuild();
                             signalRows.BeginRebuild();
                         } else if (change == EDatabaseChange::kStructureChanged) {
                             tree.Sync();
                             messages.EndRebuild(&db);
                             signalRows.EndRebuild(&db);
                         }
                     });
    QObject::connect(&m_first, &CKestrel2Doc::KeysChanged,
                     [&](const kestrel::CKeyMap& oldToNew) { results.MapKeys(oldToNew); });
    kestrel::CSIGData* temperature = FindSignal(m_first, "EngineData", "Temperature");
    ASSERT_TRUE(
        m_first.PushEdit(std::make_unique<CDeleteElementCommand>(&m_first, temperature->m_nKey)));
    EXPECT_EQ(signalRows.rowCount(), 2);
    m_first.UndoStack()->undo();
    EXPECT_EQ(signalRows.rowCount(), 3);

    tree.SetDatabase(nullptr);
    messages.SetDatabase(nullptr);
    signalRows.SetDatabase(nullptr);
    results.Clear();
    EXPECT_EQ(results.rowCount(), 0);
}

}  // namespace
}  // namespace kestrel::ui::test
