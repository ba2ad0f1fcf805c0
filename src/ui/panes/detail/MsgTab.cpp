/*
 * Drives the message page. CMessageListModel flattens a database's nodes into a list of message
 * pointers, with a hash from pointer back to row, and CMSGTab shows the current row's layout grid,
 * caption, attribute values and comment. A user pick runs list → OnCurrentChanged → ShowMessage
 * and then emits MessagePicked. SelectMessage runs the other way with m_bSyncing raised, so the
 * list's currentChanged does not echo the pick back. Structure edits call BeginRebuild, which
 * keeps the shown key and drops every pointer, then EndRebuild, which refills and reselects by
 * that key. The layout half shares the width out to four columns by the fractions in m_fCol.
 */
#include "ui/panes/detail/MsgTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "core/model/EditRules.h"
#include "core/model/RecordTexts.h"
#include "ui/document/DocumentPane.h"
#include "ui/panes/detail/AttrLists.h"
#include "ui/panes/detail/AttrValueEditor.h"
#include "ui/panes/detail/MsgSigStatic.h"
#include "ui/panes/detail/PaneText.h"

namespace kestrel::ui {

// ---------------------------------------------------------------- CMessageListModel

CMessageListModel::CMessageListModel(QObject* parent) : QAbstractListModel(parent) {}

// The reset makes views drop every index; they see the new rows once endResetModel is emitted.
void CMessageListModel::SetDatabase(const kestrel::CDBCFileOperate* db) {
    beginResetModel();
    Build(db);
    endResetModel();
}

// Opens the reset and empties the rows before the database's structure changes, so no view can ask
// data() for a stale pointer while it changes; EndRebuild must follow to close the reset.
void CMessageListModel::BeginRebuild() {
    beginResetModel();
    m_pDatabase = nullptr;
    m_rows.clear();
    m_rowOf.clear();
}

void CMessageListModel::EndRebuild(const kestrel::CDBCFileOperate* db) {
    Build(db);
    endResetModel();
}

void CMessageListModel::Build(const kestrel::CDBCFileOperate* db) {
    m_pDatabase = db;
    m_rows.clear();
    m_rowOf.clear();
    if (db == nullptr) {
        return;
    }
    for (const auto& node : db->m_arrNodes) {
        if (node->m_arrMessages.empty()) {
            continue;
        }
        // The node's first message goes where the sorted list puts it (a
        // binary search, as a sorted list box does over whatever order the
        // rows are in); each later message right after the one before it.
        const QString name = FromCore(node->m_arrMessages.front()->m_szName);
        // Upper-bound search: lo ends at the first row whose name compares greater, ignoring case,
        // so an equal name goes after the ones already there. E.g. rows "Alpha", "Gamma" and name
        // "beta": mid 1 "Gamma" > "beta" gives hi 1, mid 0 "Alpha" <= "beta" gives lo 1, so the
        // chain goes in at row 1.
        size_t lo = 0, hi = m_rows.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (QString::compare(FromCore(m_rows[mid]->m_szName), name, Qt::CaseInsensitive) <= 0) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        // The node's messages go in as one block in the node's own order; later nodes search over
        // these rows too, so the whole list need not end up sorted.
        std::vector<kestrel::CMSGData*> chain;
        chain.reserve(node->m_arrMessages.size());
        for (const auto& message : node->m_arrMessages) {
            chain.push_back(message.get());
        }
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(lo), chain.begin(), chain.end());
    }
    // Rows are only indexed after every insertion, because each insert shifts the rows after it; a
    // pointer listed twice keeps its last row.
    m_rowOf.reserve(static_cast<qsizetype>(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rowOf.insert(m_rows[i], static_cast<int>(i));
    }
}

// Key 0 and the bus key are refused before any lookup; a node or signal key also gives -1, as does
// a message that is not in the list.
int CMessageListModel::FindMessageEntry(uint32_t key) const {
    if (m_pDatabase == nullptr || key == 0 || key == kestrel::kBusKey) {
        return -1;
    }
    const kestrel::CDBCElementBase* element = FindElement(*m_pDatabase, key);
    if (element == nullptr || element->GetKind() != kestrel::kKindMessage) {
        return -1;
    }
    return RowOf(static_cast<const kestrel::CMSGData*>(element));
}

// Any out-of-range row, including -1 from an invalid index, gives null; data(), RefreshRow and
// OnCurrentChanged rely on that.
const kestrel::CMSGData* CMessageListModel::MessageAt(int row) const {
    return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)]
                                                                : nullptr;
}

