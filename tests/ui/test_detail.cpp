// The detail pane: the tab strip, the four pages filled from a database, the
// selection shown on its page (mouse and keyboard), the layout grid's cells
// for Intel and Motorola signals, the splitter bars and their limits.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTreeWidget>

#include "PaneTestSupport.h"
#include "ui/panes/detail/AttrTab.h"
#include "ui/panes/detail/MsgSigStatic.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/PrjTab.h"
#include "ui/panes/detail/SheetsWnd.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/detail/ValueDescTable.h"

namespace kestrel::ui::test {
namespace {

using DetailTest = PaneTest;

// Reads one model row as display strings, one per column, so a whole row is compared with a list
// in one assertion.
QStringList RowTexts(const QAbstractItemModel* model, int row) {
    QStringList texts;
    for (int c = 0; c < model->columnCount(); ++c) {
        texts << model->index(row, c).data().toString();
    }
    return texts;
}

// The same for a tree item: its text in every column, in column order.
QStringList ItemTexts(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int c = 0; c < item->columnCount(); ++c) {
        texts << item->text(c);
    }
    return texts;
}

// Sends the page a press, a move and a release, as a drag with the mouse.
void Drag(QWidget* page, const QPoint& from, const QPoint& to) {
    // Each event goes to the page through sendEvent, so it is handled before the next line runs;
    // the global position is mapped from the page-local point so both coordinates agree.
    auto send = [page](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), page->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &event);
    };
    // The button is held for the press and the move; the release reports no buttons held, while
    // Qt::LeftButton stays the button that changed.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A vertical bar's position is its rectangle's left edge plus 2, a horizontal bar's its top edge
// plus 2; a bar expected at 300 must have its edge at 298.
int BarCentre(const CSplitBar& bar) {
    return bar.m_bVertical ? bar.m_rect.left() + 2 : bar.m_rect.top() + 2;
}

TEST_F(DetailTest, StripHitTestSelectsPagesAndDrawsTheCurrentTabLightGrey) {
    Open({DataFile("detail.dbc")});
    COutputWnd* detail = Detail();
    CSheetsWnd* strip = detail->Strip();
    // The strip is one pixel taller than kStripHeight and ends on the pane's bottom row.
    EXPECT_EQ(strip->height(), COutputWnd::kStripHeight + 1);
    EXPECT_EQ(strip->geometry().bottom(), detail->height() - 1);
    // Misses return -1: x 50 at label height, 30 pixels past the last label's right edge, and a
    // point 5 pixels below the strip.
    EXPECT_EQ(strip->HitTestTab(50, 5), -1);
    EXPECT_EQ(strip->HitTestTab(strip->LabelRect(3).right() + 30, 5), -1);
    EXPECT_EQ(strip->HitTestTab(10, strip->height() + 5), -1);
    // Tabs are visited out of order, so each click switches from a different page than the one
    // before.
    for (int tab : {2, 0, 3, 1}) {
        const QRect label = strip->LabelRect(tab);
        EXPECT_EQ(strip->HitTestTab(label.center().x(), 3), tab);
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(label.center().x(), 3));
        EXPECT_EQ(detail->CurrentPage(), tab);
        for (int page = 0; page < 4; ++page) {
            EXPECT_EQ(detail->Page(page)->isVisible(), page == tab) << tab << " " << page;
        }
        const QImage image = strip->grab().toImage();
        for (int other = 0; other < 4; ++other) {
            const QRect r = strip->LabelRect(other);
            // Each label's fill is sampled 5 pixels left of its rectangle at half the strip's
            // height: 192,192,192 for the current tab, 100,100,100 for every other.
            const QColor fill = image.pixelColor(r.left() - 5, strip->height() / 2);
            EXPECT_EQ(fill, other == tab ? QColor(192, 192, 192) : QColor(100, 100, 100))
                << "tab " << other << " current " << tab;
        }
    }
    Shot(strip, QStringLiteral("strip"));
    // Index 4 is past the four pages; after it no page is visible.
    detail->ShowPage(4);
    for (int page = 0; page < 4; ++page) {
        EXPECT_FALSE(detail->Page(page)->isVisible());
    }
}

