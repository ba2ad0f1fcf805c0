/*
 * Shows a document's database in a tree view, with a toolbar of disabled buttons above and a
 * legend label below, and keeps the tree's highlight in step with the document's selection.
 * CViewTree turns a left click on a label, Enter, Space and any key that moves the caret into
 * ItemPicked, and Shift+F10, the Menu key and a right click into ContextMenuRequested.
 * CNodeListView answers by asking the document to select the item, or by opening the Explorer menu
 * on it. The document's notices come back through OnSelectionChanged, OnKeysChanged and
 * OnDatabaseChanged, which refresh one row or resync the model around a structure edit while
 * keeping the current item. Picking and the menu do nothing until BindDocument has supplied a
 * document and its database.
 */
#include "ui/panes/tree/NodeListView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QToolBar>

#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/tree/ExplorerCommands.h"

namespace kestrel::ui {

namespace {

const char kLegendText[] = "  Node \t\n    With Send MSGs";

// Draws one 16 by 16 icon for each toolbar button by index: 0 a box with a minus, 1 a list, any
// other value a page.
QIcon ToolIcon(int which) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    switch (which) {
        case 0:  // collapse: a box with a minus
            p.drawRect(3, 3, 9, 9);
            p.drawLine(5, 7, 10, 7);
            break;
        case 1:  // list
            // The list icon has rows at y 3, 7 and 11.
            for (int y = 3; y < 14; y += 4) {
                p.fillRect(2, y, 2, 2, Qt::black);
                p.drawLine(6, y, 13, y);
            }
            break;
        default:  // properties: a page with lines
            p.drawRect(3, 1, 9, 13);
            // The page icon has lines at y 4, 7 and 10.
            for (int y = 4; y < 13; y += 3) {
                p.drawLine(5, y, 10, y);
            }
            break;
    }
    return QIcon(pixmap);
}

}  // namespace

// ---------------------------------------------------------------- CViewTree

