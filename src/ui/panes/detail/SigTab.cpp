/*
 * Shows every signal of a database in a table, and the details of the one picked.
 * CSignalTableModel flattens nodes, messages and signals into a list of signal pointers plus each
 * message's first row, and maps keys and signal pointers back to rows. CSIGTab drives the table
 * view and three detail views (attribute list, comment box, value description table). It ignores
 * selection changes it makes itself through m_bSyncing and emits SignalPicked only for picks by
 * the user. BeginRebuild and EndRebuild bracket a change of the database and keep the shown
 * signal's key so it can be picked again; LayoutColumns and DropBar place the panes by four
 * fractions that the split bars rewrite.
 */
#include "ui/panes/detail/SigTab.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTreeWidget>

#include "core/model/RecordTexts.h"
#include "ui/document/DocumentPane.h"
#include "ui/panes/detail/AttrLists.h"
#include "ui/panes/detail/AttrValueEditor.h"
#include "ui/panes/detail/PaneText.h"
#include "ui/panes/detail/ValueDescTable.h"

namespace kestrel::ui {

namespace {

struct CColumn {
    const char* m_pszHeader;
    int m_nWidth;
};
// One entry per column, in the order Text and data use the column numbers; the widths are pixels
// passed to the view's setColumnWidth.
const CColumn kColumns[CSignalTableModel::kColumnCount] = {
    {"I", 20},       {"MSG", 40},       {"Name", 40},    {"Type", 40},      {"StartBit", 60},
    {"Size", 40},    {"ByteOrder", 70}, {"Signed?", 70}, {"Factor", 60},    {"VOffset", 60},
    {"Minimum", 60}, {"Maximum", 60},   {"Unit", 60},    {"Receiver", 100}, {"SigvalType", 80}};

QString NumberText(const kestrel::CSigNumber& number, kestrel::ENumberKind kind) {
    return QString::fromStdString(kestrel::FormatSigNumber(number, kind));
}

// What a tolerant read keeps for the signal: its multiplexor value ranges and
// its signal groups; empty (no tip) when it has neither.
QVariant RecordsTip(const kestrel::CSIGData& signal) {
    QStringList lines;
    if (const std::string mux = kestrel::MuxValuesText(signal); !mux.empty()) {
        lines << QStringLiteral("Multiplexor values: ") + FromCore(mux);
    }
    if (const std::string groups = kestrel::SignalGroupsText(signal); !groups.empty()) {
        lines << QStringLiteral("Signal groups: ") + FromCore(groups);
    }
    return lines.isEmpty() ? QVariant() : QVariant(lines.join(u'\n'));
}

}  // namespace

// ---------------------------------------------------------------- CSignalTableModel

CSignalTableModel::CSignalTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int CSignalTableModel::ColumnWidth(int column) {
    return column >= 0 && column < kColumnCount ? kColumns[column].m_nWidth : 0;
}

void CSignalTableModel::SetDatabase(const kestrel::CDBCFileOperate* db) {
    beginResetModel();
    Build(db);
    endResetModel();
}

// Opens a model reset and empties the rows at once, so views see no stale pointers; EndRebuild
// must follow to refill and close the reset.
void CSignalTableModel::BeginRebuild() {
    beginResetModel();
    Build(nullptr);
}

void CSignalTableModel::EndRebuild(const kestrel::CDBCFileOperate* db) {
    Build(db);
    endResetModel();
}

void CSignalTableModel::Build(const kestrel::CDBCFileOperate* db) {
    m_pDatabase = db;
    m_rows.clear();
    m_blockStart.clear();
    m_nLastAdded = -1;
    if (db == nullptr) {
        return;
    }
    // Counts first so both containers are sized once before filling.
    size_t count = 0, messages = 0;
    for (const auto& node : db->m_arrNodes) {
        messages += node->m_arrMessages.size();
        for (const auto& message : node->m_arrMessages) {
            count += message->m_arrSignals.size();
        }
    }
    m_rows.reserve(count);
    m_blockStart.reserve(static_cast<qsizetype>(messages));
    // Each message's first signal was inserted at the top, the rest below it:
    // the last message filled stands first.
    for (auto node = db->m_arrNodes.rbegin(); node != db->m_arrNodes.rend(); ++node) {
        const auto& list = (*node)->m_arrMessages;
        for (auto message = list.rbegin(); message != list.rend(); ++message) {
            const int start = static_cast<int>(m_rows.size());
            // Every message gets an entry, even one without signals, and an empty block shares its
            // start with the next block. Example: node N1 with M1(s1, s2) and node N2 with M2(s3),
            // M3() give M3 → 0, M2 → 0 (s3 at row 0) and M1 → 1 (s1, s2 at rows 1 and 2).
            m_blockStart.insert(message->get(), start);
            for (const auto& signal : (*message)->m_arrSignals) {
                m_rows.push_back(signal.get());
            }
            // Set once, by the first block with signals, which holds the last signal of the last
            // message filled; in the example above that is s3, row 0.
            if (m_nLastAdded < 0 && !(*message)->m_arrSignals.empty()) {
                m_nLastAdded = static_cast<int>(m_rows.size()) - 1;
            }
        }
    }
}

int CSignalTableModel::RowOf(const kestrel::CSIGData* signal) const {
    if (signal == nullptr || m_pDatabase == nullptr) {
        return -1;
    }
    // A signal whose message has no block, as while the model is empty between BeginRebuild and
    // EndRebuild, has no row.
    const auto it = m_blockStart.constFind(signal->m_pMessage);
    if (it == m_blockStart.cend()) {
        return -1;
    }
    const int start = it.value();
    const auto& list = signal->m_pMessage->m_arrSignals;
    // Fast path: the key's decoded signal number is taken as a 1-based place in the message and
    // trusted only when the pointer at that place is this signal; otherwise the list is scanned.
    if (signal->m_nKey != 0) {
        const int number = m_pDatabase->DecodeKey(signal->m_nKey).m_nSignal;
        if (number >= 1 && static_cast<size_t>(number) <= list.size() &&
            list[static_cast<size_t>(number - 1)].get() == signal) {
            return start + number - 1;
        }
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == signal) {
            return start + static_cast<int>(i);
        }
    }
    return -1;
}

