#pragma once
// CNodeListView: the docked node tree. Shows the bound document's bus, nodes,
// the messages each node sends and their signals; a left click on an item
// selects that element everywhere (through the document's selection step); a
// right click opens the "Explorer" menu of the editing commands.

#include <QHash>
#include <QList>
#include <QPersistentModelIndex>
#include <QTreeView>
#include <QWidget>
#include <cstdint>

#include "ui/document/DocumentPane.h"
#include "ui/panes/tree/NodeTreeModel.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace kestrel::ui {

// Commands of the "Explorer" menu and of the pane's toolbar.
enum ENodeListCommand : int {
    ID_TREE_TOOL_1 = 32771,
    ID_TREE_TOOL_2 = 32778,
    ID_TREE_TOOL_3 = 32779,
    ID_EDIT_ELEMENT = 32785,
    ID_ADD_SIGNAL = 32791,
    ID_ADD_MESSAGE = 32792,
    ID_ADD_NODE = 32793,
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_COPY_ITEM = 57634,
    ID_EDIT_CUT_ITEM = 57635,
    ID_EDIT_PASTE_ITEM = 57637,
};

// The tree control: reports the items the user picks (a left click on an
// item's icon or label; Enter or Space on the highlighted item; an arrow,
// Home, End or page key that moves the highlight) and the context-menu
// request with its point (keyboard requests, the menu key and Shift+F10, have
// none). Only such a click moves the highlight with the mouse, so that the
// tree highlights what the program has selected.
class CViewTree : public QTreeView {
    Q_OBJECT
  public:
    explicit CViewTree(QWidget* parent = nullptr);
    // True when pos (viewport coordinates) lies on an item's icon or label.
    bool HitsLabel(const QPoint& pos, QModelIndex* index = nullptr) const;

  signals:
    void ItemPicked(const QModelIndex& index);
    void ContextMenuRequested(const QPoint& viewportPos, bool fromKeyboard);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Runs the view's own handling of event, then puts back the current item
    // and the selection it changed, unless it moved them to keep.
    template <typename Handle>
    void KeepingHighlight(Handle handle, const QModelIndex& keep = {});

    QPersistentModelIndex m_pressedLabel;  // the item whose label the last press hit
};

class CNodeListView : public QWidget, public IDocumentPane {
    Q_OBJECT
  public:
    explicit CNodeListView(QWidget* parent = nullptr);
    ~CNodeListView() override;

    // IDocumentPane
    void BindDocument(CKestrel2Doc* doc) override;
    CKestrel2Doc* BoundDocument() const override { return m_pDocument; }
    void OnDocumentLoaded(CKestrel2Doc* doc) override;
    void OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew) override;
    void OnSelectionChanged(CKestrel2Doc* doc, uint32_t key) override;
    void OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) override;

    // Shows db below the root (the root alone when it has no nodes).
    void RebuildTree(const kestrel::CDBCFileOperate* db);
    // Leaves the root alone.
    void ClearTree();
    // Key of the tree's current (caret) item, the one the menu's commands act
    // on; 0 when there is none.
    uint32_t CaretKey() const;
    // The item of key, or an invalid index.
    QModelIndex FindItemByKey(uint32_t key) const;
    int CountChildren(const QModelIndex& item) const;
    QModelIndex ChildAt(const QModelIndex& parent, int index) const;

    CViewTree* Tree() const { return m_pTree; }
    CNodeTreeModel* Model() const { return m_pModel; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    QLabel* Legend() const { return m_pLegend; }
    const kestrel::CDBCFileOperate* Database() const { return m_pDatabase; }

    // The "Explorer" menu and its commands by number. The editing commands
    // connect to triggered() and call MarkCommandConnected; until then each
    // stays disabled.
    QMenu* ExplorerMenu() const { return m_pMenu; }
    QAction* MenuAction(int id) const { return m_actions.value(id, nullptr); }
    void MarkCommandConnected(int id);
    // Element kind of the item the menu was last opened for (0 none).
    int MenuKind() const { return m_nMenuKind; }
    // Enables the menu's commands for MenuKind().
    void UpdateCommandStates();
    // Opens the menu as a right click at viewportPos in the tree does, or as
    // the keyboard's menu key does (fromKeyboard). Either picks the item the
    // menu is for first, so that the menu's commands act on what every pane
    // shows: the item under the point, the highlighted item for the keyboard,
    // the root (the bus) on empty space or when nothing is highlighted.
    void OpenContextMenu(const QPoint& viewportPos, bool fromKeyboard);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void AdjustLayout();
    // Selects the element of the item everywhere (the root: the bus) and
    // highlights the item.
    void PickItem(const QModelIndex& index);
    void ExpandAfterBuild();
    void ShowSelected(uint32_t key);
    void CreateMenu();

    CKestrel2Doc* m_pDocument = nullptr;
    CDocumentBinding m_binding;
    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    CNodeTreeModel* m_pModel = nullptr;
    CViewTree* m_pTree = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pLegend = nullptr;
    QMenu* m_pMenu = nullptr;
    QHash<int, QAction*> m_actions;
    QList<int> m_connected;
    int m_nMenuKind = 0;
    int m_nLegendHeight = 100;
    // Kept across a structure edit: the current item.
    uint32_t m_nCurrentKey = 0;
    bool m_bRebuilding = false;
};

}  // namespace kestrel::ui