CViewTree::CViewTree(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    // Items cannot be renamed in place; all edits go through the Explorer commands.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setExpandsOnDoubleClick(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

// Reports whether pos lies on an item's icon or text, measured from the left of its visual rect.
// With rect.left 40, a 16 pixel icon and text 50 pixels wide, labelRight is 40+16+8+50+6 = 120, so
// x from 40 to 119 hits. index is written even on a miss, invalid when no item lies under pos.
bool CViewTree::HitsLabel(const QPoint& pos, QModelIndex* index) const {
    const QModelIndex hit = indexAt(pos);
    if (index != nullptr) {
        *index = hit;
    }
    if (!hit.isValid()) {
        return false;
    }
    const QRect rect = visualRect(hit);
    const QString text = hit.data(Qt::DisplayRole).toString();
    QFont font = this->font();
    // An item's own font, such as a bold one, changes the measured text width, so it is used when
    // the model supplies one.
    if (const QVariant f = hit.data(Qt::FontRole); f.isValid()) {
        font = f.value<QFont>();
    }
    // Icon, the gap after it, the text and its margins.
    const int labelRight =
        rect.left() + iconSize().width() + 8 + QFontMetrics(font).horizontalAdvance(text) + 6;
    return pos.x() >= rect.left() && pos.x() < labelRight;
}

void CViewTree::mousePressEvent(QMouseEvent* event) {
    QModelIndex index;
    // Only a left press can be on a label; other buttons leave onLabel false and take the default
    // handling below.
    const bool onLabel =
        event->button() == Qt::LeftButton && HitsLabel(event->position().toPoint(), &index);
    // Remembered so that the release may leave this label, and only it, highlighted.
    m_pressedLabel = onLabel ? QPersistentModelIndex(index) : QPersistentModelIndex();
    if (event->button() == Qt::LeftButton && !onLabel) {
        // Beside a label (its indent, its button, right of it) a click opens
        // or closes a branch at most; the highlight stays on the selection.
        KeepingHighlight([&] { QTreeView::mousePressEvent(event); });
        return;
    }
    // A left press on a label lets the view select it first, then picks it, so the document and
    // the tree agree.
    QTreeView::mousePressEvent(event);
    if (onLabel) {
        emit ItemPicked(index);
    }
}

void CViewTree::mouseReleaseEvent(QMouseEvent* event) {
    // The view may select the item under the release (of a press on a
    // selected one); only the label pressed may be highlighted.
    KeepingHighlight([&] { QTreeView::mouseReleaseEvent(event); }, m_pressedLabel);
    m_pressedLabel = QPersistentModelIndex();
}

// Runs handle and then restores the current index and selection held before it. The one exception
// is when keep is valid and handle left keep both current and the only item selected.
template <typename Handle>
void CViewTree::KeepingHighlight(Handle handle, const QModelIndex& keep) {
    const QModelIndex current = currentIndex();
    const QItemSelection selected = selectionModel()->selection();
    handle();
    if (keep.isValid() && currentIndex() == keep &&
        selectionModel()->selectedIndexes() == QModelIndexList{keep}) {
        return;
    }
    if (currentIndex() != current) {
        // NoUpdate moves the caret back without touching the selection; the selection is restored
        // on its own below.
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    if (selectionModel()->selection() != selected) {
        selectionModel()->select(selected, QItemSelectionModel::ClearAndSelect);
    }
}

void CViewTree::mouseMoveEvent(QMouseEvent* event) {
    // Dragging with a button down would move the highlight over other items.
    if (event->buttons() != Qt::NoButton) {
        // Accepted without reaching QTreeView, so a drag never moves the selection.
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void CViewTree::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Only Shift with nothing else counts for F10; an empty point with the keyboard flag makes the
    // menu open at the current item.
    if ((key == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) || key == Qt::Key_Menu) {
        emit ContextMenuRequested({}, true);
        event->accept();
        return;
    }
    // Enter and Space pick the current item again without moving it; they are consumed even when
    // there is no current item.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (currentIndex().isValid()) {
            emit ItemPicked(currentIndex());
        }
        event->accept();
        return;
    }
    // Whatever moves the highlight (arrows, Home, End, pages, typing a name)
    // picks the item it lands on.
    const QModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    // A key that leaves the caret where it was picks nothing, so the document is not told twice.
    if (currentIndex().isValid() && currentIndex() != before) {
        emit ItemPicked(currentIndex());
    }
}

void CViewTree::contextMenuEvent(QContextMenuEvent* event) {
    // A right click opens the menu at its point; a keyboard request reaching here is treated like
    // Shift+F10.
    emit ContextMenuRequested(event->pos(), event->reason() == QContextMenuEvent::Keyboard);
    event->accept();
}

// ---------------------------------------------------------------- CNodeListView

CNodeListView::CNodeListView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NodeListView"));
    // The model, the toolbar, the tree and the legend are children of this widget and are deleted
    // with it.
    m_pModel = new CNodeTreeModel(this);

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setObjectName(QStringLiteral("NodeListToolBar"));
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    int icon = 0;
    // The three ids get icons 0, 1 and 2 in that order.
    for (int id : {ID_TREE_TOOL_1, ID_TREE_TOOL_2, ID_TREE_TOOL_3}) {
        QAction* action = m_pToolBar->addAction(ToolIcon(icon++), QString());
        action->setData(id);
        action->setEnabled(false);  // the pane handles none of them
    }

    m_pTree = new CViewTree(this);
    m_pTree->setObjectName(QStringLiteral("NodeTree"));
    m_pTree->setModel(m_pModel);
    m_pTree->expand(m_pModel->RootIndex());
    connect(m_pTree, &CViewTree::ItemPicked, this, &CNodeListView::PickItem);
    connect(m_pTree, &CViewTree::ContextMenuRequested, this, &CNodeListView::OpenContextMenu);

    m_pLegend = new QLabel(QString::fromLatin1(kLegendText), this);
    m_pLegend->setObjectName(QStringLiteral("NodeListLegend"));
    m_pLegend->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pLegend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pLegend->setWordWrap(false);
    m_pLegend->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));

    CreateMenu();
    // Giving the pane focus gives it to the tree, so keys reach CViewTree.
    setFocusProxy(m_pTree);
    AdjustLayout();
}

CNodeListView::~CNodeListView() = default;

// Every action starts disabled and is kept by its id in m_actions; UpdateCommandStates enables
// them each time the menu is about to show.
void CNodeListView::CreateMenu() {
    m_pMenu = new QMenu(QStringLiteral("Explorer"), this);
    m_pMenu->setObjectName(QStringLiteral("ExplorerMenu"));
    auto add = [this](QMenu* menu, int id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        action->setEnabled(false);
        m_actions.insert(id, action);
        return action;
    };
    QMenu* addMenu = m_pMenu->addMenu(QStringLiteral("&Add...."));
    add(addMenu, ID_ADD_NODE, QStringLiteral("Add Node"));
    add(addMenu, ID_ADD_MESSAGE, QStringLiteral("Add Message"));
    add(addMenu, ID_ADD_SIGNAL, QStringLiteral("Add Signal"));
    add(m_pMenu, ID_EDIT_ELEMENT, QStringLiteral("Edit...."));
    m_pMenu->addSeparator();
    add(m_pMenu, ID_EDIT_CUT_ITEM, QStringLiteral("Cu&t\tCtrl+X"));
    add(m_pMenu, ID_EDIT_COPY_ITEM, QStringLiteral("&Copy\tCtrl+C"));
    add(m_pMenu, ID_EDIT_PASTE_ITEM, QStringLiteral("&Paste\tCtrl+V"));
    add(m_pMenu, ID_EDIT_CLEAR, QStringLiteral("&Delete"));
    m_pMenu->addSeparator();
    // Recomputed on every showing, so the enabled items match the kind set by the last
    // OpenContextMenu.
    connect(m_pMenu, &QMenu::aboutToShow, this, &CNodeListView::UpdateCommandStates);
}