int CSignalTableModel::FindSignalRow(uint32_t key) const {
    // Key 0 and the bus key never name a signal here, so they are refused before any lookup.
    if (m_pDatabase == nullptr || key == 0 || key == kestrel::kBusKey) {
        return -1;
    }
    const kestrel::CDBCElementBase* element = FindElement(*m_pDatabase, key);
    // A key of a node, a message or any other kind of element yields -1, not a row.
    if (element == nullptr || element->GetKind() != kestrel::kKindSignal) {
        return -1;
    }
    return RowOf(static_cast<const kestrel::CSIGData*>(element));
}

const kestrel::CSIGData* CSignalTableModel::SignalAt(int row) const {
    return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)]
                                                                : nullptr;
}

void CSignalTableModel::RefreshRow(int row) {
    if (SignalAt(row) != nullptr) {
        // Rows that hold no signal are skipped, so a -1 from RowOf is harmless here.
        emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
    }
}

void CSignalTableModel::RefreshAll() {
    if (!m_rows.empty()) {
        emit dataChanged(index(0, 0), index(static_cast<int>(m_rows.size()) - 1, kColumnCount - 1));
    }
}

int CSignalTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CSignalTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QString CSignalTableModel::Text(const kestrel::CSIGData* s, int column) const {
    const kestrel::ENumberKind kind = s->m_nNumberKind;
    // Column 0 (the place number) is answered in data from the block starts; Text returns an empty
    // string for it.
    switch (column) {
        case 1:
            return s->m_pMessage ? FromCore(s->m_pMessage->m_szName) : QString();
        case 2:
            return FromCore(s->m_szName);
        case 3:
            // Any multiplexing mode other than plain shows M; a plain signal shows n.
            return s->m_nMuxMode != kestrel::kMuxPlain ? QStringLiteral("M") : QStringLiteral("n");
        case 4:
            return PaneInt(s->m_nStartBit);
        case 5:
            return PaneInt(s->m_nLength);
        case 6:
            // Only Motorola order shows B; every other order shows L.
            return s->m_nByteOrder != kestrel::EByteOrder::Motorola ? QStringLiteral("L")
                                                                    : QStringLiteral("B");
        case 7:
            return PaneInt(s->m_bSigned);
        case 8:
            return NumberText(s->m_factor, kind);
        case 9:
            return NumberText(s->m_offset, kind);
        case 10:
            return NumberText(s->m_minimum, kind);
        case 11:
            return NumberText(s->m_maximum, kind);
        case 12:
            return FromCore(s->m_szUnit);
        case 13:
            return FromCore(s->m_szReceivers);
        case 14:
            // Names the kind that also formats the factor, offset and range columns.
            switch (kind) {
                case kestrel::ENumberKind::Integer:
                    return QStringLiteral("Integer");
                case kestrel::ENumberKind::Float:
                    return QStringLiteral("Float");
                case kestrel::ENumberKind::Double:
                    return QStringLiteral("Double");
                default:
                    return {};
            }
        default:
            return {};
    }
}

