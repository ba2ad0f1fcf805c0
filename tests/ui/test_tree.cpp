// The node tree pane: items, keys and expansion built from a database, the
// click that selects an element everywhere, the Explorer menu's enabling,
// edits and closing documents.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <functional>

#include "PaneTestSupport.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/detail/MsgSigStatic.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/SheetsWnd.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/properties/PropertiesWnd.h"
#include "ui/panes/tree/ClipboardCommands.h"
#include "ui/panes/tree/ExplorerCommands.h"

namespace kestrel::ui::test {
namespace {

using TreeTest = PaneTest;

// Collects the display text of each child of parent, in row order, through the view's own
// CountChildren and ChildAt, so a test can compare a whole level of the tree with one list.
QStringList ChildTexts(const CNodeListView* view, const QModelIndex& parent) {
    QStringList texts;
    for (int i = 0; i < view->CountChildren(parent); ++i) {
        texts << view->ChildAt(parent, i).data().toString();
    }
    return texts;
}

// Opens detail.dbc and checks the built tree level by level: one root, its children in the order
// the file gives them, each item's key, and which items start expanded.
TEST_F(TreeTest, BuildsBusNodesMessagesAndSignalsWithKeysAndExpandsTheLastOnes) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    ASSERT_NE(view, nullptr);
    CNodeTreeModel* model = view->Model();
    // Row 0 at the top level is the root; the rowCount of 1 just below proves nothing else sits
    // beside it.
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(root.data().toString(), QStringLiteral("CANBUS"));
    EXPECT_TRUE(root.data(Qt::FontRole).value<QFont>().bold());
    // The root carries a fixed key in the key role, as every other item carries its element's key.
    EXPECT_EQ(root.data(CNodeTreeModel::kKeyRole).toULongLong(), 0x80000000ull);

    // The reader adds the pseudo-node last.
    EXPECT_EQ(ChildTexts(view, root), (QStringList{"Engine", "Brakes", "Body", "Vector__XXX"}));
    const QModelIndex engine = view->ChildAt(root, 0);
    // Zeta comes before Alpha, so the model keeps the file's order and does not sort children by
    // name.
    EXPECT_EQ(ChildTexts(view, engine), (QStringList{"Zeta", "Alpha"}));
    EXPECT_EQ(ChildTexts(view, view->ChildAt(engine, 0)), (QStringList{"Speed", "Temp"}));
    // An invalid index counts as having no children, so the view counts from the root item and not
    // from the model's invisible top level.
    EXPECT_EQ(view->CountChildren(QModelIndex()), 0);

    // Every item carries its element's key, and finding by key gives it back.
    for (const auto& node : Db().m_arrNodes) {
        // Walks every signal of every message of every node, so a single item whose key, name or
        // parent is off fails the test.
        for (const auto& message : node->m_arrMessages) {
            for (const auto& signal : message->m_arrSignals) {
                const QModelIndex item = view->FindItemByKey(signal->m_nKey);
                ASSERT_TRUE(item.isValid());
                EXPECT_EQ(item.data(CNodeTreeModel::kKeyRole).toULongLong(), signal->m_nKey);
                EXPECT_EQ(item.data().toString().toStdString(), signal->m_szName);
                // The parent of each signal item must be the very item found for its message,
                // which proves signals nest under their own message and not under another one with
                // the same name.
                EXPECT_EQ(model->parent(item), view->FindItemByKey(message->m_nKey));
            }
        }
    }
    // Only the last message inserted (Mid) is open (the last node has no
    // items to show).
    CViewTree* tree = view->Tree();
    EXPECT_TRUE(tree->isExpanded(root));
    EXPECT_TRUE(tree->isExpanded(view->FindItemByKey(Message("Mid")->m_nKey)));
    EXPECT_FALSE(tree->isExpanded(view->FindItemByKey(Message("Alpha")->m_nKey)));
    EXPECT_FALSE(tree->isExpanded(engine));
    // The second node (Brakes in the order checked above) stays collapsed even though it follows
    // the expanded root.
    EXPECT_FALSE(tree->isExpanded(view->FindItemByKey(Db().m_arrNodes[1]->m_nKey)));
    EXPECT_FALSE(tree->isExpanded(view->FindItemByKey(Message("Zeta")->m_nKey)));

