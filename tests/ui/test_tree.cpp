// The node tree pane: items, keys and expansion built from a database, the
// click that selects an element everywhere, the Explorer menu's enabling,
// edits and closing documents.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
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

namespace kestrel::ui::test {
namespace {

using TreeTest = PaneTest;

QStringList ChildTexts(const CNodeListView* view, const QModelIndex& parent) {
    QStringList texts;
    for (int i = 0; i < view->CountChildren(parent); ++i) {
        texts << view->ChildAt(parent, i).data().toString();
    }
    return texts;
}

TEST_F(TreeTest, BuildsBusNodesMessagesAndSignalsWithKeysAndExpandsTheLastOnes) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    ASSERT_NE(view, nullptr);
    CNodeTreeModel* model = view->Model();
    const QModelIndex root = model->index(0, 0);
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_EQ(root.data().toString(), QStringLiteral("CANBUS"));
    EXPECT_TRUE(root.data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(root.data(CNodeTreeModel::kKeyRole).toULongLong(), 0x80000000ull);

    // The reader adds the pseudo-node last.
    EXPECT_EQ(ChildTexts(view, root), (QStringList{"Engine", "Brakes", "Body", "Vector__XXX"}));
    const QModelIndex engine = view->ChildAt(root, 0);
    EXPECT_EQ(ChildTexts(view, engine), (QStringList{"Zeta", "Alpha"}));
    EXPECT_EQ(ChildTexts(view, view->ChildAt(engine, 0)), (QStringList{"Speed", "Temp"}));
    EXPECT_EQ(view->CountChildren(QModelIndex()), 0);

    // Every item carries its element's key, and finding by key gives it back.
    for (const auto& node : Db().m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            for (const auto& signal : message->m_arrSignals) {
                const QModelIndex item = view->FindItemByKey(signal->m_nKey);
                ASSERT_TRUE(item.isValid());
                EXPECT_EQ(item.data(CNodeTreeModel::kKeyRole).toULongLong(), signal->m_nKey);
                EXPECT_EQ(item.data().toString().toStdString(), signal->m_szName);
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
    EXPECT_FALSE(tree->isExpanded(view->FindItemByKey(Db().m_arrNodes[1]->m_nKey)));
    EXPECT_FALSE(tree->isExpanded(view->FindItemByKey(Message("Zeta")->m_nKey)));

    EXPECT_EQ(view->Legend()->text(), QStringLiteral("  Node \t\n    With Send MSGs"));
    ASSERT_EQ(view->ToolBar()->actions().size(), 3);
    for (QAction* action : view->ToolBar()->actions()) {
        EXPECT_FALSE(action->isEnabled());
    }
    Tree()->Tree()->expandAll();
    Shot(view, QStringLiteral("tree"));
}

TEST_F(TreeTest, NewDocumentShowsTheRootAlone) {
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

    ClickTreeItem(speed->m_nKey);
    EXPECT_EQ(Doc()->SelectedKey(), speed->m_nKey);
    EXPECT_EQ(speed->m_nState, 3);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kSignalPage);
    EXPECT_TRUE(detail->SignalPage()->isVisible());
    CSIGTab* sig = detail->SignalPage();
    const QModelIndex row = sig->SignalList()->currentIndex();
    EXPECT_EQ(sig->SignalModel()->SignalAt(row.row()), speed);
    EXPECT_TRUE(sig->SignalList()->selectionModel()->isRowSelected(row.row(), {}));
    EXPECT_EQ(sig->ShownSignal(), speed);  // its attributes and comment too

    ClickTreeItem(alpha->m_nKey);
    EXPECT_EQ(Doc()->SelectedKey(), alpha->m_nKey);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kMessagePage);
    CMSGTab* msg = detail->MessagePage();
    EXPECT_EQ(msg->MessageModel()->MessageAt(msg->MessageList()->currentIndex().row()), alpha);
    EXPECT_EQ(msg->Grid()->Message(), alpha);  // the grid follows the selection
    EXPECT_EQ(msg->ShownMessage(), alpha);

    ClickTreeItem(brakes->m_nKey);
    EXPECT_EQ(Doc()->SelectedKey(), brakes->m_nKey);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kProjectPage);