QVariant CSignalTableModel::data(const QModelIndex& index, int role) const {
    const kestrel::CSIGData* signal = SignalAt(index.row());
    if (signal == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            // Zero-based: the third signal of a block starting at row 10 sits at row 12 and shows
            // 2. The row itself is the fallback when the message has no block, which gives 0.
            if (index.column() == 0) {
                // The signal's place in its message.
                return PaneInt(index.row() - m_blockStart.value(signal->m_pMessage, index.row()));
            }
            return Text(signal, index.column());
        case Qt::TextAlignmentRole:
            return index.column() == 0 ? QVariant(Qt::AlignCenter)
                                       : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            return RecordsTip(*signal);
        // The full signal key, for callers that need the element behind a row.
        case kKeyRole:
            return static_cast<qulonglong>(signal->m_nKey);
        default:
            return {};
    }
}

QVariant CSignalTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headers are answered; the row header is hidden by CSIGTab.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromLatin1(kColumns[section].m_pszHeader);
    }
    if (role == Qt::TextAlignmentRole) {
        return section == 0 ? QVariant(Qt::AlignCenter)
                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

// ---------------------------------------------------------------- CSIGTab

CSIGTab::CSIGTab(QWidget* parent) : CSplitterPage(parent) {
    setObjectName(QStringLiteral("SIGTab"));
    m_pListLabel = new QLabel(QStringLiteral("Signal List:"), this);
    m_pModel = new CSignalTableModel(this);
    m_pList = new QTableView(this);
    m_pList->setObjectName(QStringLiteral("SignalList"));
    m_pList->setModel(m_pModel);
    // One whole row at a time can be selected, and cells are not edited in place; edits go through
    // the detail views.
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setShowGrid(false);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
    m_pList->horizontalHeader()->setHighlightSections(false);
    m_pList->horizontalHeader()->setMinimumSectionSize(8);
    m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < CSignalTableModel::kColumnCount; ++i) {
        m_pList->setColumnWidth(i, CSignalTableModel::ColumnWidth(i));
    }
    // Every change of the current row, by the user or by code, goes to OnCurrentChanged, which
    // drops those made while m_bSyncing is set.
    connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });

    m_pAttrLabel = new QLabel(QStringLiteral("Signal Attribute List:"), this);
    m_pAttrList = MakeReportList(this, AttrValueColumns(100));
    m_pAttrList->setObjectName(QStringLiteral("SignalAttributes"));
    m_pAttrEditor = new CAttrValueEditor(m_pAttrList);
    // The attribute editor asks for the shown signal's key at the moment of an edit. The key is 0
    // when no signal is shown, and WatchAttributes then does not forward the edit.
    WatchAttributes(m_pAttrEditor, [this] { return m_pShown != nullptr ? m_pShown->m_nKey : 0u; });

    m_pTextLabel = new QLabel(QStringLiteral("Comment and Value Description:"), this);
    m_pComment = new QPlainTextEdit(this);
    m_pComment->setObjectName(QStringLiteral("SignalComment"));
    m_pComment->setLineWrapMode(QPlainTextEdit::NoWrap);
    WatchComment(m_pComment);
    m_pValueDescs = new CValueDescTable(this);
    m_pValueDescs->setObjectName(QStringLiteral("SignalValueDescs"));
    // The value description table likewise resolves its target when pairs are edited; a target
    // with key 0 is not forwarded as ValueDescsEdited.
    m_pValueDescs->SetTargetSource(
        [this] { return TargetOf(m_pShown != nullptr ? m_pShown->m_nKey : 0u); });
    connect(m_pValueDescs, &CValueDescTable::PairsEdited, this,
            [this](const CEditTarget& target, const std::vector<kestrel::CValueDesc>& pairs) {
                if (target.m_nKey != 0) emit ValueDescsEdited(target, pairs);
            });
}