    // The legend is compared exactly, tab and line break included, so any change to its spacing
    // fails here.
    EXPECT_EQ(view->Legend()->text(), QStringLiteral("  Node \t\n    With Send MSGs"));
    // Right after opening, with nothing picked yet, the toolbar holds three actions and every one
    // of them is disabled.
    ASSERT_EQ(view->ToolBar()->actions().size(), 3);
    for (QAction* action : view->ToolBar()->actions()) {
        EXPECT_FALSE(action->isEnabled());
    }
    // Everything is expanded only after the expansion checks, so the screenshot shows every level
    // without changing what was tested.
    Tree()->Tree()->expandAll();
    Shot(view, QStringLiteral("tree"));
}

TEST_F(TreeTest, NewDocumentShowsTheRootAlone) {
    // Opens no file, then creates an empty document; processEvents lets the tree pick up the new
    // document before it is read.
    Open({});
    m_pApp->OnFileNew();
    QCoreApplication::processEvents();
    const QModelIndex root = Tree()->Model()->index(0, 0);
    EXPECT_EQ(root.data().toString(), QStringLiteral("CANBUS"));
    EXPECT_EQ(Tree()->CountChildren(root), 0);
}

// A click selects through the document: display state 3, and the detail pane
// shows the element's page with the element's content.
TEST_F(TreeTest, ClickSelectsTheElementEverywhere) {
    Open({DataFile("detail.dbc")});
    COutputWnd* detail = Detail();
    kestrel::CSIGData* speed = Signal("Zeta", "Speed");
    kestrel::CMSGData* alpha = Message("Alpha");
    kestrel::CNODEData* brakes = Db().m_arrNodes[1].get();

    // The same element is then checked in the document, the diagram and the detail pane, which all
    // follow the one click.
    ClickTreeItem(speed->m_nKey);
    EXPECT_EQ(Doc()->SelectedKey(), speed->m_nKey);
    EXPECT_EQ(Doc()->m_diagram.StateOf(*speed), 3);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kSignalPage);
    EXPECT_TRUE(detail->SignalPage()->isVisible());
    CSIGTab* sig = detail->SignalPage();
    const QModelIndex row = sig->SignalList()->currentIndex();
    EXPECT_EQ(sig->SignalModel()->SignalAt(row.row()), speed);
    // The row under the signal list's current index is also the selected row, so the list's
    // highlight and its current row agree.
    EXPECT_TRUE(sig->SignalList()->selectionModel()->isRowSelected(row.row(), {}));
    EXPECT_EQ(sig->ShownSignal(), speed);  // its attributes and comment too

    ClickTreeItem(alpha->m_nKey);
    EXPECT_EQ(Doc()->SelectedKey(), alpha->m_nKey);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kMessagePage);
    CMSGTab* msg = detail->MessagePage();
    EXPECT_EQ(msg->MessageModel()->MessageAt(msg->MessageList()->currentIndex().row()), alpha);
    EXPECT_EQ(msg->Grid()->Message(), alpha);  // the grid follows the selection
    EXPECT_EQ(msg->ShownMessage(), alpha);

    // A node has no page of its own in the detail pane; the project page is shown for it, as it is
    // for the bus below.
    ClickTreeItem(brakes->m_nKey);
    EXPECT_EQ(Doc()->SelectedKey(), brakes->m_nKey);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kProjectPage);

    // The root stands for the bus: the highlight never parts from the
    // selection, so the root selects the bus, as a click on it in the diagram
    // does.
    ClickTreeItem(kestrel::kBusKey);
    EXPECT_EQ(Doc()->SelectedKey(), kestrel::kBusKey);
    EXPECT_EQ(Doc()->m_diagram.StateOf(Db().m_bus), kestrel::kStateSelected);
    // Selecting the bus returns Brakes to the normal state, so only one element holds the selected
    // state at a time.
    EXPECT_EQ(Doc()->m_diagram.StateOf(*brakes), kestrel::kStateNormal);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kProjectPage);
}