TEST_F(DetailTest, ProjectAndAttributePagesShowDefinitionsAndTheNetworkComment) {
    Open({DataFile("detail.dbc")});
    CPrjTAB* prj = Detail()->ProjectPage();
    EXPECT_EQ(prj->CommentEdit()->toPlainText(), QStringLiteral("Network comment"));
    EXPECT_FALSE(prj->CommentEdit()->isReadOnly());  // typed comments are stored
    ASSERT_EQ(prj->AttributeList()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(prj->AttributeList()->topLevelItem(0)),
              (QStringList{"0", "BusType", "CAN", "CAN FD", "STRING", ""}));
    // Filling leaves the first definition row selected.
    EXPECT_TRUE(prj->AttributeList()->topLevelItem(0)->isSelected());

    CATTRTab* attr = Detail()->AttributePage();
    ASSERT_EQ(attr->NodeList()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(attr->NodeList()->topLevelItem(0)),
              (QStringList{"0", "NodeLayer", "1", "INT", "Min:0 ~ Max:10"}));
    ASSERT_EQ(attr->MessageList()->topLevelItemCount(), 1);
    ASSERT_EQ(attr->SignalList()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(attr->SignalList()->topLevelItem(0)),
              (QStringList{"0", "SigMode", "Off", "ENUM", "Off On "}));
}