void CMessageListModel::RefreshRow(int row) {
    if (MessageAt(row) != nullptr) {
        emit dataChanged(index(row), index(row));
    }
}

// A flat list: only the invisible root has children.
int CMessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant CMessageListModel::data(const QModelIndex& index, int role) const {
    const kestrel::CMSGData* message = MessageAt(index.row());
    if (message == nullptr) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return FromCore(message->m_szName);
    }
    if (role == kKeyRole) {
        return static_cast<qulonglong>(message->m_nKey);
    }
    return {};
}

// ---------------------------------------------------------------- CMSGTab

CMSGTab::CMSGTab(QWidget* parent) : CSplitterPage(parent) {
    // The tab is built from four label and control pairs, one per column; LayoutColumns places
    // them in the order list, grid, attributes, comment.
    setObjectName(QStringLiteral("MSGTab"));
    m_pListLabel = new QLabel(QStringLiteral("MSG List"), this);
    m_pModel = new CMessageListModel(this);
    m_pList = new QListView(this);
    m_pList->setObjectName(QStringLiteral("MessageList"));
    m_pList->setModel(m_pModel);
    m_pList->setUniformItemSizes(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // currentChanged fires for mouse and keyboard picks and also for SelectMessage's own
    // setCurrentIndex; OnCurrentChanged tells these apart by m_bSyncing.
    connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });

    m_pGridLabel = new QLabel(QStringLiteral("MSG Layout"), this);
    m_pGrid = new CMSGSIGStatic(this);
    connect(m_pGrid, &CMSGSIGStatic::SignalDoubleClicked, this, &CMSGTab::SignalDoubleClicked);

    m_pAttrLabel = new QLabel(QStringLiteral("MSG  SIG Attribute"), this);
    m_pAttrList = MakeReportList(this, AttrValueColumns(160));
    m_pAttrList->setObjectName(QStringLiteral("MessageAttributes"));
    m_pAttrEditor = new CAttrValueEditor(m_pAttrList);
    // The key is read when each edit happens, so edits go to whichever message is shown then, or
    // to key 0 when none is.
    WatchAttributes(m_pAttrEditor, [this] { return m_pShown != nullptr ? m_pShown->m_nKey : 0u; });

    m_pCommentLabel = new QLabel(QStringLiteral("MSG Comments:"), this);
    m_pComment = new QLineEdit(this);
    m_pComment->setObjectName(QStringLiteral("MessageComment"));
    m_pComment->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WatchComment(m_pComment);
}

void CMSGTab::FillMessageList(const kestrel::CDBCFileOperate* db) {
    m_pDatabase = db;
    // Any currentChanged that the model reset emits is ignored, so filling never shows or
    // announces a message.
    m_bSyncing = true;
    m_pModel->SetDatabase(db);
    m_bSyncing = false;
}

void CMSGTab::ClearTab() {
    m_bSyncing = true;
    m_pModel->SetDatabase(nullptr);
    m_bSyncing = false;
    m_pDatabase = nullptr;
    m_pShown = nullptr;
    // Takes and drops any key kept by BeginRebuild, so it cannot be reselected later.
    TakeShownKey();
    m_pGrid->Clear();
    m_pGridLabel->setText(QStringLiteral("MSG Layout"));
    m_pAttrList->clear();
    ShowComment(QString());
}

void CMSGTab::OnCurrentChanged(const QModelIndex& current) {
    if (m_bSyncing) {
        return;
    }
    // An invalid current index has row -1 and so yields null; nothing is shown or announced.
    const kestrel::CMSGData* message = m_pModel->MessageAt(current.row());
    if (message == nullptr) {
        return;
    }
    ShowMessage(message);
    emit MessagePicked(message->m_nKey);
}