// Clicks that land on a row but not on its label must change nothing; both cases run in turn on
// the same tree, and each must leave Speed selected, current and alone in the selection.
TEST_F(TreeTest, ClicksBesideALabelLeaveTheHighlightOnTheSelection) {
    Open({DataFile("detail.dbc")});
    CViewTree* tree = Tree()->Tree();
    const uint32_t speed = Signal("Zeta", "Speed")->m_nKey;
    const uint32_t temp = Signal("Zeta", "Temp")->m_nKey;
    ClickTreeItem(speed);
    ASSERT_EQ(Doc()->SelectedKey(), speed);
    // Temp's row is the target of both cases, so a wrongly handled click would move the selection
    // to Temp.
    const QRect row = tree->visualRect(Tree()->FindItemByKey(temp));
    struct Case {
        const char* where;
        std::function<void()> act;
    } cases[] = {
        {"right of the label",
         [&] {
             // x = viewport width − 4 lies on Temp's row but at the far right edge, beyond the
             // text of its label.
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                               QPoint(tree->viewport()->width() - 4, row.center().y()));
         }},
        {"dragged from a label onto another item",
         [&] {
             const QRect from = tree->visualRect(Tree()->FindItemByKey(speed));
             // The press lands 24 px into Speed's row, on its label; the release lands at the same
             // offset in Temp's row, so the gesture is a drag from one label onto the other.
             QTest::mousePress(tree->viewport(), Qt::LeftButton, {},
                               QPoint(from.left() + 24, from.center().y()));
             // The move is built by hand so that its buttons state carries the held left button,
             // and the tree sees a drag rather than a hover.
             QMouseEvent move(
                 QEvent::MouseMove, QPointF(row.left() + 24, row.center().y()),
                 tree->viewport()->mapToGlobal(QPointF(row.left() + 24, row.center().y())),
                 Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(tree->viewport(), &move);
             QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {},
                                 QPoint(row.left() + 24, row.center().y()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        c.act();
        EXPECT_EQ(Doc()->SelectedKey(), speed);
        EXPECT_EQ(tree->currentIndex(), Tree()->FindItemByKey(speed));
        // The selection list must hold Speed's item and nothing else, so no second row is
        // highlighted by the drag.
        EXPECT_EQ(tree->selectionModel()->selectedIndexes(),
                  QModelIndexList{Tree()->FindItemByKey(speed)});
    }
    // The branch button still opens a node, and only opens it.
    const QModelIndex first = Tree()->FindItemByKey(Db().m_arrNodes[0]->m_nKey);
    tree->collapse(first);
    const QRect firstRow = tree->visualRect(first);
    // Half an indentation left of the row's rectangle is the branch indicator column; with an
    // indentation of 20 the click lands 10 px left of the row.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(firstRow.left() - tree->indentation() / 2, firstRow.center().y()));
    EXPECT_TRUE(tree->isExpanded(first));
    // Expanding through the branch button does not pick: both the selection and the current item
    // stay on Speed.
    EXPECT_EQ(Doc()->SelectedKey(), speed);
    EXPECT_EQ(tree->currentIndex(), Tree()->FindItemByKey(speed));
    // A click on the label itself still selects.
    ClickTreeItem(temp);
    EXPECT_EQ(Doc()->SelectedKey(), temp);
    EXPECT_EQ(tree->currentIndex(), Tree()->FindItemByKey(temp));
}

TEST_F(TreeTest, AClickBringsThePropertyGridInFrontOfTheSearchPane) {
    Open({DataFile("detail.dbc")});
    QDockWidget* properties = Frame()->PaneDock(CMainFrame::kPropertyPane);
    QDockWidget* search = Frame()->PaneDock(CMainFrame::kSearchPane);
    // The tab bar of the two panes names the one in front.
    auto inFront = [&] {
        for (const QTabBar* bar : Frame()->findChildren<QTabBar*>()) {
            for (int i = 0; i < bar->count(); ++i) {
                if (bar->tabText(i) == properties->windowTitle()) {
                    return bar->tabText(bar->currentIndex());
                }
            }
        }
        return QString();
    };
    // The search pane is raised and asserted in front first, so the later check measures the
    // effect of the click alone.
    search->raise();
    QCoreApplication::processEvents();
    ASSERT_EQ(inFront(), search->windowTitle());
    ClickTreeItem(Signal("Zeta", "Speed")->m_nKey);
    QCoreApplication::processEvents();
    EXPECT_EQ(inFront(), properties->windowTitle());
}

TEST_F(TreeTest, TheKeyboardAndTheRightButtonPickWhatTheTreeHighlights) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    CViewTree* tree = view->Tree();
    COutputWnd* detail = Detail();
    const uint32_t speed = Signal("Zeta", "Speed")->m_nKey;
    const uint32_t temp = Signal("Zeta", "Temp")->m_nKey;
    const uint32_t zeta = Message("Zeta")->m_nKey;
    const uint32_t alpha = Message("Alpha")->m_nKey;
    tree->expandAll();
    tree->setFocus();
    // Checks that the document's selection, the view's caret, the tree's only selected item and
    // the detail page all name the same key; for kinds other than signal and message the detail
    // page is not checked.
    auto expectShown = [&](uint32_t key) {
        EXPECT_EQ(Doc()->SelectedKey(), key);
        EXPECT_EQ(view->CaretKey(), key);
        EXPECT_EQ(tree->selectionModel()->selectedIndexes(),
                  QModelIndexList{view->FindItemByKey(key)});
        const kestrel::CDBCElementBase* element = Db().FindByKey(key);
        if (element->GetKind() == kestrel::kKindSignal) {
            EXPECT_EQ(detail->CurrentPage(), COutputWnd::kSignalPage);
            EXPECT_EQ(detail->SignalPage()->ShownSignal(), element);
        } else if (element->GetKind() == kestrel::kKindMessage) {
            EXPECT_EQ(detail->CurrentPage(), COutputWnd::kMessagePage);
            EXPECT_EQ(detail->MessagePage()->ShownMessage(), element);
        }
    };
    // Sends one key, records whether the Explorer menu came up, then hides it so the next step
    // starts with no menu open; the key click returns with the menu still showing.
    auto menuKey = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(tree, key, modifiers);
        const bool shown = view->ExplorerMenu()->isVisible();
        view->ExplorerMenu()->hide();
        return shown;
    };

    // Before anything was picked, the menu keys open the menu of the
    // highlighted item (the bus when there is none).
    ASSERT_TRUE(menuKey(Qt::Key_Menu, {}));
    EXPECT_EQ(view->MenuKind(), kestrel::kKindBus);
    EXPECT_TRUE(view->MenuAction(ID_ADD_NODE)->isEnabled());

    ClickTreeItem(speed);
    expectShown(speed);
    // Arrow keys pick as they move: Down from Speed reaches Temp, and two Ups go Temp, Speed, then
    // Zeta, the message row just above its first signal.
    QTest::keyClick(tree, Qt::Key_Down);
    expectShown(temp);
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Up);
    expectShown(zeta);
    // Shift+F10 and the menu key: the menu of the highlighted message.
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } menuKeys[] = {{Qt::Key_F10, Qt::ShiftModifier}, {Qt::Key_Menu, {}}};
    for (const Case& c : menuKeys) {
        // Streaming the key names the failing case, since both cases run through the same checks.
        ASSERT_TRUE(menuKey(c.key, c.modifiers)) << c.key;
        EXPECT_EQ(view->MenuKind(), kestrel::kKindMessage);
        EXPECT_TRUE(view->MenuAction(ID_ADD_SIGNAL)->isEnabled());
        EXPECT_FALSE(view->MenuAction(ID_ADD_MESSAGE)->isEnabled());
    }

    // Enter and Space pick a highlight that was moved without picking.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        // Selection is first put back on Speed, then only the current index is moved to Alpha with
        // NoUpdate, so the highlight moves without picking; Enter or Space must then pick Alpha.
        Doc()->SelectElement(speed, nullptr);
        tree->selectionModel()->setCurrentIndex(view->FindItemByKey(alpha),
                                                QItemSelectionModel::NoUpdate);
        QTest::keyClick(tree, key);
        expectShown(alpha);
    }

    // A right click picks the item under the pointer, and its menu is that
    // item's, not the last one's.
    const QModelIndex tempItem = view->FindItemByKey(temp);
    // Scrolling first keeps Temp's rectangle inside the viewport, so the point sent below lies on
    // the item.
    tree->scrollTo(tempItem);
    const QPoint at = tree->visualRect(tempItem).center();
    // The context menu event is sent straight to the viewport with the local point and its global
    // mapping, as a right click delivers it.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &rightClick);
    EXPECT_TRUE(view->ExplorerMenu()->isVisible());
    view->ExplorerMenu()->hide();
    expectShown(temp);
    EXPECT_EQ(view->MenuKind(), kestrel::kKindSignal);
    EXPECT_FALSE(view->MenuAction(ID_ADD_SIGNAL)->isEnabled());
    EXPECT_TRUE(view->MenuAction(ID_EDIT_ELEMENT)->isEnabled());
    // The tree keeps the keyboard focus after the menu is hidden.
    EXPECT_TRUE(tree->hasFocus());
    Shot(Frame(), QStringLiteral("tree-keyboard-pick"));
}