TEST_F(DetailTest, MessagePageListsInListBoxOrderAndShowsThePickedMessage) {
    Open({DataFile("detail.dbc")});
    COutputWnd* detail = Detail();
    detail->ShowPage(COutputWnd::kMessagePage);
    CMSGTab* msg = detail->MessagePage();
    CMessageListModel* model = msg->MessageModel();
    // Zeta, then Alpha right after it (same node), then Mid at its sorted place.
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(0).data().toString(), QStringLiteral("Zeta"));
    EXPECT_EQ(model->index(1).data().toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(model->index(2).data().toString(), QStringLiteral("Mid"));

    QListView* list = msg->MessageList();
    const QRect first = list->visualRect(model->index(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    // One click on Zeta's row puts it on the page, in the grid and in the comment edit.
    EXPECT_EQ(msg->ShownMessage(), Message("Zeta"));
    EXPECT_EQ(msg->Grid()->Message(), Message("Zeta"));
    EXPECT_EQ(msg->CommentEdit()->text(), QStringLiteral("Zeta comment"));
    EXPECT_FALSE(msg->CommentEdit()->isReadOnly());  // typed comments are stored
    ASSERT_EQ(msg->AttributeList()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(msg->AttributeList()->topLevelItem(0)),
              (QStringList{"0", "GenMsgCycleTime", "100", "20", "INT", "Min:0 ~ Max:1000"}));
    // The pick is the selection everywhere.
    EXPECT_EQ(Doc()->SelectedKey(), Message("Zeta")->m_nKey);
    EXPECT_EQ(Doc()->m_diagram.StateOf(*Message("Zeta")), 3);
    // The tree's current item follows the pick as well.
    EXPECT_EQ(Tree()->Tree()->currentIndex(), Tree()->FindItemByKey(Message("Zeta")->m_nKey));
    Shot(detail, QStringLiteral("message-page"));

    // The arrow keys pick too.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(msg->ShownMessage(), Message("Alpha"));
    EXPECT_EQ(msg->Grid()->Message(), Message("Alpha"));
    // Alpha has no comment, so the edit is cleared rather than keeping Zeta's text.
    EXPECT_EQ(msg->CommentEdit()->text(), QString());
    // No own value: the definition's row shows the default.
    ASSERT_EQ(msg->AttributeList()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(msg->AttributeList()->topLevelItem(0)),
              (QStringList{"0", "GenMsgCycleTime", "100", "100", "INT", "Min:0 ~ Max:1000"}));
    EXPECT_EQ(Doc()->SelectedKey(), Message("Alpha")->m_nKey);
}

TEST_F(DetailTest, SignalTableRowsTextsAndKeyboardSelection) {
    Open({DataFile("detail.dbc")});
    COutputWnd* detail = Detail();
    detail->ShowPage(COutputWnd::kSignalPage);
    CSIGTab* sig = detail->SignalPage();
    CSignalTableModel* model = sig->SignalModel();
    // Five rows: Mid's one signal, Alpha's two and Zeta's two.
    ASSERT_EQ(model->rowCount(), 5);
    // The message filled last stands first; each block in signal order.
    const QStringList expected[] = {
        {"0", "Mid", "Pressure", "n", "0", "12", "L", "0", "1", "0", "0", "4095", "\"bar\"",
         "Engine", "Integer"},
        {"0", "Alpha", "Mux", "M", "0", "4", "L", "0", "1", "0", "0", "15", "\"\"", "Brakes",
         "Integer"},
        {"1", "Alpha", "Val", "M", "8", "8", "L", "0", "1", "0", "0", "255", "\"\"", "Brakes",
         "Integer"},
        {"0", "Zeta", "Speed", "n", "0", "8", "L", "0", "1", "0", "0", "255", "\"km/h\"", "Brakes",
         "Integer"},
        {"1", "Zeta", "Temp", "n", "13", "12", "B", "1", "0.500000", "-40.000000", "-40.000000",
         "215.000000", "\"degC\"", "Brakes", "Float"},
    };
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(RowTexts(model, row), expected[row]) << row;
    }
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c) {
        headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(sig->SignalList()->columnWidth(c), CSignalTableModel::ColumnWidth(c));
    }
    EXPECT_EQ(headers, (QStringList{"I", "MSG", "Name", "Type", "StartBit", "Size", "ByteOrder",
                                    "Signed?", "Factor", "VOffset", "Minimum", "Maximum", "Unit",
                                    "Receiver", "SigvalType"}));
    // Filling leaves the row added last selected: Mid's Pressure.
    EXPECT_TRUE(sig->SignalList()->selectionModel()->isRowSelected(0, {}));

    QTableView* table = sig->SignalList();
    // The table takes focus first so the arrow keys move its current row; three Downs from row 0
    // reach row 3, Zeta's Speed.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(sig->ShownSignal(), Signal("Zeta", "Speed"));
    EXPECT_EQ(Doc()->SelectedKey(), Signal("Zeta", "Speed")->m_nKey);
    EXPECT_EQ(sig->CommentEdit()->toPlainText(), QStringLiteral("Speed comment"));
    // The value descriptions as value -> text pairs.
    CValueDescTable* descs = sig->ValueDescTable();
    ASSERT_EQ(descs->rowCount(), 2);
    EXPECT_EQ(descs->item(0, 0)->text(), QStringLiteral("0"));
    EXPECT_EQ(descs->item(0, 1)->text(), QStringLiteral("Stop"));
    EXPECT_EQ(descs->item(1, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(descs->item(1, 1)->text(), QStringLiteral("Go"));
    EXPECT_FALSE(sig->CommentEdit()->isReadOnly());  // typed comments are stored
    // An ENUM value the list does not name shows its number.
    ASSERT_EQ(sig->AttributeList()->topLevelItemCount(), 1);
    EXPECT_EQ(ItemTexts(sig->AttributeList()->topLevelItem(0)),
              (QStringList{"0", "SigMode", "Off", "7", "ENUM", "Off On "}));
    Shot(detail, QStringLiteral("signal-page"));

    // One more Down reaches row 4, Temp, whose SigMode value is shown by its name On.
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(sig->ShownSignal(), Signal("Zeta", "Temp"));
    EXPECT_EQ(ItemTexts(sig->AttributeList()->topLevelItem(0)),
              (QStringList{"0", "SigMode", "Off", "On", "ENUM", "Off On "}));
}

// Each signal covers the cells of the bits it occupies: Speed (Intel 0|8) all
// of byte 0; Temp (Motorola 13|12) bits 5..0 of byte 1 and 7..2 of byte 2.
TEST_F(DetailTest, LayoutGridPaintsEachSignalOverItsOwnBits) {
    Open({DataFile("detail.dbc")});
    COutputWnd* detail = Detail();
    detail->ShowPage(COutputWnd::kMessagePage);
    CMSGTab* msg = detail->MessagePage();
    ASSERT_TRUE(msg->SelectMessage(Message("Zeta")->m_nKey));
    CMSGSIGStatic* grid = msg->Grid();
    // The cells must be laid out over 12 pixels high before the grab, so a sample a quarter of the
    // way down each cell reads that cell's fill.
    ASSERT_GT(grid->CellRect(0, 0).height(), 12);
    const QImage image = grid->grab().toImage();
    const QColor white(255, 255, 255);
    // Colours go by signal order within the message: entry 0 for Speed, entry 1 for Temp.
    const QColor speed = CMSGSIGStatic::SignalColours()[0];
    const QColor temp = CMSGSIGStatic::SignalColours()[1];
    auto cellColour = [&](int byte, int bit) {
        const QRect cell = grid->CellRect(byte, bit);
        return image.pixelColor(cell.center().x(), cell.top() + cell.height() / 4);
    };
    for (int bit = 0; bit < 8; ++bit) {
        EXPECT_EQ(cellColour(0, bit), speed) << "byte 0 bit " << bit;
        // Temp's 12 bits split as 6 in byte 1 (bits 5 to 0) and 6 in byte 2 (bits 7 to 2); 6 + 6 =
        // 12, and every other bit of those bytes stays white.
        EXPECT_EQ(cellColour(1, bit), bit <= 5 ? temp : white) << "byte 1 bit " << bit;
        EXPECT_EQ(cellColour(2, bit), bit >= 2 ? temp : white) << "byte 2 bit " << bit;
        for (int byte = 3; byte < 8; ++byte) {
            EXPECT_EQ(cellColour(byte, bit), white) << "byte " << byte << " bit " << bit;
        }
    }
    // Lines run from the start bit towards the last: Intel leftward in its
    // row, Motorola rightward and on in the next row.
    const auto& shapes = grid->Shapes();
    ASSERT_EQ(shapes.size(), 2);
    ASSERT_EQ(shapes[0].m_spans.size(), 1);
    // Bit 0 is the rightmost cell of a row, so Speed's one span runs from the right edge of bit
    // 0's cell to the left edge of bit 7's.
    EXPECT_EQ(shapes[0].m_spans[0].m_nStartX, grid->CellRect(0, 0).right() + 1);
    EXPECT_EQ(shapes[0].m_spans[0].m_nEndX, grid->CellRect(0, 7).left());
    // Temp needs two spans: row 1 from bit 5's left edge to bit 0's right edge, then row 2 from
    // bit 7's left edge to bit 2's right edge.
    ASSERT_EQ(shapes[1].m_spans.size(), 2);
    EXPECT_EQ(shapes[1].m_spans[0].m_nRow, 1);
    EXPECT_EQ(shapes[1].m_spans[0].m_nStartX, grid->CellRect(1, 5).left());
    EXPECT_EQ(shapes[1].m_spans[0].m_nEndX, grid->CellRect(1, 0).right() + 1);
    EXPECT_EQ(shapes[1].m_spans[1].m_nRow, 2);
    EXPECT_EQ(shapes[1].m_spans[1].m_nStartX, grid->CellRect(2, 7).left());
    EXPECT_EQ(shapes[1].m_spans[1].m_nEndX, grid->CellRect(2, 2).right() + 1);
    Shot(grid, QStringLiteral("grid"));

    // Hovering names the signal; a double click shows it on the signal page.
    {
        // A move with no button held sets the tip; cell (2, 4) lies inside Temp's bits.
        const QPoint at = grid->CellRect(2, 4).center();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), grid->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &move);
    }
    EXPECT_EQ(grid->CurrentTip(), QStringLiteral("Temp"));
    // The double click switches to the signal page, makes Temp the table's current row and the
    // document's selection.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, grid->CellRect(2, 4).center());
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kSignalPage);
    CSIGTab* sig = detail->SignalPage();
    EXPECT_EQ(sig->SignalModel()->SignalAt(sig->SignalList()->currentIndex().row()),
              Signal("Zeta", "Temp"));
    EXPECT_EQ(sig->ShownSignal(), Signal("Zeta", "Temp"));
    EXPECT_EQ(Doc()->SelectedKey(), Signal("Zeta", "Temp")->m_nKey);
}

