// The search pane: what a search finds and in which order, the combo box's
// list, result clicks, and results that belong to their document.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

#include "UiTestSupport.h"
#include "core/model/Database.h"
#include "ui/document/EditStep.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/properties/PropertiesWnd.h"
#include "ui/panes/search/SearchView.h"

namespace kestrel::ui::test {
namespace {

// Fixture for the search pane. It types into the combo box and calls OnSearch, reads each result
// row as an "I Name Type" string, clicks a row's Name cell and finds an open document by title. A
// model tester is attached on the first search and dropped in TearDown.
class SearchTest : public AppTest {
  protected:
    // Looked up on every call through the frame's search dock, so it follows the frame of the
    // current Start; qobject_cast gives null if that dock holds some other widget.
    CSearchView* Pane() const {
        return qobject_cast<CSearchView*>(Frame()->PaneDock(CMainFrame::kSearchPane)->widget());
    }
    QStringList Search(const QString& text) {
        // Made only once, on the first search, because the pane and its model exist only after
        // Start. Fatal mode stops the test at the first broken model rule.
        if (!m_pTester) {
            // The result model keeps Qt's model rules through every search,
            // renumbering and removal of the test.
            m_pTester = std::make_unique<QAbstractItemModelTester>(
                Pane()->List()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        }
        // OnSearch is called directly rather than through a button, so the rows can be read
        // straight after it returns.
        Pane()->ComboBox()->setEditText(text);
        Pane()->OnSearch();
        return Rows();
    }
    // Every result row as "I Name Type".
    QStringList Rows() const {
        QStringList rows;
        const QAbstractItemModel* model = Pane()->List()->model();
        // Reads the first three columns of each row. For example, row 0 of good.dbc after
        // searching "e" gives "0 Engine NODE".
        for (int r = 0; r < model->rowCount(); ++r) {
            rows.append(QStringLiteral("%1 %2 %3")
                            .arg(model->index(r, 0).data().toString(),
                                 model->index(r, 1).data().toString(),
                                 model->index(r, 2).data().toString()));
        }
        return rows;
    }
    void ClickRow(int row) {
        QTableView* list = Pane()->List();
        // Scrolls first so that the cell is inside the viewport; otherwise visualRect would give a
        // point outside it and the click would miss.
        list->scrollTo(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(row, 1)).center());
    }
    void TearDown() override {
        // The tester is released before AppTest::TearDown so it does not outlive the model it
        // watches.
        m_pTester.reset();
        AppTest::TearDown();
    }
    std::unique_ptr<QAbstractItemModelTester> m_pTester;
    // Returns the first open document whose title matches, or nullptr when none does; callers
    // assert on the result.
    CKestrel2Doc* DocumentTitled(const QString& title) const {
        for (CKestrel2Doc* doc : m_pApp->Documents()) {
            if (doc->Title() == title) return doc;
        }
        return nullptr;
    }
};

TEST_F(SearchTest, FindsNamesByExactPartInTreeOrder) {
    Start({DataFile("good.dbc")});
    ASSERT_NE(Pane(), nullptr);
    QComboBox* combo = Pane()->ComboBox();
    // A fresh pane shows the prompt text in the combo box before any search.
    EXPECT_EQ(combo->currentText(), QStringLiteral("Please Input"));
    const QStringList headers = {Pane()->List()->model()->headerData(0, Qt::Horizontal).toString(),
                                 Pane()->List()->model()->headerData(1, Qt::Horizontal).toString(),
                                 Pane()->List()->model()->headerData(2, Qt::Horizontal).toString()};
    EXPECT_EQ(headers, (QStringList{"I", "Name", "Type"}));

    // Each case pairs a search text with the rows it must give. The order of the cases also fixes
    // the combo list that is checked after the loop.
    const struct {
        const char* text;
        QStringList rows;
    } cases[] = {
        {"e",
         {"0 Engine NODE", "1 EngineData MSG", "2 Speed SIG", "3 Temperature SIG", "4 Brakes NODE",
          "5 BrakeData MSG", "6 Pressure SIG", "7 Vector__XXX NODE"}},
        {"Brake", {"0 Brakes NODE", "1 BrakeData MSG"}},
        {"BRAKE", {}},         // letter case counts
        {"Please Input", {}},  // the prompt is searched like any text
        {"",
         {"0 Engine NODE", "1 EngineData MSG", "2 Speed SIG", "3 Temperature SIG", "4 Brakes NODE",
          "5 BrakeData MSG", "6 Pressure SIG", "7 Vector__XXX NODE"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Search(QString::fromLatin1(c.text)), c.rows) << c.text;
    }
    // Each search put its text first in the list, the prompt last.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    // Five searches give five entries, newest first ("" down to "e"), followed by the pane's
    // original prompt item. The searched "Please Input" is a separate entry, which makes six
    // items.
    EXPECT_EQ(items, (QStringList{"", "Please Input", "BRAKE", "Brake", "e", "Please Input"}));
    // Searched again so that the even-row highlight checked next comes from a fresh result list.
    Search(QStringLiteral("e"));
    // Rows with an even index come in selected until the first click.
    EXPECT_TRUE(Pane()->Results()->EvenRowsSelected());
    // Row 2 is even, so its Name cell carries the palette's highlight brush; odd row 1 has no
    // background at all.
    EXPECT_EQ(Pane()->Results()->index(2, 1).data(Qt::BackgroundRole),
              QVariant(QApplication::palette().brush(QPalette::Highlight)));
    EXPECT_FALSE(Pane()->Results()->index(1, 1).data(Qt::BackgroundRole).isValid());
    // Saves a picture of the search dock under this name.
    Shot(Frame()->PaneDock(CMainFrame::kSearchPane), QStringLiteral("search-results"));
}

TEST_F(SearchTest, NewSignalNamesAreFoundAsWritten) {
    Start({DataFile("good.dbc")});
    CKestrel2Doc* doc = m_pApp->Documents().front();
    // The first message of the first node; its first two signals are renamed through the undoable
    // edit path.
    auto& engine = *doc->m_database.m_arrNodes[0]->m_arrMessages[0];
    for (const auto& [signal, name] : {std::pair{engine.m_arrSignals[0].get(), "NewSIG_1"},
                                       std::pair{engine.m_arrSignals[1].get(), "NewSIG1"}}) {
        CSignalFields fields = CSignalFields::Of(*signal);
        fields.m_szName = name;
        // PushEdit returning true means the rename was applied, so the search below sees the new
        // names.
        ASSERT_TRUE(
            doc->PushEdit(std::make_unique<CSignalFieldsCommand>(doc, signal->m_nKey, fields)));
    }
    // "NewSIG_" matches only NewSIG_1 because the underscore is matched literally. "NewSIG"
    // matches both, in signal order.
    EXPECT_EQ(Search(QStringLiteral("NewSIG_")), QStringList{"0 NewSIG_1 SIG"});
    EXPECT_EQ(Search(QStringLiteral("NewSIG")), (QStringList{"0 NewSIG_1 SIG", "1 NewSIG1 SIG"}));
}

TEST_F(SearchTest, ANewDocumentFindsNothing) {
    Start();
    // A new document has nothing in it, so even the empty text, which matches everything in
    // good.dbc, gives no rows.
    EXPECT_TRUE(Search(QString()).isEmpty());
    // The empty text just searched becomes the first combo entry.
    EXPECT_EQ(Pane()->ComboBox()->itemText(0), QString());
}

// A result click is a pick like any other: every pane shows the element, the
// search pane stays in front, and the list is not scrolled sideways.
TEST_F(SearchTest, AClickSelectsTheElementInEveryPane) {
    Start({DataFile("good.dbc")});
    // The frame is sized and shown so that the list has real geometry for the mouse click.
    Frame()->resize(1200, 800);
    Frame()->show();
    CKestrel2Doc* doc = m_pApp->Documents().front();
    auto* properties =
        qobject_cast<CPropertiesWnd*>(Frame()->PaneDock(CMainFrame::kPropertyPane)->widget());
    QDockWidget* searchDock = Frame()->PaneDock(CMainFrame::kSearchPane);
    searchDock->raise();
    QCoreApplication::processEvents();
    Search(QStringLiteral("Temperature"));
    // The spies are made after the search, so they count only what the click emits.
    QSignalSpy selections(doc, &CKestrel2Doc::SelectionChanged);
    QSignalSpy panes(doc, &CKestrel2Doc::PanesSelect);
    // The list is narrower than its columns; the user clicks the Name cell,
    // which does not fit.
    QTableView* list = Pane()->List();
    // At 200 pixels the columns no longer fit, which gives the list a horizontal scroll bar.
    list->resize(200, list->height());
    QCoreApplication::processEvents();
    // Preconditions for the test: the list can scroll sideways, starts at the left, and the Name
    // cell runs past the viewport's right edge.
    ASSERT_GT(list->horizontalScrollBar()->maximum(), 0);
    list->horizontalScrollBar()->setValue(0);
    const QRect cell = list->visualRect(list->model()->index(0, 1));
    ASSERT_GT(cell.right(), list->viewport()->width());
    // Clicks 20 pixels into the cell, a point that is inside the viewport even though the cell is
    // not fully visible.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 20, cell.center().y()));
    // One click gives exactly one selection change and one request to the panes.
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(panes.count(), 1);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
    // The first click clears the even-row highlight.
    EXPECT_FALSE(Pane()->Results()->EvenRowsSelected());
    kestrel::CSIGData* temperature =
        doc->m_database.m_arrNodes[0]->m_arrMessages[0]->FindSignal("Temperature");
    // SelectionChanged carries the key of the picked element as its first argument.
    EXPECT_EQ(selections.front().front().toUInt(), temperature->m_nKey);
    EXPECT_EQ(doc->m_diagram.StateOf(*temperature), 3);
    EXPECT_EQ(doc->SelectedKey(), temperature->m_nKey);
    EXPECT_EQ(properties->Grid()->Value(CPropertiesWnd::kSigName), QStringLiteral("Temperature"));
    // The search dock is still at least partly visible after the pick, so no other pane has been
    // raised over it.
    EXPECT_FALSE(searchDock->visibleRegion().isEmpty());

    // A double click shows the row's index.
    Search(QString());
    // Earlier message boxes are cleared so that only the double click's box is counted.
    m_boxes.m_boxes.clear();
    ClickRow(3);  // the press that a double click follows
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualRect(list->model()->index(3, 1)).center());
    // Double-clicking row 3 shows a box whose text is the row's index, "3".
    EXPECT_EQ(m_boxes.Texts(), QStringList{QStringLiteral("3")});
}

TEST_F(SearchTest, ResultsBelongToTheirDocument) {
    Start({DataFile("good.dbc"), DataFile("overlap.dbc")});
    CKestrel2Doc* good = DocumentTitled(QStringLiteral("good.dbc"));
    CKestrel2Doc* overlap = DocumentTitled(QStringLiteral("overlap.dbc"));
    ASSERT_TRUE(good && overlap);
    Frame()->PaneDock(CMainFrame::kSearchPane)->raise();
    // The document opened last is the active one, so the search runs on overlap.dbc.
    ASSERT_EQ(Frame()->ActiveDocument(), overlap);
    EXPECT_EQ(Search(QStringLiteral("A1")), QStringList{"0 A1 SIG"});
    EXPECT_EQ(Pane()->ResultDocument(), overlap);

    // With the other document in front a click does nothing in either.
    Frame()->ActivateChildFrame(m_pApp->FramesOf(good).front());
    QSignalSpy goodSelections(good, &CKestrel2Doc::SelectionChanged);
    QSignalSpy overlapSelections(overlap, &CKestrel2Doc::SelectionChanged);
    ClickRow(0);
    // Neither document reacts, because the results belong to a document that is not in front.
    EXPECT_EQ(goodSelections.count(), 0);
    EXPECT_EQ(overlapSelections.count(), 0);

    // Back in front, the click selects.
    Frame()->ActivateChildFrame(m_pApp->FramesOf(overlap).front());
    ClickRow(0);
    EXPECT_EQ(overlapSelections.count(), 1);

    // Closing the results' document empties the list.
    m_pApp->CloseDocument(overlap);
    // Processes deferred deletions so that the pane sees the closed document as gone.
    FlushDeletes();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(Pane()->ResultDocument(), nullptr);
}

TEST_F(SearchTest, ARowOfARemovedElementGoesAndComesBackWithTheNextSearch) {
    Start({DataFile("good.dbc")});
    CKestrel2Doc* doc = m_pApp->Documents().front();
    // The key of EngineData, used to check that its row is still found after others are removed.
    const uint32_t engineData = doc->m_database.m_arrNodes[0]->m_arrMessages[0]->m_nKey;
    EXPECT_EQ(Search(QStringLiteral("e")).size(), 8);
    const uint32_t lastSignal =
        doc->m_database.m_arrNodes[0]->m_arrMessages[0]->m_arrSignals.back()->m_nKey;
    // Deletes Temperature, the last signal of EngineData. The list updates without a new search:
    // that row goes and the rows below move up by one, from 8 rows to 7.
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CDeleteElementCommand>(doc, lastSignal)));
    EXPECT_EQ(Rows(),
              (QStringList{"0 Engine NODE", "1 EngineData MSG", "2 Speed SIG", "3 Brakes NODE",
                           "4 BrakeData MSG", "5 Pressure SIG", "6 Vector__XXX NODE"}));
    // EngineData lies above the removed row, so it keeps row 1.
    EXPECT_EQ(Pane()->FindRowByKey(engineData), 1);
    doc->UndoStack()->undo();
    // Undo brings Temperature back in the document, and the next search lists all 8 rows again.
    EXPECT_EQ(Search(QStringLiteral("e")).size(), 8);
}