TEST_F(TreeTest, SelectionMadeElsewhereMovesTheTreeHighlight) {
    Open({DataFile("detail.dbc")});
    kestrel::CSIGData* pressure = Signal("Mid", "Pressure");
    // A selection made through the document moves the tree's current index to the selected signal.
    Doc()->SelectElement(pressure->m_nKey, nullptr);
    EXPECT_EQ(Tree()->Tree()->currentIndex(), Tree()->FindItemByKey(pressure->m_nKey));
}

TEST_F(TreeTest, ExplorerMenuEnablesByKind) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    CViewTree* tree = view->Tree();
    // Opens the Explorer menu at the centre of the item's rectangle through OpenContextMenu and
    // hides it at once; the menu's kind and its actions' enabled states stay readable afterwards.
    auto rightClick = [&](uint32_t key) {
        const QModelIndex index = view->FindItemByKey(key);
        tree->scrollTo(index);
        view->OpenContextMenu(tree->visualRect(index).center(), false);
        view->ExplorerMenu()->hide();
    };
    // Every command checked below; each must have an action in the menu before any enabling is
    // tested.
    const int ids[] = {ID_ADD_NODE,   ID_ADD_MESSAGE,   ID_ADD_SIGNAL,     ID_EDIT_ELEMENT,
                       ID_EDIT_CLEAR, ID_EDIT_CUT_ITEM, ID_EDIT_COPY_ITEM, ID_EDIT_PASTE_ITEM};
    for (int id : ids) {
        ASSERT_NE(view->MenuAction(id), nullptr) << id;
    }
    // The label is compared exactly, so it must have four dots.
    EXPECT_EQ(view->MenuAction(ID_EDIT_ELEMENT)->text(), QStringLiteral("Edit...."));

    // The frame connects the editing commands; Paste waits for something to paste.
    QApplication::clipboard()->setText(QStringLiteral(" SG_ A : 0|8@1+ (1,0) [0|255] \"\" X"));
    struct Case {
        uint32_t key;
        int kind;
        std::vector<int> enabled;
    };
    // Each case lists the commands that must be enabled; every other id must be disabled, so a
    // signal, for example, offers none of the three Add commands.
    const Case cases[] = {
        {kestrel::kBusKey, kestrel::kKindBus, {ID_ADD_NODE, ID_EDIT_PASTE_ITEM}},
        {Db().m_arrNodes[0]->m_nKey,
         kestrel::kKindNode,
         {ID_ADD_MESSAGE, ID_EDIT_ELEMENT, ID_EDIT_CLEAR, ID_EDIT_CUT_ITEM, ID_EDIT_COPY_ITEM,
          ID_EDIT_PASTE_ITEM}},
        {Message("Zeta")->m_nKey,
         kestrel::kKindMessage,
         {ID_ADD_SIGNAL, ID_EDIT_ELEMENT, ID_EDIT_CLEAR, ID_EDIT_CUT_ITEM, ID_EDIT_COPY_ITEM,
          ID_EDIT_PASTE_ITEM}},
        {Signal("Zeta", "Temp")->m_nKey,
         kestrel::kKindSignal,
         {ID_EDIT_ELEMENT, ID_EDIT_CLEAR, ID_EDIT_CUT_ITEM, ID_EDIT_COPY_ITEM, ID_EDIT_PASTE_ITEM}},
    };
    for (const Case& c : cases) {
        rightClick(c.key);
        EXPECT_EQ(view->MenuKind(), c.kind);
        // The right click also moves the tree's current index to the clicked item.
        EXPECT_EQ(tree->currentIndex(), view->FindItemByKey(c.key));
        for (int id : ids) {
            const bool expected =
                std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(view->MenuAction(id)->isEnabled(), expected)
                << "kind " << c.kind << " id " << id;
        }
    }
    // Empty space below the items is the bus's: only the bus's commands (Add
    // Node, and Paste with something on the clipboard) are offered, and they
    // act on the bus, now selected.
    view->OpenContextMenu(QPoint(5, tree->viewport()->height() - 2), false);
    view->ExplorerMenu()->hide();
    EXPECT_EQ(view->MenuKind(), kestrel::kKindBus);
    EXPECT_EQ(Doc()->SelectedKey(), kestrel::kBusKey);
    EXPECT_EQ(view->CaretKey(), kestrel::kBusKey);
    // The bus row of the cases is reused as the expected set, so both checks of the bus agree by
    // construction.
    const std::vector<int>& busCommands = cases[0].enabled;
    for (int id : ids) {
        EXPECT_EQ(view->MenuAction(id)->isEnabled(),
                  std::find(busCommands.begin(), busCommands.end(), id) != busCommands.end())
            << id;
    }
}