// The grid's outline stays inside the control at every size, also when the
// cells fill it exactly.
TEST(LayoutGridTest, KeepsItsRightAndBottomBorderAtEverySize) {
    CMSGSIGStatic grid;
    // The first size, the two sizes 1 and 7 pixels larger and a smaller fourth size all must keep
    // both outlines inside the image.
    for (const QSize size :
         {QSize(25 + 8 * 40, 15 + 8 * 20), QSize(25 + 8 * 40 + 1, 15 + 8 * 20 + 1),
          QSize(25 + 8 * 40 + 7, 15 + 8 * 20 + 7), QSize(26 + 8 * 33, 16 + 8 * 9)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        grid.resize(size);
        const QImage image = grid.grab().toImage();
        const QRect cells = grid.GridRect();
        // QRect::right() is left + width - 1, so left + width is the first column past the cells,
        // where the outline must be drawn; the same holds for bottom.
        const int right = cells.left() + cells.width();
        const int bottom = cells.top() + cells.height();
        // These asserts keep the pixel reads below inside the image.
        ASSERT_LT(right, image.width());
        ASSERT_LT(bottom, image.height());
        const QColor background = grid.palette().color(QPalette::Window);
        // The outline pixel must differ from both the window background and white, so a missing
        // line or plain cell fill fails.
        EXPECT_NE(image.pixelColor(right, cells.center().y()), background);
        EXPECT_NE(image.pixelColor(cells.center().x(), bottom), background);
        EXPECT_NE(image.pixelColor(right, cells.center().y()), QColor(Qt::white));
        EXPECT_NE(image.pixelColor(cells.center().x(), bottom), QColor(Qt::white));
    }
}

// Every bar of every page: dropped past either limit it stops at the limit,
// dropped between them it stays where it was dropped; the shares add up.
TEST_F(DetailTest, SplitterBarsStopAtTheirLimitsAndStayWhereDropped) {
    Open({DataFile("detail.dbc")});
    COutputWnd* detail = Detail();
    CSplitterPage* pages[] = {detail->ProjectPage(), detail->MessagePage(), detail->SignalPage(),
                              detail->AttributePage()};
    for (CSplitterPage* page : pages) {
        const size_t count = page->SplitBars().size();
        for (size_t i = 0; i < count; ++i) {
            const CSplitBar before = page->SplitBars()[i];
            ASSERT_LT(before.m_nLower, before.m_nUpper) << page->objectName().toStdString();
            // The third target is 7 pixels past the midpoint of the bar's allowed range.
            const int middle = (before.m_nLower + before.m_nUpper) / 2 + 7;
            for (int target : {-5000, 5000, middle}) {
                // The bar is read again before each drop because the drop before moved it; the
                // drag starts at its current centre.
                const CSplitBar bar = page->SplitBars()[i];
                const QPoint from = bar.m_rect.center();
                // A vertical bar moves along x and a horizontal one along y; the other coordinate
                // stays as it was.
                const QPoint to =
                    bar.m_bVertical ? QPoint(target, from.y()) : QPoint(from.x(), target);
                Drag(page, from, to);
                // With limits 100 and 400: -5000 gives 100, 5000 gives 400 and the middle target
                // (100 + 400) / 2 + 7 = 257 stays at 257.
                const int expected = std::clamp(target, bar.m_nLower, bar.m_nUpper);
                EXPECT_EQ(BarCentre(page->SplitBars()[i]), expected)
                    << page->objectName().toStdString() << " bar " << i << " to " << target;
                // After the release no bar is left marked as dragged.
                EXPECT_EQ(page->DraggedBar(), -1);
            }
        }
    }
    // After every drag the shares still add up to 1 within 1e-5: four on the message page, three
    // on the signal and attribute pages.
    const float* m = detail->MessagePage()->Fractions();
    EXPECT_NEAR(m[0] + m[1] + m[2] + m[3], 1.f, 1e-5);
    const float* s = detail->SignalPage()->Fractions();
    EXPECT_NEAR(s[0] + s[1] + s[2], 1.f, 1e-5);
    const float* a = detail->AttributePage()->Fractions();
    EXPECT_NEAR(a[0] + a[1] + a[2], 1.f, 1e-5);

    // Clearing the signal page puts its bars back.
    detail->ClearPages();
    EXPECT_FLOAT_EQ(s[0], 0.4f);
    EXPECT_FLOAT_EQ(s[1], 0.3f);
    EXPECT_FLOAT_EQ(s[3], 0.5f);
}

TEST_F(DetailTest, BarsWithoutRoomIgnoreADragAndNoControlGetsANegativeSize) {
    Open({DataFile("detail.dbc")});
    COutputWnd* detail = Detail();
    // The dock is floated first so the pane can be resized to 180 by 60 on its own.
    Frame()->PaneDock(CMainFrame::kDetailPane)->setFloating(true);
    detail->resize(180, 60);
    // Processing events applies the resize before any child size is read.
    QCoreApplication::processEvents();
    CSplitterPage* pages[] = {detail->ProjectPage(), detail->MessagePage(), detail->SignalPage(),
                              detail->AttributePage()};
    for (CSplitterPage* page : pages) {
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            EXPECT_GE(child->width(), 0);
            EXPECT_GE(child->height(), 0);
        }
        const std::vector<CSplitBar> bars = page->SplitBars();
        for (size_t i = 0; i < bars.size(); ++i) {
            // Only bars whose lower limit exceeds the upper one are dragged; bars with room are
            // skipped here.
            if (bars[i].m_nLower <= bars[i].m_nUpper) {
                continue;
            }
            // Geometries are recorded in child order and compared pairwise after the drag.
            const std::vector<QRect> before = [&] {
                std::vector<QRect> r;
                for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    r.push_back(child->geometry());
                }
                return r;
            }();
            Drag(page, bars[i].m_rect.center(), bars[i].m_rect.center() + QPoint(30, 30));
            EXPECT_EQ(page->DraggedBar(), -1);
            size_t k = 0;
            for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // The track line is left out of the comparison, but k still counts it so the other
                // children stay paired with their recorded geometry.
                if (child->objectName() != QStringLiteral("SplitterTrackLine")) {
                    EXPECT_EQ(child->geometry(), before[k]) << page->objectName().toStdString();
                }
                ++k;
            }
        }
    }
}

}  // namespace
}  // namespace kestrel::ui::test