bool CMSGTab::SelectMessage(uint32_t key) {
    const int row = m_pModel->FindMessageEntry(key);
    if (row < 0) {
        return false;
    }
    // With syncing raised OnCurrentChanged does nothing, so ShowMessage is called directly and
    // MessagePicked is not emitted for a selection that came from outside the list.
    m_bSyncing = true;
    const QModelIndex index = m_pModel->index(row);
    m_pList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_pList->scrollTo(index);
    m_bSyncing = false;
    ShowMessage(m_pModel->MessageAt(row));
    return true;
}

void CMSGTab::ShowMessage(const kestrel::CMSGData* message) {
    // The same message again (after an edit): its attribute rows stay where they are.
    const bool again = message != nullptr && message == m_pShown;
    m_pShown = message;
    m_pGrid->ShowMessage(message);
    // The caption names the frame (its length in bytes and its format) and
    // the nodes that send the message besides its transmitter.
    QString caption = QStringLiteral("MSG Layout");
    if (message != nullptr) {
        caption += QStringLiteral("  %1 bytes, %2")
                       .arg(message->m_nDlc)
                       .arg(FromCore(kestrel::FrameFormatText(*message)));
        // The "sent by" part is added only when a database is bound and the message has
        // transmitters beyond its own.
        if (m_pDatabase != nullptr && !kestrel::ExtraTransmitters(*m_pDatabase, *message).empty()) {
            caption += QStringLiteral("; sent by ") +
                       FromCore(kestrel::TransmittersText(*m_pDatabase, *message));
        }
    }
    m_pGridLabel->setText(caption);
    if (message == nullptr) {
        m_pAttrList->clear();
        ShowComment(QString());
        return;
    }
    // With no database bound the definitions are an empty temporary vector that lives until the
    // call returns.
    FillElementAttributes(m_pAttrList, message->m_vecAttrValues,
                          m_pDatabase != nullptr ? m_pDatabase->m_vecMessageAttrDefs
                                                 : std::vector<kestrel::CAttrRecord>{},
                          again);
    ShowComment(CommentToBox(message->m_szComment));
}

void CMSGTab::BeginRebuild() {
    // The key is kept before the pointer is dropped; the grid is cleared too, since it holds the
    // same pointer, and m_bSyncing stays raised until EndRebuild.
    KeepShownKey();
    m_pShown = nullptr;
    m_pGrid->Clear();
    m_bSyncing = true;
    m_pModel->BeginRebuild();
    m_pDatabase = nullptr;
}

void CMSGTab::EndRebuild(const kestrel::CDBCFileOperate* db) {
    m_pDatabase = db;
    m_pModel->EndRebuild(db);
    m_bSyncing = false;
    // SelectMessage raises m_bSyncing itself; key 0 or a message that no longer exists leaves the
    // page empty.
    const uint32_t key = TakeShownKey();
    if (key == 0 || !SelectMessage(key)) {
        ShowMessage(nullptr);
    }
}

void CMSGTab::OnElementChanged(uint32_t key) {
    if (m_pDatabase == nullptr || key == 0 || key == kestrel::kBusKey) {
        return;
    }
    const kestrel::CDBCElementBase* element = FindElement(*m_pDatabase, key);
    if (element == nullptr) {
        return;
    }
    const kestrel::CMSGData* message = nullptr;
    // A renamed or edited message refreshes its list row (RefreshRow ignores the -1 of an unlisted
    // one); a signal edit re-shows its message, whose grid and caption draw the signals.
    if (element->GetKind() == kestrel::kKindMessage) {
        message = static_cast<const kestrel::CMSGData*>(element);
        m_pModel->RefreshRow(m_pModel->RowOf(message));
    } else if (element->GetKind() == kestrel::kKindSignal) {
        message = static_cast<const kestrel::CSIGData*>(element)->m_pMessage;
    }
    if (message != nullptr && message == m_pShown) {
        ShowMessage(message);
    }
}

// ---------------------------------------------------------------- layout

