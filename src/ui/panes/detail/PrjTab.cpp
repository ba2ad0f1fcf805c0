/*
 * Builds and runs the project page, with the network attribute list above the picked node's
 * attribute list on the left, and the network comment above the value-table names and their pairs
 * on the right. Value-table edits never touch the model here. Each one copies the document's
 * current tables, changes the copy and emits ValueTablesEdited with the whole list. TableTarget
 * records a table's index and name so that TablesOf can refuse an edit whose table has since moved
 * or gone. m_tables is the page's copy of what the list shows. Layout places every widget from the
 * two shares that DropBar sets.
 */
#include "ui/panes/detail/PrjTab.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/document/DocumentPane.h"
#include "ui/panes/detail/AttrDefDlg.h"
#include "ui/panes/detail/AttrLists.h"
#include "ui/panes/detail/AttrValueEditor.h"
#include "ui/panes/detail/ValueDescTable.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/PendingEdits.h"

namespace kestrel::ui {

CPrjTAB::CPrjTAB(QWidget* parent) : CSplitterPage(parent) {
    setObjectName(QStringLiteral("PrjTAB"));
    m_pListLabel = new QLabel(QStringLiteral("Project Attributes:"), this);
    m_pCommentLabel = new QLabel(QStringLiteral("Project Comments:"), this);
    m_pList = MakeReportList(this, AttrValueColumns(160), true);
    m_pList->setObjectName(QStringLiteral("ProjectAttributes"));
    m_pEditor = new CAttrValueEditor(m_pList);
    // While no database is shown the network editor gets key 0 instead of kBusKey, the same rule
    // CommentKey follows.
    WatchAttributes(m_pEditor, [this] { return m_bShowing ? kestrel::kBusKey : 0u; });
    m_pDefActions = new CAttrDefinitionActions(m_pList, kestrel::kAttrNetwork);
    m_pNodeLabel = new QLabel(QStringLiteral("Node Attributes:"), this);
    m_pNodeList = MakeReportList(this, AttrValueColumns(160));
    m_pNodeList->setObjectName(QStringLiteral("NodeAttributes"));
    m_pNodeEditor = new CAttrValueEditor(m_pNodeList);
    WatchAttributes(m_pNodeEditor, [this] { return m_nNodeKey; });
    // The hint is a child of the node list's viewport, and the layout below keeps it centred over
    // the empty rows.
    m_pNodeHint = new QLabel(QStringLiteral("Pick a node in the tree"), m_pNodeList->viewport());
    m_pNodeHint->setObjectName(QStringLiteral("NodeHint"));
    m_pNodeHint->setEnabled(false);  // greyed, as a hint
    m_pNodeHint->hide();             // until a database is shown
    auto* hintLayout = new QVBoxLayout(m_pNodeList->viewport());
    hintLayout->addWidget(m_pNodeHint, 0, Qt::AlignCenter);
    m_pQueue = new CPendingQueue(this);
    m_pTablesLabel = new QLabel(QStringLiteral("Value Tables:"), this);
    m_pTableNames = new QListWidget(this);
    m_pTableNames->setObjectName(QStringLiteral("ValueTables"));
    m_pTableNames->setEditTriggers(QAbstractItemView::DoubleClicked |
                                   QAbstractItemView::EditKeyPressed);
    m_pTableNames->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* add = new QAction(QStringLiteral("Add Value Table"), m_pTableNames);
    m_pRenameTable = new QAction(QStringLiteral("Rename"), m_pTableNames);
    m_pRenameTable->setShortcut(Qt::Key_F2);
    m_pRenameTable->setShortcutContext(Qt::WidgetShortcut);
    auto* remove = new QAction(QStringLiteral("Delete Value Table"), m_pTableNames);
    remove->setShortcut(Qt::Key_Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    m_pTableNames->addAction(add);
    m_pTableNames->addAction(m_pRenameTable);
    m_pTableNames->addAction(remove);
    connect(add, &QAction::triggered, this, [this] { AddValueTable(); });
    connect(m_pRenameTable, &QAction::triggered, this, [this] {
        if (QListWidgetItem* item = m_pTableNames->currentItem()) m_pTableNames->editItem(item);
    });
    connect(remove, &QAction::triggered, this,
            [this] { DeleteValueTable(m_pTableNames->currentRow()); });
    connect(m_pTableNames, &QListWidget::currentRowChanged, this, [this] {
        if (!m_bFillingTables) ShowTablePairs();
    });
    connect(m_pTableNames, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (m_bFillingTables) return;
        // After the editor has closed (an edit fills the list again), to the
        // table the list showed.
        m_pQueue->Post([this, target = TableTarget(m_pTableNames->row(item)), name = item->text()] {
            if (!RenameTable(target, name)) ShowValueTables(m_tables);
        });
    });
    m_pTableValues = new CValueDescTable(this);
    m_pTableValues->setObjectName(QStringLiteral("ValueTableValues"));
    m_pTableValues->SetTargetSource([this] { return TableTarget(m_pTableNames->currentRow()); });
    connect(m_pTableValues, &CValueDescTable::PairsEdited, this,
            [this](const CEditTarget& target, const std::vector<kestrel::CValueDesc>& pairs) {
                // TablesOf shows its own box when the table is gone; no picked table (index below
                // 0) ends the edit silently.
                const std::vector<kestrel::CValueTableRecord>* current = TablesOf(target);
                if (current == nullptr || target.m_nIndex < 0) return;
                std::vector<kestrel::CValueTableRecord> tables = *current;
                // Only the picked table's text changes; the other tables go out as the document
                // holds them.
                tables[static_cast<size_t>(target.m_nIndex)].m_szText =
                    kestrel::FormatValueDescs(pairs, false);
                emit ValueTablesEdited(target, tables);
            });
    m_pComment = new QPlainTextEdit(this);
    m_pComment->setObjectName(QStringLiteral("ProjectComment"));
    m_pComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    WatchComment(m_pComment);
}

void CPrjTAB::FillProjectAttributes(const std::vector<kestrel::CAttrRecord>& records) {
    FillNetworkAttributes(m_pList, records);
}

void CPrjTAB::ShowNode(const kestrel::CDBCFileOperate* db, uint32_t key) {
    // A null db or key 0 skips the lookup and clears the node part like an unknown key does.
    const kestrel::CDBCElementBase* element =
        db != nullptr && key != 0 ? FindElement(*db, key) : nullptr;
    if (element == nullptr || element->GetKind() != kestrel::kKindNode) {
        m_nNodeKey = 0;
        m_pNodeLabel->setText(QStringLiteral("Node Attributes:"));
        m_pNodeList->clear();
        // The hint reappears only while a database is shown.
        m_pNodeHint->setVisible(m_bShowing);
        return;
    }
    const auto* node = static_cast<const kestrel::CNODEData*>(element);
    // The same node again (after an edit): its rows stay where they are.
    const bool again = key == m_nNodeKey;
    m_nNodeKey = key;
    m_pNodeHint->hide();
    m_pNodeLabel->setText(QStringLiteral("Node Attributes: ") + FromCore(node->m_szName));
    FillElementAttributes(m_pNodeList, node->m_vecAttrValues, db->m_vecNodeAttrDefs, again);
}

void CPrjTAB::SetShowing(bool showing) {
    m_bShowing = showing;
    // The hint shows only while a database is shown and no node is picked.
    m_pNodeHint->setVisible(showing && m_nNodeKey == 0);
}

void CPrjTAB::ClearTab() {
    // Editors still open store what they hold for the shown file first.
    m_pList->clear();
    ShowValueTables({});
    // ShowNode may show the hint while m_bShowing is still set, and SetShowing(false) right after
    // hides it again, so this order leaves the hint hidden.
    ShowNode(nullptr, 0);
    SetShowing(false);
    ShowComment(QString());
}

CEditTarget CPrjTAB::TableTarget(int row) const {
    // A row outside m_tables, such as -1 from AddValueTable, keeps the index and name that
    // TargetOf gave, so the target names no table.
    CEditTarget target = TargetOf(m_bShowing ? kestrel::kBusKey : 0u);
    if (row >= 0 && static_cast<size_t>(row) < m_tables.size()) {
        target.m_nIndex = row;
        target.m_szName = m_tables[static_cast<size_t>(row)].m_szName;
    }
    return target;
}

const std::vector<kestrel::CValueTableRecord>* CPrjTAB::TablesOf(const CEditTarget& target) const {
    const kestrel::CDBCElementBase* network = target.Resolve();
    const std::vector<kestrel::CValueTableRecord>* tables =
        network != nullptr ? &target.m_pDoc->m_database.m_vecValueTables : nullptr;
    // A table whose index is now past the end, or whose name changed (renamed, removed or
    // reordered since the target was made), is refused.
    if (tables != nullptr && target.m_nIndex >= 0 &&
        (static_cast<size_t>(target.m_nIndex) >= tables->size() ||
         (*tables)[static_cast<size_t>(target.m_nIndex)].m_szName != target.m_szName)) {
        tables = nullptr;
    }
    // A target made while nothing was shown (key 0) fails without a box.
    if (tables == nullptr && target.m_nKey != 0) {
        ShowMessageBox(window(), TargetGoneText(), {}, EBoxIcon::kWarning);
    }
    return tables;
}

void CPrjTAB::ShowValueTables(const std::vector<kestrel::CValueTableRecord>& tables) {
    // An open name editor stores its text before the list is cleared.
    CommitOpenEditor(m_pTableNames);
    const int current = m_pTableNames->currentRow();
    m_tables = tables;
    // The flag stops currentRowChanged and itemChanged from this refill being taken as user picks
    // or renames; the pairs are shown once at the end instead.
    m_bFillingTables = true;
    m_pTableNames->clear();
    for (const kestrel::CValueTableRecord& table : m_tables) {
        auto* item = new QListWidgetItem(FromCore(table.m_szName), m_pTableNames);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    if (!m_tables.empty()) {
        // The old row is clamped into the new list, so row 4 picked with 3 tables now picks row 2,
        // and row -1 picks row 0.
        m_pTableNames->setCurrentRow(std::clamp(current, 0, static_cast<int>(m_tables.size()) - 1));
    }
    m_bFillingTables = false;
    ShowTablePairs();
}

void CPrjTAB::ShowTablePairs() {
    const int row = m_pTableNames->currentRow();
    if (row < 0 || static_cast<size_t>(row) >= m_tables.size()) {
        m_pTableValues->ClearPairs();
        return;
    }
    std::vector<kestrel::CValueDesc> pairs;
    const std::string& text = m_tables[static_cast<size_t>(row)].m_szText;
    if (kestrel::ParseValueDescs(text, pairs)) {
        m_pTableValues->ShowPairs(pairs, nullptr);
    } else {
        // Text that does not parse as pairs is shown raw rather than dropped.
        m_pTableValues->ShowUnreadable(FromCore(text));
    }
}

bool CPrjTAB::AddValueTable() {
    const CEditTarget target = TableTarget(-1);
    const std::vector<kestrel::CValueTableRecord>* current = TablesOf(target);
    if (current == nullptr) {
        return false;
    }
    // The first free name of "NewTable", "NewTable_2", ...
    std::string name = "NewTable";
    // A loop ends when the refusal text is empty, so with NewTable and NewTable_2 taken it yields
    // NewTable_3.
    for (int n = 2; !kestrel::ValueTableNameRefusal(*current, -1, name).empty(); ++n) {
        name = "NewTable_" + std::to_string(n);
    }
    std::vector<kestrel::CValueTableRecord> tables = *current;
    // The new table starts with no pairs.
    tables.push_back({name, std::string()});
    emit ValueTablesEdited(target, tables);
    return true;
}

bool CPrjTAB::RenameValueTable(int index, const QString& name) {
    if (index < 0 || static_cast<size_t>(index) >= m_tables.size()) {
        return false;
    }
    return RenameTable(TableTarget(index), name);
}

bool CPrjTAB::RenameTable(const CEditTarget& target, const QString& name) {
    const std::vector<kestrel::CValueTableRecord>* current = TablesOf(target);
    if (current == nullptr || target.m_nIndex < 0) {
        return false;
    }
    const int index = target.m_nIndex;
    // The code-page check runs on the name as typed, before trimming.
    if (const QString why = CodePageRefusal(name); !why.isEmpty()) {
        ShowMessageBox(this, why, {}, EBoxIcon::kWarning);
        return false;
    }
    const std::string newName = ToCore(name.trimmed());
    // A name unchanged after trimming emits nothing, and the posted rename then refills the list,
    // dropping the spaces typed around it.
    if (newName == target.m_szName) {
        return false;
    }
    const std::string refusal = kestrel::ValueTableNameRefusal(*current, index, newName);
    if (!refusal.empty()) {
        ShowMessageBox(this, FromCore(refusal), {}, EBoxIcon::kWarning);
        return false;
    }
    std::vector<kestrel::CValueTableRecord> tables = *current;
    tables[static_cast<size_t>(index)].m_szName = newName;
    emit ValueTablesEdited(target, tables);
    return true;
}

bool CPrjTAB::DeleteValueTable(int index) {
    // The index is checked against the shown copy here; TablesOf then checks that the document
    // still has the same table there.
    if (index < 0 || static_cast<size_t>(index) >= m_tables.size()) {
        return false;
    }
    const CEditTarget target = TableTarget(index);
    const std::vector<kestrel::CValueTableRecord>* current = TablesOf(target);
    if (current == nullptr) {
        return false;
    }
    std::vector<kestrel::CValueTableRecord> tables = *current;
    tables.erase(tables.begin() + index);
    emit ValueTablesEdited(target, tables);
    return true;
}

void CPrjTAB::SetComment(const QString& text) {
    ShowComment(text);
}

void CPrjTAB::Relayout() {
    // Sizes of 10 or less are skipped, since the fixed margins below would leave negative room.
    if (width() > 10 && height() > 10) {
        Layout(width(), height());
    }
}

void CPrjTAB::Layout(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
    // The 4 removed pixels are the bar between the sides, so w=804 with a share of 0.5 gives b=400
    // and the right side starts at 404.
    const int b = static_cast<int>(static_cast<float>(w - 4) * m_fList);
    m_nListRight = b;
    // The network's list above the node's, the comment above the value
    // tables; a bar across the page between the two rows.
    const int split = 30 + static_cast<int>(static_cast<float>(std::max(0, h - 50)) * m_fTop);
    m_nSplit = split;
    m_pList->setGeometry(EdgeRect(0, 30, b, split));
    m_pNodeLabel->setGeometry(EdgeRect(0, split + 4, b, split + 22));
    m_pNodeList->setGeometry(EdgeRect(0, split + 22, b, h - 20));
    m_pComment->setGeometry(EdgeRect(b + 4, 30, w, split));
    m_pTablesLabel->setGeometry(EdgeRect(b + 4, split + 4, w, split + 22));
    // The names take a third of the right side, so with w=804 and b=400 the names end at
    // 404+133=537.
    const int names = b + 4 + std::max(0, w - b - 4) / 3;
    m_pTableNames->setGeometry(EdgeRect(b + 4, split + 22, names, h - 20));
    m_pTableValues->setGeometry(EdgeRect(names + 4, split + 22, w, h - 20));
    m_pListLabel->setGeometry(0, 0, 400, 30);
    m_pCommentLabel->setGeometry(b + 4, 0, 400, 30);
}

// Bar 0 is the vertical bar between the sides and bar 1 the horizontal one between the rows;
// DropBar takes the same indices.
std::vector<CSplitBar> CPrjTAB::SplitBars() const {
    CSplitBar bar;
    bar.m_rect = EdgeRect(m_nListRight, 30, m_nListRight + 4, m_nHeight - 20);
    // The sides' bar can be dropped from x=300 up to 100 pixels short of the right edge.
    bar.m_nLower = 300;
    bar.m_nUpper = m_nWidth - 100;
    CSplitBar rows;
    rows.m_rect = EdgeRect(0, m_nSplit, m_nWidth, m_nSplit + 4);
    rows.m_bVertical = false;
    // The rows' bar stays below the labels plus 30 pixels and at least 70 above the bottom.
    rows.m_nLower = 30 + 30;
    rows.m_nUpper = m_nHeight - 20 - 50;
    rows.m_nTrackFrom = 0;
    rows.m_nTrackTo = m_nWidth;
    return {bar, rows};
}

bool CPrjTAB::DropBar(int bar, int pos) {
    if (bar == 1) {
        // The top row ends 2 above the drop.
        const float fh = static_cast<float>(m_nHeight - 50);
        // This undoes the split formula in Layout, with 0.5 offsetting its truncation: with h=250
        // a drop at 132 gives 100.5/200=0.5025, and Layout then puts split at
        // 30+int(200*0.5025)=130, which is 132-2.
        const float top = (static_cast<float>(pos - 2 - 30) + 0.5f) / fh;
        // The negated test also refuses the infinite or NaN share that a height of 50 or less
        // gives.
        if (!(fh > 0.f && top > 0.f && top < 1.f)) {
            return false;
        }
        m_fTop = top;
        Relayout();
        return true;
    }
    const float f = static_cast<float>(m_nWidth - 4);
    if (bar != 0 || f <= 0) {
        return false;
    }
    // The list ends 2 left of the drop, the comment starts 2 right of it.
    const float share = (static_cast<float>(pos - 2) + 0.5f) / f;
    if (!(share > 0.f && share < 1.f)) {
        return false;
    }
    // Only an accepted share is kept, and Relayout applies it at once.
    m_fList = share;
    Relayout();
    return true;
}

}  // namespace kestrel::ui