namespace kestrel::ui::test {
namespace {

// A real file: every node, message and signal has its item and its row, and
// a signal picked in the tree is shown with its message in the grid.
TEST_F(DetailTest, CorpusFileFillsEveryPane) {
    QString missing;
    // When the corpus file is absent the path comes back empty with the reason in missing, and the
    // test is skipped rather than failed.
    const QString path = CorpusFile(QStringLiteral("opendbc/dbc_hyundai_2015_ccan.dbc"), &missing);
    if (path.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    Open({path});
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    // The detail dock gets 330 pixels of height and the tree 240 of width before the screenshots.
    Frame()->resizeDocks({Frame()->PaneDock(CMainFrame::kDetailPane)}, {330}, Qt::Vertical);
    Frame()->resizeDocks({Frame()->PaneDock(CMainFrame::kNodeTreePane)}, {240}, Qt::Horizontal);
    QCoreApplication::processEvents();
    kestrel::CDBCFileOperate& db = Db();
    const QModelIndex root = Tree()->Model()->index(0, 0);
    // The tree's root has one child per node; the message and signal pages have one row per
    // message and per signal of the database.
    EXPECT_EQ(Tree()->CountChildren(root), static_cast<int>(db.m_arrNodes.size()));
    EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(),
              static_cast<int>(db.CountMessages()));
    EXPECT_EQ(Detail()->SignalPage()->SignalModel()->rowCount(),
              static_cast<int>(db.CountSignals()));

    // A signal of a message with several signals.
    kestrel::CSIGData* picked = nullptr;
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            // Takes the third signal (index 2) of the first message, in node order, that has at
            // least six signals.
            if (picked == nullptr && message->m_arrSignals.size() >= 6) {
                picked = message->m_arrSignals[2].get();
            }
        }
    }
    ASSERT_NE(picked, nullptr);
    // The message's item is expanded first so the signal's row is shown in the tree when it is
    // clicked.
    Tree()->Tree()->expand(Tree()->FindItemByKey(picked->m_pMessage->m_nKey));
    ClickTreeItem(picked->m_nKey);
    EXPECT_EQ(Detail()->CurrentPage(), COutputWnd::kSignalPage);
    EXPECT_EQ(Detail()->SignalPage()->ShownSignal(), picked);
    Shot(Frame(), QStringLiteral("window-signal"));
    // Clicking the message's item then shows that message in the message page's grid.
    ClickTreeItem(picked->m_pMessage->m_nKey);
    EXPECT_EQ(Detail()->MessagePage()->Grid()->Message(), picked->m_pMessage);
    Shot(Frame(), QStringLiteral("window-message"));
}

}  // namespace
}  // namespace kestrel::ui::test