TEST_F(TreeTest, EditsRefreshItemsAndKeepExpansionAndSelection) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    kestrel::CMSGData* zeta = Message("Zeta");
    // Renames Zeta in place and tells the document that this one element changed; the tree's item
    // must show the new name.
    zeta->m_szName = "Omega";
    Doc()->NotifyChanged(EDatabaseChange::kElementChanged, zeta->m_nKey);
    EXPECT_EQ(view->FindItemByKey(zeta->m_nKey).data().toString(), QStringLiteral("Omega"));

    // The first node goes: the keys of the others move, the tree follows.
    kestrel::CMSGData* mid = Message("Mid");
    kestrel::CSIGData* pressure = Signal("Mid", "Pressure");
    Doc()->SelectElement(pressure->m_nKey, nullptr);
    // The deletion goes through the undo stack; mid and pressure are read again after it, so their
    // m_nKey gives each element's key after the renumbering.
    ASSERT_TRUE(Doc()->PushEdit(
        std::make_unique<CDeleteElementCommand>(Doc(), Db().m_arrNodes[0]->m_nKey)));

    const QModelIndex root = view->Model()->index(0, 0);
    EXPECT_EQ(ChildTexts(view, root), (QStringList{"Brakes", "Body", "Vector__XXX"}));
    // Mid was open before the deletion and stays open, and Pressure, selected beforehand, remains
    // the current item.
    EXPECT_TRUE(view->Tree()->isExpanded(view->FindItemByKey(mid->m_nKey)));
    EXPECT_EQ(view->Tree()->currentIndex(), view->FindItemByKey(pressure->m_nKey));
    EXPECT_EQ(view->Tree()->currentIndex().data().toString(), QStringLiteral("Pressure"));
    EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(), 1);
    EXPECT_EQ(Detail()->SignalPage()->SignalModel()->rowCount(), 1);
}