void CSIGTab::SelectRowQuietly(int row) {
    // While the flag is set, OnCurrentChanged ignores the change, so a selection made by code
    // neither shows data nor emits SignalPicked.
    m_bSyncing = true;
    if (row < 0) {
        // A negative row clears the selection, as after filling an empty database.
        m_pList->selectionModel()->clear();
    } else {
        const QModelIndex index = m_pModel->index(row, 0);
        m_pList->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_bSyncing = false;
}

void CSIGTab::FillSignalList(const kestrel::CDBCFileOperate* db) {
    m_pDatabase = db;
    m_bSyncing = true;
    // The model reset can move the current index; m_bSyncing keeps that move from reaching
    // OnCurrentChanged.
    m_pModel->SetDatabase(db);
    m_bSyncing = false;
    // The row added last stays selected.
    SelectRowQuietly(m_pModel->LastAddedRow());
}

void CSIGTab::ClearTab() {
    m_bSyncing = true;
    m_pModel->SetDatabase(nullptr);
    m_bSyncing = false;
    m_pDatabase = nullptr;
    m_pShown = nullptr;
    TakeShownKey();
    m_pAttrList->clear();
    ShowComment(QString());
    m_pValueDescs->ClearPairs();
    // Back to the default fractions, the same as the member initialisers: 40% list, 30%
    // attributes, 30% text column, and the comment box half the height.
    m_fCol[0] = 0.4f;
    m_fCol[1] = 0.3f;
    m_fCol[2] = 0.3f;
    m_fCol[3] = 0.5f;
    // Cancels any drag in progress before the panes are placed again.
    ResetSplitter();
    Relayout();
}

void CSIGTab::OnCurrentChanged(const QModelIndex& current) {
    if (m_bSyncing) {
        return;
    }
    // A current index with no row (a cleared selection) gives a null signal, and nothing happens.
    const kestrel::CSIGData* signal = m_pModel->SignalAt(current.row());
    if (signal == nullptr) {
        return;
    }
    ShowSignalData(signal);
    emit SignalPicked(signal->m_nKey);
}

bool CSIGTab::SelectSignalRow(uint32_t key) {
    const int row = m_pModel->FindSignalRow(key);
    if (row < 0) {
        return false;
    }
    // The selection is made quietly, so the data is shown here directly and no SignalPicked is
    // emitted.
    SelectRowQuietly(row);
    m_pList->scrollTo(m_pModel->index(row, 0));
    ShowSignalData(m_pModel->SignalAt(row));
    return true;
}

void CSIGTab::ShowSignal(uint32_t key) {
    // Unlike SelectSignalRow, this changes only the detail views; the table selection stays as it
    // is.
    if (m_pDatabase == nullptr || key == 0 || key == kestrel::kBusKey) {
        return;
    }
    const kestrel::CDBCElementBase* element = FindElement(*m_pDatabase, key);
    if (element != nullptr && element->GetKind() == kestrel::kKindSignal) {
        ShowSignalData(static_cast<const kestrel::CSIGData*>(element));
    }
}

void CSIGTab::ShowSignalData(const kestrel::CSIGData* signal) {
    // The same signal again (after an edit): its attribute rows stay where they are.
    const bool again = signal != nullptr && signal == m_pShown;
    m_pShown = signal;
    if (signal == nullptr) {
        m_pAttrList->clear();
        ShowComment(QString());
        m_pValueDescs->ClearPairs();
        return;
    }
    // The definitions list comes from the database when one is set; without one, an empty list is
    // passed.
    FillElementAttributes(m_pAttrList, signal->AttrValues(),
                          m_pDatabase != nullptr ? m_pDatabase->m_vecSignalAttrDefs
                                                 : std::vector<kestrel::CAttrRecord>{},
                          again);
    ShowComment(CommentToBox(signal->Comment()));
    std::vector<kestrel::CValueDesc> pairs;
    // Value descriptions that do not parse are shown as raw text rather than as pairs.
    if (kestrel::ParseValueDescs(signal->ValueDescs(), pairs)) {
        m_pValueDescs->ShowPairs(pairs, signal);
    } else {
        m_pValueDescs->ShowUnreadable(FromCore(signal->ValueDescs()));
    }
}

void CSIGTab::BeginRebuild() {
    // Must be paired with EndRebuild: m_bSyncing stays set and the model stays empty until then,
    // so no stale signal pointer is shown or selected in between.
    KeepShownKey();
    m_pShown = nullptr;
    m_bSyncing = true;
    m_pModel->BeginRebuild();
    m_pDatabase = nullptr;
}

void CSIGTab::EndRebuild(const kestrel::CDBCFileOperate* db) {
    m_pDatabase = db;
    m_pModel->EndRebuild(db);
    m_bSyncing = false;
    const uint32_t key = TakeShownKey();
    // When no key was kept, or the kept signal is gone after the rebuild, the detail views are
    // cleared.
    if (key == 0 || !SelectSignalRow(key)) {
        ShowSignalData(nullptr);
    }
}

void CSIGTab::OnElementChanged(uint32_t key) {
    if (m_pDatabase == nullptr || key == 0 || key == kestrel::kBusKey) {
        return;
    }
    const kestrel::CDBCElementBase* element = FindElement(*m_pDatabase, key);
    if (element == nullptr) {
        return;
    }
    if (element->GetKind() == kestrel::kKindSignal) {
        const auto* signal = static_cast<const kestrel::CSIGData*>(element);
        // RowOf gives -1 for a signal not in the table, which RefreshRow ignores; the detail views
        // are redrawn only when this is the shown signal.
        m_pModel->RefreshRow(m_pModel->RowOf(signal));
        if (signal == m_pShown) {
            ShowSignalData(signal);
        }
    } else if (element->GetKind() == kestrel::kKindNode) {
        // A node's name may stand in any row's receivers.
        m_pModel->RefreshAll();
    } else if (element->GetKind() == kestrel::kKindMessage) {
        // Column "MSG" shows the message's name.
        for (const auto& signal : static_cast<const kestrel::CMSGData*>(element)->m_arrSignals) {
            // Each of the message's signals is refreshed by its row; other rows are left alone.
            m_pModel->RefreshRow(m_pModel->RowOf(signal.get()));
        }
    }
}

// ---------------------------------------------------------------- layout

void CSIGTab::Relayout() {
    // A page this small is not laid out, and the last layout stays.
    if (width() > 10 && height() > 10) {
        LayoutColumns(width() - 2, height() - 1);
    }
}

void CSIGTab::LayoutColumns(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
    // Widths share w - 8 (the two 4 px gaps) and heights share h - 4 (one 4 px gap). Example: w =
    // 808 and h = 404 with the default fractions give c1 = 320, x2 = 324, r2 = 564, x3 = 568, r3 =
    // 807, and a comment box from y 20 down to 200.
    const float f = static_cast<float>(w - 8);
    const int c1 = static_cast<int>(f * m_fCol[0]);
    const int e = static_cast<int>(static_cast<float>(h - 4) * m_fCol[3]);
    const int x2 = c1 + 4;
    const int r2 = x2 + static_cast<int>(f * m_fCol[1]);
    const int x3 = r2 + 4;
    // The third column takes what is left up to w - 1, so fraction 2 is not used for widths here.
    const int r3 = w - 1;
    m_nRight3 = r3;
    // Edit 1005 keeps at least no height; the value descriptions start below it.
    const int commentBottom = std::max(20, e);
    m_rcList = QRect(QPoint(1, 20), QPoint(c1 - 1, h - 1));
    m_rcAttr = QRect(QPoint(x2, 20), QPoint(r2 - 1, h - 1));
    m_rcComment = QRect(QPoint(x3, 20), QPoint(r3 - 1, commentBottom - 1));
    m_rcValueDescs = QRect(QPoint(x3, commentBottom + 4), QPoint(r3 - 1, h - 1));
    m_pListLabel->setGeometry(EdgeRect(1, 0, c1, 20));
    m_pList->setGeometry(EdgeRect(1, 20, c1, h));
    m_pAttrLabel->setGeometry(EdgeRect(x2, 0, r2, 20));
    m_pAttrList->setGeometry(EdgeRect(x2, 20, r2, h));
    m_pTextLabel->setGeometry(EdgeRect(x3, 0, r3, 20));
    m_pComment->setGeometry(EdgeRect(x3, 20, r3, commentBottom));
    m_pValueDescs->setGeometry(EdgeRect(x3, commentBottom + 4, r3, h));
}

std::vector<CSplitBar> CSIGTab::SplitBars() const {
    std::vector<CSplitBar> bars(3);
    // Right edges as exclusive coordinates; each vertical bar fills the 4 px gap after its column.
    const int listRight = m_rcList.left() + m_rcList.width();
    const int attrRight = m_rcAttr.left() + m_rcAttr.width();
    bars[0].m_rect = EdgeRect(listRight, 20, listRight + 4, m_nHeight);
    // A vertical bar may move only while both columns beside it keep at least 100 px; in the
    // example layout, bar 0 ranges from 101 to 464.
    bars[0].m_nLower = m_rcList.left() + 100;
    bars[0].m_nUpper = attrRight - 100;
    bars[1].m_rect = EdgeRect(attrRight, 20, attrRight + 4, m_nHeight);
    bars[1].m_nLower = m_rcAttr.left() + 100;
    bars[1].m_nUpper = m_nRight3 - 100;
    const int commentBottom = m_rcComment.top() + m_rcComment.height();
    bars[2].m_rect = EdgeRect(m_rcComment.left(), commentBottom, m_nRight3, commentBottom + 4);
    bars[2].m_bVertical = false;
    // The horizontal bar keeps 30 px for the comment box above it and the value description table
    // below it, and its track line spans only the third column.
    bars[2].m_nLower = m_rcComment.top() + 30;
    bars[2].m_nUpper = m_rcValueDescs.top() + m_rcValueDescs.height() - 30;
    bars[2].m_nTrackFrom = m_rcComment.left();
    bars[2].m_nTrackTo = m_nRight3;
    return bars;
}

bool CSIGTab::DropBar(int bar, int pos) {
    // A page that was never laid out (m_nWidth 0) refuses every drop.
    const float f = static_cast<float>(m_nWidth - 8);
    const float fh = static_cast<float>(m_nHeight - 4);
    if (f <= 0 || fh <= 0) {
        return false;
    }
    float col[4] = {m_fCol[0], m_fCol[1], m_fCol[2], m_fCol[3]};
    const int edge = pos - 2;  // the bar's near edge lands here
    switch (bar) {
        case 0: {
            const int attrRight = m_rcAttr.left() + m_rcAttr.width();
            // The +0.5 keeps the truncation in LayoutColumns from landing one pixel short: a drop
            // at 322 gives edge 320, col0 = 320.5 / 800 and c1 = 320. The attribute column keeps
            // its right edge, so its fraction shrinks or grows by what the list gains or loses.
            col[0] = (static_cast<float>(edge) + 0.5f) / f;
            col[1] = (static_cast<float>(attrRight - (edge + 4)) + 0.5f) / f;
            break;
        }
        case 1:
            // Moves only the attribute column's right edge; the third column gets the rest through
            // fraction 2.
            col[1] = (static_cast<float>(edge - m_rcAttr.left()) + 0.5f) / f;
            break;
        case 2:
            // Fraction 3 is a share of the height and sets the comment box's bottom.
            col[3] = (static_cast<float>(edge) + 0.5f) / fh;
            break;
        default:
            return false;
    }
    // Fraction 2 is recomputed as the remainder, so the three width fractions always add up to 1.
    col[2] = 1.f - col[0] - col[1];
    for (int i = 0; i < 4; ++i) {
        // Any fraction not above 0.01 (NaN included), or reaching 1, refuses the drop and leaves
        // the layout as it was.
        if (!(col[i] > 0.01f) || col[i] >= 1.f) {
            return false;
        }
    }
    std::copy(col, col + 4, m_fCol);
    Relayout();
    return true;
}

}  // namespace kestrel::ui