void CMSGTab::Relayout() {
    // Layout is skipped at 10 pixels or less; the width loses 2 pixels and the height 1 as
    // margins.
    if (width() > 10 && height() > 10) {
        LayoutColumns(width() - 2, height() - 1);
    }
}

void CMSGTab::LayoutColumns(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
    // Three 4-pixel gaps and the edges take 12 pixels. E.g. w 412 gives f 400 and, at 0.25 each,
    // columns 1–100, 104–204, 208–308 and 312–411.
    const float f = static_cast<float>(w - 12);
    int left[4], right[4];
    left[0] = 1;
    right[0] = static_cast<int>(f * m_fCol[0]);
    for (int i = 1; i < 3; ++i) {
        left[i] = right[i - 1] + 4;
        right[i] = left[i] + static_cast<int>(f * m_fCol[i]);
    }
    left[3] = right[2] + 4;
    // The last column takes whatever is left, so truncating the other widths never leaves a gap at
    // the right; m_fCol[3] is not read here.
    right[3] = w - 1;
    QLabel* labels[4] = {m_pListLabel, m_pGridLabel, m_pAttrLabel, m_pCommentLabel};
    QWidget* controls[4] = {m_pList, m_pGrid, m_pAttrList, m_pComment};
    for (int i = 0; i < 4; ++i) {
        m_rcCol[i] = QRect(QPoint(left[i], 20), QPoint(right[i] - 1, h - 1));
        labels[i]->setGeometry(EdgeRect(left[i], 0, right[i], 20));
        controls[i]->setGeometry(EdgeRect(left[i], 20, right[i], h));
    }
}

std::vector<CSplitBar> CMSGTab::SplitBars() const {
    std::vector<CSplitBar> bars;
    for (int i = 0; i < 3; ++i) {
        CSplitBar bar;
        // Bar i sits in the 4-pixel gap after column i; its limits keep at least 100 pixels of
        // column i and of column i+1.
        const int x = m_rcCol[i].left() + m_rcCol[i].width();
        bar.m_rect = EdgeRect(x, 20, x + 4, m_nHeight);
        bar.m_bVertical = true;
        bar.m_nLower = m_rcCol[i].left() + 100;
        bar.m_nUpper = m_rcCol[i + 1].left() + m_rcCol[i + 1].width() - 100;
        bars.push_back(bar);
    }
    return bars;
}

bool CMSGTab::DropBar(int bar, int pos) {
    // Worked example with f 400 and columns 1–100 and 104–204: bar 0 dropped at pos 152 gives
    // newRight 150 and col[0] (150 + 0.5) / 400; the layout truncates that back to 150. Column 1
    // then runs from 154 to its old edge 204, 50.5 / 400.
    const float f = static_cast<float>(m_nWidth - 12);
    if (f <= 0 || bar < 0 || bar > 2) {
        return false;
    }
    // The bar's left edge lands at pos - 2; the far edge of the column on its
    // right stays where it is.
    const int newRight = pos - 2;
    float col[4] = {m_fCol[0], m_fCol[1], m_fCol[2], 0.f};
    const int leftOfA = bar == 0 ? 0 : m_rcCol[bar].left();
    // Bar 0 measures from 0, as LayoutColumns's first right edge does; the 0.5 keeps float
    // rounding from losing a pixel when the layout truncates.
    col[bar] = (static_cast<float>(newRight - leftOfA) + 0.5f) / f;
    if (bar < 2) {
        const int rightOfB = m_rcCol[bar + 1].left() + m_rcCol[bar + 1].width();
        col[bar + 1] = (static_cast<float>(rightOfB - (newRight + 4)) + 0.5f) / f;
    }
    // The fourth fraction is the remainder, so the four always sum to 1.
    col[3] = 1.f - col[0] - col[1] - col[2];
    for (float value : col) {
        // Written negated so a NaN is refused too; any column under 1% of the width keeps the old
        // fractions.
        if (!(value > 0.01f)) {
            return false;
        }
    }
    std::copy(col, col + 4, m_fCol);
    Relayout();
    return true;
}

}  // namespace kestrel::ui