// Structure edits remove and insert the tree's rows: on a real file, every
// expanded item stays expanded and the tree stays where it was scrolled after
// each edit, its undo and its redo, whether the rows come or go.
TEST_F(TreeTest, StructureEditsKeepExpansionAndScrollPosition) {
    // CorpusFile gives an empty path when the file is absent and fills missing with the reason,
    // which the skip reports.
    QString missing;
    const QString path = CorpusFile(QStringLiteral("opendbc/dbc_hyundai_2015_ccan.dbc"), &missing);
    if (path.isEmpty()) {
        GTEST_SKIP() << missing.toStdString();
    }
    Open({path});
    CNodeListView* view = Tree();
    CViewTree* tree = view->Tree();
    CNodeTreeModel* model = view->Model();
    // Nodes of a few messages: the first scrolled out of sight above, the
    // second at the top (with its message of the fewest signals open), the
    // third below it.
    std::vector<kestrel::CNODEData*> nodes;
    // Keeps the nodes with 3 to 6 messages in database order; at least three are needed for the
    // above, middle and below roles.
    for (const auto& node : Db().m_arrNodes) {
        if (node->m_arrMessages.size() >= 3 && node->m_arrMessages.size() <= 6) {
            nodes.push_back(node.get());
        }
    }
    ASSERT_GE(nodes.size(), 3u);
    kestrel::CNODEData* node = nodes[1];
    // Picks the node's message with the fewest signals; the strict comparison keeps the first one
    // on a tie.
    kestrel::CMSGData* open = node->m_arrMessages.front().get();
    for (const auto& message : node->m_arrMessages) {
        if (message->m_arrSignals.size() < open->m_arrSignals.size()) {
            open = message.get();
        }
    }
    // Collapses everything, then expands the root and the five chosen elements, which is why
    // exactly five items are expanded below.
    tree->collapseAll();
    tree->expand(model->RootIndex());
    for (const kestrel::CDBCElementBase* element :
         std::initializer_list<const kestrel::CDBCElementBase*>{
             nodes[0], node, open, nodes[2], nodes[2]->m_arrMessages.front().get()}) {
        tree->expand(model->IndexOf(element));
    }
    // The middle node goes to the top; nodes[0] is then above the viewport, which is why the
    // scroll value must be above zero.
    tree->scrollTo(model->IndexOf(node), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();

    // Lists the expanded nodes and messages in tree order, two levels under the root; the list is
    // compared whole, so order matters too.
    auto expanded = [&] {
        std::vector<const kestrel::CDBCElementBase*> list;
        const QModelIndex root = model->RootIndex();
        for (int i = 0; i < model->rowCount(root); ++i) {
            const QModelIndex n = model->index(i, 0, root);
            if (tree->isExpanded(n)) list.push_back(model->ElementOf(n));
            for (int j = 0; j < model->rowCount(n); ++j) {
                const QModelIndex m = model->index(j, 0, n);
                if (tree->isExpanded(m)) list.push_back(model->ElementOf(m));
            }
        }
        return list;
    };
    // The element in the first visible row, taken at point (2, 2) of the viewport.
    auto topElement = [&] { return model->ElementOf(tree->indexAt(QPoint(2, 2))); };
    const std::vector<const kestrel::CDBCElementBase*> expandedBefore = expanded();
    ASSERT_EQ(expandedBefore.size(), 5u);
    const int scroll = tree->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    ASSERT_EQ(topElement(), node);
    // Run after each step: processEvents first lets queued updates reach the tree, then expansion,
    // scroll value and top row must match the values taken before any edit.
    auto check = [&](const std::string& step) {
        QCoreApplication::processEvents();
        EXPECT_EQ(expanded(), expandedBefore) << step;
        EXPECT_EQ(tree->verticalScrollBar()->value(), scroll) << step;
        EXPECT_EQ(topElement(), node) << step;
        // The selected element is shown, and was shown without scrolling.
        const QModelIndex current = tree->currentIndex();
        EXPECT_TRUE(current.isValid()) << step;
        // The current item's rectangle must meet the viewport, so the selected element is visible
        // without any scrolling.
        EXPECT_TRUE(tree->viewport()->rect().intersects(tree->visualRect(current))) << step;
    };

    // Each edit returns whether it was applied; the loop asserts this before checking the tree.
    const struct {
        const char* step;
        std::function<bool()> run;
    } edits[] = {
        {"add a signal to the open message",
         [&] {
             return Doc()->PushEdit(
                 std::make_unique<CAddElementCommand>(Doc(), kestrel::kKindSignal, open->m_nKey));
         }},
        {"add a message",
         [&] {
             return Doc()->PushEdit(
                 std::make_unique<CAddElementCommand>(Doc(), kestrel::kKindMessage, node->m_nKey));
         }},
        {"delete a message",
         [&] {
             return Doc()->PushEdit(std::make_unique<CDeleteElementCommand>(
                 Doc(), node->m_arrMessages.back()->m_nKey));
         }},
        {"paste a copy of the open message",
         [&] {
             // The mime data of the open message is built here and owned by the unique_ptr; it is
             // pasted onto the middle node.
             const std::unique_ptr<QMimeData> data(ElementMimeData(Doc(), open->m_nKey));
             return PasteMimeData(Doc(), nullptr, node->m_nKey, data.get());
         }},
        {"cut a signal of the open message",
         [&] { return CutToClipboard(Doc(), open->m_arrSignals.back()->m_nKey); }},
    };
    for (const auto& edit : edits) {
        const std::string step = edit.step;
        ASSERT_TRUE(edit.run()) << step;
        check(step);
        // rfind at position 0 tests that the step name starts with "paste", so only the paste step
        // takes a screenshot.
        if (step.rfind("paste", 0) == 0) {
            Shot(Frame(), QStringLiteral("tree-after-paste"));
        }
        // Undo, redo and undo again are each checked, and the last undo returns the document to
        // its earlier state, so every edit starts from the same tree.
        Doc()->UndoStack()->undo();
        check(step + ", undone");
        Doc()->UndoStack()->redo();
        check(step + ", redone");
        Doc()->UndoStack()->undo();
        check(step + ", undone again");
    }
    Shot(Frame(), QStringLiteral("tree-after-undo"));
}

TEST_F(TreeTest, SwitchingAndClosingDocumentsFollowsTheActiveOne) {
    // With two documents open, the tree is bound to the last one opened.
    Open({DataFile("detail.dbc"), DataFile("good.dbc")});
    ASSERT_EQ(m_pApp->Documents().size(), 2u);
    CKestrel2Doc* detail = Doc(0);
    CKestrel2Doc* good = Doc(1);
    EXPECT_EQ(Tree()->BoundDocument(), good);
    EXPECT_EQ(Tree()->Database(), &good->m_database);
    const QModelIndex root = Tree()->Model()->index(0, 0);
    EXPECT_EQ(ChildTexts(Tree(), root), (QStringList{"Engine", "Brakes", "Vector__XXX"}));

    // The root index taken earlier is still used here, so the root item survives the rebinding to
    // the other document.
    m_pApp->CloseDocument(good);
    QCoreApplication::processEvents();
    EXPECT_EQ(Tree()->BoundDocument(), detail);
    EXPECT_EQ(ChildTexts(Tree(), root), (QStringList{"Engine", "Brakes", "Body", "Vector__XXX"}));
    EXPECT_EQ(Detail()->BoundDocument(), detail);
    EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(), 3);

    // Closing the last document leaves the tree and the detail pane unbound, every list empty and
    // the grid without a message.
    m_pApp->CloseDocument(detail);
    QCoreApplication::processEvents();
    EXPECT_EQ(Tree()->BoundDocument(), nullptr);
    EXPECT_EQ(Tree()->Database(), nullptr);
    EXPECT_EQ(Tree()->CountChildren(Tree()->Model()->index(0, 0)), 0);
    EXPECT_EQ(Detail()->Database(), nullptr);
    EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(), 0);
    EXPECT_EQ(Detail()->SignalPage()->SignalModel()->rowCount(), 0);
    EXPECT_EQ(Detail()->MessagePage()->Grid()->Message(), nullptr);
}