// An id is listed once however often it is marked, and the states are recomputed at once.
void CNodeListView::MarkCommandConnected(int id) {
    if (!m_connected.contains(id)) {
        m_connected.append(id);
    }
    UpdateCommandStates();
}

void CNodeListView::UpdateCommandStates() {
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // An action is enabled only when its command fits the kind of the item under the menu and
        // ConnectExplorerCommands has wired it.
        it.value()->setEnabled(ExplorerCommandApplies(it.key(), m_nMenuKind) &&
                               m_connected.contains(it.key()));
    }
}

void CNodeListView::OpenContextMenu(const QPoint& viewportPos, bool fromKeyboard) {
    // Reset first, so an early return leaves no kind from an earlier menu behind.
    m_nMenuKind = 0;
    if (m_pDocument == nullptr || m_pDatabase == nullptr) {
        return;
    }
    QModelIndex index = fromKeyboard ? m_pTree->currentIndex() : m_pTree->indexAt(viewportPos);
    if (!index.isValid()) {
        // A request on empty space opens the menu on the root item.
        index = m_pModel->RootIndex();
    }
    // The item under the menu becomes current and selected in the document, because the commands
    // act on CaretKey, which reads the tree's current index.
    if (index != m_pTree->currentIndex() || m_pModel->KeyOf(index) != m_pDocument->SelectedKey()) {
        PickItem(index);
    }
    const uint32_t key = m_pModel->KeyOf(index);
    // The bus key is recognised directly; any other key is decoded to its kind, and a kind of 0
    // opens no menu.
    m_nMenuKind = key == kestrel::kBusKey ? kestrel::kKindBus : m_pDatabase->DecodeKey(key).m_nKind;
    if (m_nMenuKind == 0) {
        return;
    }
    m_pTree->setFocus(Qt::PopupFocusReason);
    UpdateCommandStates();
    m_pTree->scrollTo(index);
    // From the keyboard the menu appears at the centre of the item's row; from the mouse at the
    // click. Both are viewport points mapped to screen coordinates.
    const QPoint at = fromKeyboard ? m_pTree->visualRect(index).center() : viewportPos;
    m_pMenu->popup(m_pTree->viewport()->mapToGlobal(at));
}

// ---------------------------------------------------------------- binding

void CNodeListView::BindDocument(CKestrel2Doc* doc) {
    // Nothing is done when the same document is bound again with the same database, or when null
    // is bound while already null.
    if (doc == m_pDocument && (doc == nullptr || m_pDatabase == &doc->m_database)) {
        return;
    }
    m_pDocument = doc;
    m_binding.Bind(doc, this, this);
    m_nMenuKind = 0;
    RebuildTree(doc != nullptr ? &doc->m_database : nullptr);
    // Key 0 means nothing is selected, so no item is highlighted.
    if (doc != nullptr && doc->SelectedKey() != 0) {
        ShowSelected(doc->SelectedKey());
    }
}

void CNodeListView::OnDocumentLoaded(CKestrel2Doc* doc) {
    // Only the bound document's load rebuilds the tree; other documents' notices are ignored.
    if (doc == m_pDocument) {
        RebuildTree(&doc->m_database);
    }
}

void CNodeListView::RebuildTree(const kestrel::CDBCFileOperate* db) {
    m_pDatabase = db;
    m_pModel->SetDatabase(db);
    m_pTree->expand(m_pModel->RootIndex());
    ExpandAfterBuild();
}

// The document stays bound; only the database and the rows are dropped.
void CNodeListView::ClearTree() {
    m_pDatabase = nullptr;
    m_pModel->SetDatabase(nullptr);
    m_pTree->expand(m_pModel->RootIndex());
}

// Expands the last message of the last node that has messages, then the last node. With nodes A
// (two messages) and B (none), A's second message and then B are expanded.
void CNodeListView::ExpandAfterBuild() {
    if (m_pDatabase == nullptr || !m_pDatabase->m_bHasNodes || m_pDatabase->m_arrNodes.empty()) {
        return;
    }
    // The last message inserted, then the last node.
    const auto& nodes = m_pDatabase->m_arrNodes;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!(*it)->m_arrMessages.empty()) {
            m_pTree->expand(m_pModel->IndexOf((*it)->m_arrMessages.back().get()));
            break;
        }
    }
    m_pTree->expand(m_pModel->IndexOf(nodes.back().get()));
}