    // The root selects nothing and changes no state.
    ClickTreeItem(kestrel::kBusKey);
    EXPECT_EQ(Doc()->SelectedKey(), brakes->m_nKey);
    EXPECT_EQ(detail->CurrentPage(), COutputWnd::kProjectPage);
}

TEST_F(TreeTest, ClicksBesideALabelLeaveTheHighlightOnTheSelection) {
    Open({DataFile("detail.dbc")});
    CViewTree* tree = Tree()->Tree();
    const uint32_t speed = Signal("Zeta", "Speed")->m_nKey;
    const uint32_t temp = Signal("Zeta", "Temp")->m_nKey;
    ClickTreeItem(speed);
    ASSERT_EQ(Doc()->SelectedKey(), speed);
    const QRect row = tree->visualRect(Tree()->FindItemByKey(temp));
    struct Case {
        const char* where;
        std::function<void()> act;
    } cases[] = {
        {"right of the label",
         [&] {
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                               QPoint(tree->viewport()->width() - 4, row.center().y()));
         }},
        {"dragged from a label onto another item",
         [&] {
             const QRect from = tree->visualRect(Tree()->FindItemByKey(speed));
             QTest::mousePress(tree->viewport(), Qt::LeftButton, {},
                               QPoint(from.left() + 24, from.center().y()));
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
        EXPECT_EQ(tree->selectionModel()->selectedIndexes(),
                  QModelIndexList{Tree()->FindItemByKey(speed)});
    }
    // The branch button still opens a node, and only opens it.
    const QModelIndex first = Tree()->FindItemByKey(Db().m_arrNodes[0]->m_nKey);
    tree->collapse(first);
    const QRect firstRow = tree->visualRect(first);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      QPoint(firstRow.left() - tree->indentation() / 2, firstRow.center().y()));
    EXPECT_TRUE(tree->isExpanded(first));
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
    search->raise();
    QCoreApplication::processEvents();
    ASSERT_EQ(inFront(), search->windowTitle());
    ClickTreeItem(Signal("Zeta", "Speed")->m_nKey);
    QCoreApplication::processEvents();
    EXPECT_EQ(inFront(), properties->windowTitle());
}

TEST_F(TreeTest, ShiftF10OpensTheExplorerMenuAsTheMenuKeyDoes) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    const QModelIndex zeta = view->FindItemByKey(Message("Zeta")->m_nKey);
    view->Tree()->scrollTo(zeta);
    view->OpenContextMenu(view->Tree()->visualRect(zeta).center(), false);
    view->ExplorerMenu()->hide();
    ASSERT_FALSE(view->ExplorerMenu()->isVisible());
    QTest::keyClick(view->Tree(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(view->ExplorerMenu()->isVisible());
    EXPECT_EQ(view->MenuKind(), kestrel::kKindMessage);
    EXPECT_TRUE(view->MenuAction(ID_ADD_SIGNAL)->isEnabled());
    view->ExplorerMenu()->hide();
}

TEST_F(TreeTest, SelectionMadeElsewhereMovesTheTreeHighlight) {
    Open({DataFile("detail.dbc")});
    kestrel::CSIGData* pressure = Signal("Mid", "Pressure");
    Doc()->SelectElement(pressure->m_nKey, nullptr);
    EXPECT_EQ(Tree()->Tree()->currentIndex(), Tree()->FindItemByKey(pressure->m_nKey));
}

TEST_F(TreeTest, ExplorerMenuEnablesByKind) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    CViewTree* tree = view->Tree();
    auto rightClick = [&](uint32_t key) {
        const QModelIndex index = view->FindItemByKey(key);
        tree->scrollTo(index);
        view->OpenContextMenu(tree->visualRect(index).center(), false);
        view->ExplorerMenu()->hide();
    };
    const int ids[] = {ID_ADD_NODE,   ID_ADD_MESSAGE,   ID_ADD_SIGNAL,     ID_EDIT_ELEMENT,
                       ID_EDIT_CLEAR, ID_EDIT_CUT_ITEM, ID_EDIT_COPY_ITEM, ID_EDIT_PASTE_ITEM};
    for (int id : ids) {
        ASSERT_NE(view->MenuAction(id), nullptr) << id;
    }
    EXPECT_EQ(view->MenuAction(ID_EDIT_ELEMENT)->text(), QStringLiteral("Edit...."));

    // The frame connects the editing commands; Paste waits for something to paste.
    QApplication::clipboard()->setText(QStringLiteral(" SG_ A : 0|8@1+ (1,0) [0|255] \"\" X"));
    struct Case {
        uint32_t key;
        int kind;
        std::vector<int> enabled;
    };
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
        EXPECT_EQ(tree->currentIndex(), view->FindItemByKey(c.key));
        for (int id : ids) {
            const bool expected =
                std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
            EXPECT_EQ(view->MenuAction(id)->isEnabled(), expected)
                << "kind " << c.kind << " id " << id;
        }
    }
    // A right click on empty space keeps the kind of the last item.
    view->OpenContextMenu(QPoint(5, tree->viewport()->height() - 2), false);
    view->ExplorerMenu()->hide();
    EXPECT_EQ(view->MenuKind(), kestrel::kKindSignal);
}