// A document coming to the front shows its own selection in every page, and
// no page keeps what the other document showed.
TEST_F(TreeTest, EveryPageShowsTheSelectionOfTheDocumentInFront) {
    Open({DataFile("detail.dbc"), DataFile("good.dbc")});
    ASSERT_EQ(m_pApp->Documents().size(), 2u);
    CKestrel2Doc* detail = Doc(0);
    CKestrel2Doc* good = Doc(1);
    auto* properties =
        dynamic_cast<CPropertiesWnd*>(Frame()->PaneDock(CMainFrame::kPropertyPane)->widget());
    // Returns the text of the message page's label that starts with "MSG Layout", or an empty
    // string if there is none.
    auto layoutCaption = [&] {
        for (const QLabel* label : Detail()->MessagePage()->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("MSG Layout"))) {
                return label->text();
            }
        }
        return QString();
    };
    // Activates the first frame of the document and waits for events; the ASSERT inside the lambda
    // only leaves the lambda, not the test.
    auto bringToFront = [&](CKestrel2Doc* doc) {
        Frame()->ActivateChildFrame(m_pApp->FramesOf(doc).front());
        QCoreApplication::processEvents();
        ASSERT_EQ(Frame()->ActiveDocument(), doc);
    };
    // good.dbc: a message; detail.dbc: a signal.
    const kestrel::CMSGData* engineData = good->m_database.m_arrNodes[0]->m_arrMessages[0].get();
    ClickTreeItem(engineData->m_nKey);
    ASSERT_EQ(Detail()->MessagePage()->ShownMessage(), engineData);
    bringToFront(detail);
    const kestrel::CSIGData* temp = Signal("Zeta", "Temp");
    ClickTreeItem(temp->m_nKey);

    // Each switch restores that document's own selection in the detail page, its grid and the
    // property grid.
    bringToFront(good);
    EXPECT_EQ(Detail()->CurrentPage(), COutputWnd::kMessagePage);
    EXPECT_EQ(Detail()->MessagePage()->ShownMessage(), engineData);
    EXPECT_EQ(Detail()->MessagePage()->Grid()->Message(), engineData);
    EXPECT_EQ(properties->Grid()->Value(CPropertiesWnd::kMsgName),
              QString::fromStdString(engineData->m_szName));
    bringToFront(detail);
    EXPECT_EQ(Detail()->CurrentPage(), COutputWnd::kSignalPage);
    EXPECT_EQ(Detail()->SignalPage()->ShownSignal(), temp);
    EXPECT_EQ(properties->Grid()->Value(CPropertiesWnd::kSigName), QStringLiteral("Temp"));

    // Closing the document in front: the other one's selection comes back.
    m_pApp->CloseDocument(detail);
    QCoreApplication::processEvents();
    ASSERT_EQ(Frame()->ActiveDocument(), good);
    EXPECT_EQ(Detail()->CurrentPage(), COutputWnd::kMessagePage);
    EXPECT_EQ(Detail()->MessagePage()->ShownMessage(), engineData);

    // A right click on a message here, then a document without a selection:
    // it shows no message of the other one.
    const QModelIndex item = Tree()->FindItemByKey(engineData->m_nKey);
    Tree()->Tree()->scrollTo(item);
    // The right click leaves a message menu from good.dbc; the new document must not inherit it.
    Tree()->OpenContextMenu(Tree()->Tree()->visualRect(item).center(), false);
    Tree()->ExplorerMenu()->hide();
    ASSERT_EQ(Tree()->MenuKind(), kestrel::kKindMessage);
    m_pApp->OnFileNew();
    QCoreApplication::processEvents();
    ASSERT_NE(Frame()->ActiveDocument(), good);
    EXPECT_EQ(Detail()->MessagePage()->ShownMessage(), nullptr);
    // The caption is exactly "MSG Layout" with nothing after it, so no message of the other
    // document is named.
    EXPECT_EQ(layoutCaption(), QStringLiteral("MSG Layout"));
    // The menu of the last right click in the other document is not offered.
    Tree()->OpenContextMenu(QPoint(5, Tree()->Tree()->viewport()->height() - 2), false);
    Tree()->ExplorerMenu()->hide();
    EXPECT_EQ(Tree()->MenuKind(), kestrel::kKindBus);
    EXPECT_FALSE(Tree()->MenuAction(ID_ADD_SIGNAL)->isEnabled());
    // The property grid's message name is empty in the new document.
    EXPECT_EQ(properties->Grid()->Value(CPropertiesWnd::kMsgName), QString());
}