uint32_t CNodeListView::CaretKey() const {
    return m_pModel->KeyOf(m_pTree->currentIndex());
}

QModelIndex CNodeListView::FindItemByKey(uint32_t key) const {
    return m_pModel->IndexOfKey(key);
}

int CNodeListView::CountChildren(const QModelIndex& item) const {
    // An invalid item counts as having no children, not as the top level.
    return item.isValid() ? m_pModel->rowCount(item) : 0;
}

QModelIndex CNodeListView::ChildAt(const QModelIndex& parent, int index) const {
    return m_pModel->index(index, 0, parent);
}

// ---------------------------------------------------------------- selection

void CNodeListView::PickItem(const QModelIndex& index) {
    if (m_pDocument == nullptr || m_pDatabase == nullptr || !index.isValid()) {
        return;
    }
    // The document is told first; setting the current index afterwards keeps this very row
    // highlighted, even if the document's echo through ShowSelected picked another row with the
    // same key.
    m_pDocument->SelectElement(m_pModel->KeyOf(index), this, ESelectScope::kPicked);
    // The item picked, also a message listed under a further transmitter.
    m_pTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void CNodeListView::ShowSelected(uint32_t key) {
    // Key 0 or a key with no row clears the highlight instead of leaving a stale one.
    const QModelIndex index = key != 0 ? m_pModel->IndexOfKey(key) : QModelIndex();
    if (!index.isValid()) {
        m_pTree->selectionModel()->clearSelection();
        return;
    }
    m_pTree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_pTree->scrollTo(index);
}

void CNodeListView::OnSelectionChanged(CKestrel2Doc* doc, uint32_t key) {
    if (doc == m_pDocument) {
        ShowSelected(key);
    }
}

void CNodeListView::OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew) {
    if (doc != m_pDocument) {
        return;
    }
    // Items take their keys from the elements; only the current item's key
    // is kept across a structure edit.
    m_nCurrentKey = kestrel::MapKey(oldToNew, m_nCurrentKey);
}

void CNodeListView::OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) {
    if (doc != m_pDocument || m_pDatabase == nullptr) {
        return;
    }
    switch (change) {
        case EDatabaseChange::kElementChanged:
            m_pModel->RefreshKey(key);
            break;
        case EDatabaseChange::kStructureAboutToChange:
            // The current item's key is saved before the structure changes; OnKeysChanged maps it
            // to its new value.
            m_nCurrentKey = m_pModel->KeyOf(m_pTree->currentIndex());
            m_bRebuilding = true;
            break;
        case EDatabaseChange::kStructureChanged: {
            // The rows removed and inserted are told to the tree: every other
            // item keeps its expansion and the tree its scroll position.
            if (m_bRebuilding) {
                // With the about-to-change notice seen, Sync tells the tree only the rows that
                // changed; without it the model is reset from the database.
                m_pModel->Sync();
            } else {
                m_pModel->SetDatabase(m_pDatabase);
            }
            m_bRebuilding = false;
            m_pTree->expand(m_pModel->RootIndex());
            // A key named by the change wins; otherwise the saved current key is shown again, and
            // then cleared for the next edit.
            ShowSelected(key != 0 ? key : m_nCurrentKey);
            m_nCurrentKey = 0;
            break;
        }
    }
}

// ---------------------------------------------------------------- layout

void CNodeListView::AdjustLayout() {
    // Lays out the toolbar across the top, the tree below it inset one pixel each side, and the
    // legend in the bottom m_nLegendHeight pixels. With height 300, a toolbar 26 high and a legend
    // 40 high: treeTop is 27, the tree is 300-27-40-1 = 232 high, and the legend starts at 263
    // with height 37.
    const QRect r = rect();
    const int h = m_pToolBar->sizeHint().height();
    m_pToolBar->setGeometry(r.left(), r.top(), r.width(), h);
    const int treeTop = r.top() + h + 1;
    m_pTree->setGeometry(r.left() + 1, treeTop, std::max(0, r.width() - 2),
                         std::max(0, r.bottom() + 1 - treeTop - m_nLegendHeight - 1));
    m_pLegend->setGeometry(r.left() + 1, r.bottom() + 1 - m_nLegendHeight + 3,
                           std::max(0, r.width() - 1), std::max(0, m_nLegendHeight - 3));
    update();
}

void CNodeListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AdjustLayout();
}

void CNodeListView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::Dark));
    // Draws the dark frame in the pixel gap AdjustLayout leaves around the tree.
    painter.drawRect(m_pTree->geometry().adjusted(-1, -1, 0, 0));
}

}  // namespace kestrel::ui