TEST_F(SearchTest, RowsFollowTheirElementsWhenOthersAreRenumbered) {
    Start({DataFile("good.dbc")});
    CKestrel2Doc* doc = m_pApp->Documents().front();
    kestrel::CMSGData* engine = doc->m_database.m_arrNodes[0]->m_arrMessages[0].get();
    kestrel::CSIGData* temperature = engine->FindSignal("Temperature");
    Frame()->PaneDock(CMainFrame::kSearchPane)->raise();
    EXPECT_EQ(Search(QStringLiteral("e")).size(), 8);
    // Deletes Speed, the first signal, while the list still holds the earlier results.
    ASSERT_TRUE(doc->PushEdit(
        std::make_unique<CDeleteElementCommand>(doc, engine->m_arrSignals.front()->m_nKey)));
    // Speed is gone; Temperature is now signal 1 and its row carries that key.
    EXPECT_EQ(Rows(), (QStringList{"0 Engine NODE", "1 EngineData MSG", "2 Temperature SIG",
                                   "3 Brakes NODE", "4 BrakeData MSG", "5 Pressure SIG",
                                   "6 Vector__XXX NODE"}));
    // Looking up Temperature by its renumbered key finds row 2, where its entry moved.
    EXPECT_EQ(Pane()->FindRowByKey(temperature->m_nKey), 2);
    QSignalSpy selections(doc, &CKestrel2Doc::SelectionChanged);
    ClickRow(2);
    ASSERT_EQ(selections.count(), 1);
    EXPECT_EQ(selections.front().front().toUInt(), temperature->m_nKey);
    // The new key still resolves to the same signal object, so the click picked the element itself
    // and not an old key.
    EXPECT_EQ(doc->m_database.FindByKey(temperature->m_nKey), temperature);
}

}  // namespace
}  // namespace kestrel::ui::test