TEST_F(TreeTest, EditsRefreshItemsAndKeepExpansionAndSelection) {
    Open({DataFile("detail.dbc")});
    CNodeListView* view = Tree();
    kestrel::CMSGData* zeta = Message("Zeta");
    zeta->m_szName = "Omega";
    Doc()->NotifyChanged(EDatabaseChange::kElementChanged, zeta->m_nKey);
    EXPECT_EQ(view->FindItemByKey(zeta->m_nKey).data().toString(), QStringLiteral("Omega"));

    // The first node goes: the keys of the others move, the tree follows.
    kestrel::CMSGData* mid = Message("Mid");
    kestrel::CSIGData* pressure = Signal("Mid", "Pressure");
    Doc()->SelectElement(pressure->m_nKey, nullptr);
    ASSERT_TRUE(Doc()->PushEdit(
        std::make_unique<CDeleteElementCommand>(Doc(), Db().m_arrNodes[0]->m_nKey)));

    const QModelIndex root = view->Model()->index(0, 0);
    EXPECT_EQ(ChildTexts(view, root), (QStringList{"Brakes", "Body", "Vector__XXX"}));
    EXPECT_TRUE(view->Tree()->isExpanded(view->FindItemByKey(mid->m_nKey)));
    EXPECT_EQ(view->Tree()->currentIndex(), view->FindItemByKey(pressure->m_nKey));
    EXPECT_EQ(view->Tree()->currentIndex().data().toString(), QStringLiteral("Pressure"));
    EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(), 1);
    EXPECT_EQ(Detail()->SignalPage()->SignalModel()->rowCount(), 1);
}

TEST_F(TreeTest, SwitchingAndClosingDocumentsFollowsTheActiveOne) {
    Open({DataFile("detail.dbc"), DataFile("good.dbc")});
    ASSERT_EQ(m_pApp->Documents().size(), 2u);
    CKestrel2Doc* detail = Doc(0);
    CKestrel2Doc* good = Doc(1);
    EXPECT_EQ(Tree()->BoundDocument(), good);
    EXPECT_EQ(Tree()->Database(), &good->m_database);
    const QModelIndex root = Tree()->Model()->index(0, 0);
    EXPECT_EQ(ChildTexts(Tree(), root), (QStringList{"Engine", "Brakes", "Vector__XXX"}));

    m_pApp->CloseDocument(good);
    QCoreApplication::processEvents();
    EXPECT_EQ(Tree()->BoundDocument(), detail);
    EXPECT_EQ(ChildTexts(Tree(), root), (QStringList{"Engine", "Brakes", "Body", "Vector__XXX"}));
    EXPECT_EQ(Detail()->BoundDocument(), detail);
    EXPECT_EQ(Detail()->MessagePage()->MessageModel()->rowCount(), 3);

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

}  // namespace
}  // namespace kestrel::ui::test