// Add and Edit bring the property grid to the front, as a pick in the tree
// does; a search result click leaves the search pane in front.
TEST_F(TreeTest, AddAndEditBringThePropertyGridToTheFront) {
    Open({DataFile("detail.dbc")});
    QDockWidget* properties = Frame()->PaneDock(CMainFrame::kPropertyPane);
    QDockWidget* search = Frame()->PaneDock(CMainFrame::kSearchPane);
    // The edit dialog runner returns Accepted without showing the dialog, so Add and Edit complete
    // with no user input.
    SetEditDialogRunner([](QDialog&) { return int(QDialog::Accepted); });
    struct Case {
        const char* what;
        int id;
        uint32_t key;
    } cases[] = {
        {"Add Signal", ID_ADD_SIGNAL, Message("Zeta")->m_nKey},
        {"Add Message", ID_ADD_MESSAGE, Db().m_arrNodes[0]->m_nKey},
        {"Edit....", ID_EDIT_ELEMENT, Message("Alpha")->m_nKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case selects its target first, then raises the search pane and asserts the property
        // pane is hidden, so only the command can bring it back.
        Doc()->SelectElement(c.key, nullptr);
        search->raise();
        QCoreApplication::processEvents();
        ASSERT_TRUE(properties->visibleRegion().isEmpty());
        // Shift+F10 opens the menu on the selected item, which sets which element the triggered
        // command acts on.
        QTest::keyClick(Tree()->Tree(), Qt::Key_F10, Qt::ShiftModifier);
        Tree()->ExplorerMenu()->hide();
        Tree()->MenuAction(c.id)->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(properties->visibleRegion().isEmpty());
        EXPECT_TRUE(search->visibleRegion().isEmpty());
    }
    // Clears the runner set above so it does not outlast this test.
    SetEditDialogRunner({});
}

}  // namespace
}  // namespace kestrel::ui::test
