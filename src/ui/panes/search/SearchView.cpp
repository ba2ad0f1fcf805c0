/*
 * Implements the search pane: a small toolbar and an editable combo box above a three-column table
 * fed by CSearchResultModel. OnSearch converts the combo text to the code page, gives the model's
 * old vector to SearchNames to refill, and ties the results to the document they came from by
 * watching its destruction and its key remapping. ForgetResults is the one place that undoes that
 * tie and empties the model, so every new search goes through it. A click selects a row and, only
 * while the result document is still the bound one, selects the element through that document.
 */
#include "ui/panes/search/SearchView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QResizeEvent>
#include <QTableView>
#include <algorithm>

#include "core/model/Database.h"
#include "core/text/CodePage.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"

namespace kestrel::ui {

namespace {

// Short label for the Type column; any kind other than these four gives an empty cell.
QString KindText(int kind) {
    switch (kind) {
        case kestrel::kKindBus:
            return QStringLiteral("BUS");
        case kestrel::kKindNode:
            return QStringLiteral("NODE");
        case kestrel::kKindMessage:
            return QStringLiteral("MSG");
        case kestrel::kKindSignal:
            return QStringLiteral("SIG");
        default:
            return {};
    }
}

}  // namespace

// ---------------------------------------------------------------- toolbar

CSearchToolBar::CSearchToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("SearchToolBar"));
    setMovable(false);
    setFloatable(false);
    // resizeEvent sizes the toolbar as a square from its size hint, so the icon size sets the
    // height of the whole top row.
    setIconSize(QSize(16, 16));
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; padding: 0px; }"));
}

// ---------------------------------------------------------------- model

CSearchResultModel::CSearchResultModel(QObject* parent) : QAbstractTableModel(parent) {}

// Replaces every row under a full model reset; a non-empty list starts with its even rows painted
// as selected, an empty one never does.
void CSearchResultModel::SetHits(std::vector<kestrel::CNameHit> hits) {
    beginResetModel();
    m_hits = std::move(hits);
    m_bEvenRowsSelected = !m_hits.empty();
    endResetModel();
}

// Drops the even-row highlight once; dataChanged spans every row and all three columns so the
// views repaint the background and foreground roles. Later calls do nothing until SetHits raises
// the flag again.
void CSearchResultModel::ClearEvenRowSelection() {
    if (m_bEvenRowsSelected) {
        m_bEvenRowsSelected = false;
        emit dataChanged(index(0, 0), index(rowCount() - 1, 2));
    }
}

void CSearchResultModel::Clear() {
    SetHits({});
}

// The reset around the move makes attached views see zero rows; clear() after the move puts m_hits
// into a known empty state, since a moved-from vector is only valid but unspecified.
std::vector<kestrel::CNameHit> CSearchResultModel::TakeHits() {
    beginResetModel();
    std::vector<kestrel::CNameHit> hits = std::move(m_hits);
    m_hits.clear();
    endResetModel();
    return hits;
}

// Keys are rewritten first, then a reset happens only if some key became 0. When nothing was
// removed no signal is sent, because no visible column shows the key.
void CSearchResultModel::MapKeys(const kestrel::CKeyMap& oldToNew) {
    for (kestrel::CNameHit& hit : m_hits) {
        hit.m_nKey = kestrel::MapKey(oldToNew, hit.m_nKey);
    }
    if (std::none_of(m_hits.begin(), m_hits.end(),
                     [](const kestrel::CNameHit& hit) { return hit.m_nKey == 0; })) {
        return;
    }
    // "I" numbers the rows: the rows after a removed one move up.
    beginResetModel();
    // Rows of removed elements go; the remaining rows keep their relative order.
    std::erase_if(m_hits, [](const kestrel::CNameHit& hit) { return hit.m_nKey == 0; });
    endResetModel();
}

int CSearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
}

int CSearchResultModel::columnCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : 3;
}

// Column 0 shows the row position itself, not anything stored in the hit: after MapKeys erases row
// 1 of three, the former row 2 shows 1.
QVariant CSearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(m_hits.size())) {
        return {};
    }
    const kestrel::CNameHit& hit = m_hits[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            switch (index.column()) {
                case 0:
                    return QString::number(index.row());
                case 1:
                    return FromCore(hit.m_strName);
                case 2:
                    return KindText(hit.m_nKind);
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignCenter);
        case Qt::BackgroundRole:
            // Rows 0, 2, 4 and so on get the palette highlight while the flag holds, which paints
            // a selection the view itself does not have.
            if (m_bEvenRowsSelected && index.row() % 2 == 0) {
                return QApplication::palette().brush(QPalette::Highlight);
            }
            return {};
        case Qt::ForegroundRole:
            if (m_bEvenRowsSelected && index.row() % 2 == 0) {
                return QApplication::palette().brush(QPalette::HighlightedText);
            }
            return {};
        // The element key travels with every cell; OnClick reads it here rather than indexing
        // m_hits.
        case kKeyRole:
            return QVariant::fromValue(hit.m_nKey);
        default:
            return {};
    }
}

QVariant CSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignCenter);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char* const kTitles[] = {"I", "Name", "Type"};
    // Any section outside 0 to 2 gets no title.
    return section >= 0 && section < 3 ? QString::fromLatin1(kTitles[section]) : QVariant();
}

Qt::ItemFlags CSearchResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 0) {
        // With the view's EditKeyPressed trigger, only this column opens an editor, and only from
        // the keyboard.
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool CSearchResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    (void)index;
    (void)value;
    (void)role;
    // Nothing is stored and no dataChanged is emitted, so the cell goes back to showing its row
    // number when the editor closes.
    return false;
}

// ---------------------------------------------------------------- pane

CSearchView::CSearchView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SearchView"));
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("SearchText"));
    m_pCombo->setEditable(true);
    m_pCombo->setInsertPolicy(QComboBox::NoInsert);  // the search inserts the text
    // Placeholder entry shown in the edit field until the user types; the combo never inserts on
    // its own.
    m_pCombo->addItem(QStringLiteral("Please Input"));
    m_pCombo->setCurrentIndex(0);

    m_pToolBar = new CSearchToolBar(this);
    QAction* search = m_pToolBar->addAction(QIcon(QStringLiteral(":/icons/search-16.png")),
                                            QStringLiteral("Search"));
    // The command id rides on the action so it can be told apart from other actions.
    search->setData(static_cast<int>(ID_SEARCH));
    search->setStatusTip(QStringLiteral("Search"));
    connect(search, &QAction::triggered, this, &CSearchView::OnSearch);
    // Enter in the edit field runs the same search as the toolbar button.
    connect(m_pCombo->lineEdit(), &QLineEdit::returnPressed, this, &CSearchView::OnSearch);

    m_pModel = new CSearchResultModel(this);
    m_pList = new QTableView(this);
    m_pList->setObjectName(QStringLiteral("SearchResults"));
    m_pList->setModel(m_pModel);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setShowGrid(true);
    m_pList->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_pList->setWordWrap(false);
    m_pList->verticalHeader()->hide();
    m_pList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height of the font height plus 4 pixels; the user cannot resize rows.
    m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + 4);
    m_pList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_pList->setColumnWidth(0, 60);
    m_pList->setColumnWidth(1, 180);
    m_pList->setColumnWidth(2, 100);
    // clicked and doubleClicked carry the index of the cell under the mouse, which OnClick and
    // OnDoubleClick check for validity.
    connect(m_pList, &QTableView::clicked, this, &CSearchView::OnClick);
    connect(m_pList, &QTableView::doubleClicked, this, &CSearchView::OnDoubleClick);
}

CSearchView::~CSearchView() = default;

// Lays out the children by hand; nothing is moved while the top-level window is minimized. h is
// the taller of the two size hints. With width 300 and h 24: the combo is 272 wide, the toolbar
// sits at x = 299 + 1 - 24 - 2 = 274, two pixels after the combo, and the list starts at y 26.
void CSearchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (QWidget* top = window(); top != nullptr && top->isMinimized()) {
        return;
    }
    const QRect r = rect();
    const int h = std::max(m_pToolBar->sizeHint().height(), m_pCombo->sizeHint().height());
    m_pCombo->setGeometry(r.left(), r.top(), std::max(0, r.width() - h - 4), h);
    m_pToolBar->setGeometry(r.right() + 1 - h - 2, r.top(), h, h);
    m_pList->setGeometry(r.left(), r.top() + h + 2, r.width(), std::max(0, r.height() - h - 2));
}

void CSearchView::OnSearch() {
    // The last results' storage is filled again: a search of every name does
    // not ask for fresh memory each time.
    std::vector<kestrel::CNameHit> hits = m_pModel->TakeHits();
    // Runs after TakeHits, so it clears an already empty model and cuts the previous document's
    // connections before new ones are made; without it each search would stack another pair of
    // connections.
    ForgetResults();
    const QString text = m_pCombo->currentText();
    CKestrel2Doc* doc = m_pDocument;  // the document in front
    if (doc != nullptr) {
        bool lossless = true;
        // lossless turns false when some character of the text has no form in the code page.
        const std::string bytes = kestrel::Utf16ToCodePage(
            std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                static_cast<size_t>(text.size())),
            &lossless);
        // The reused vector is emptied but keeps its capacity for SearchNames to fill.
        hits.clear();
        // A character the file's code page cannot hold is in no name.
        if (lossless) {
            kestrel::SearchNames(doc->m_database, bytes, hits);
        }
        // m_pResultDoc is a QPointer, so it reads null once the document is destroyed.
        m_pResultDoc = doc;
        connect(doc, &QObject::destroyed, this, &CSearchView::ForgetResults);
        // Connected to this view, so that ForgetResults disconnects it.
        connect(doc, &CKestrel2Doc::KeysChanged, this,
                [this](const kestrel::CKeyMap& oldToNew) { m_pModel->MapKeys(oldToNew); });
        // Even an empty result, including one from text that could not be converted, reaches the
        // model and ties the view to doc.
        m_pModel->SetHits(std::move(hits));
    }
    // The text goes to the top of the history on every search, even with no document and even when
    // it is already listed; setEditText keeps the typed text in the field after the insert.
    m_pCombo->insertItem(0, text);
    m_pCombo->setEditText(text);
}

// Disconnects every connection from the result document to this view, which covers both made in
// OnSearch, then empties the model. The null check covers the destroyed slot, where the pointer
// may already be cleared.
void CSearchView::ForgetResults() {
    if (m_pResultDoc) {
        m_pResultDoc->disconnect(this);
    }
    m_pResultDoc = nullptr;
    m_pModel->Clear();
}

// Linear scan from the top; the first row with the key wins.
int CSearchView::FindRowByKey(uint32_t key) const {
    const auto& hits = m_pModel->Hits();
    const auto it = std::find_if(hits.begin(), hits.end(),
                                 [key](const kestrel::CNameHit& hit) { return hit.m_nKey == key; });
    return it == hits.end() ? -1 : static_cast<int>(it - hits.begin());
}

void CSearchView::OnClick(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    SelectRow(index);
    // Only the document the results came from, and only while it is in front;
    // the element is shown in every pane, as a pick anywhere else is.
    if (!m_pResultDoc || m_pResultDoc != m_pDocument) {
        return;
    }
    // Reads the key from kKeyRole, so the row is looked up through the model as it is now.
    const uint32_t key = index.data(CSearchResultModel::kKeyRole).toUInt();
    // The view passes itself as the source of the selection.
    m_pResultDoc->SelectElement(key, this, ESelectScope::kEverywhere);
}

void CSearchView::SelectRow(const QModelIndex& index) {
    // Cleared first so that only the clicked row looks selected afterwards.
    m_pModel->ClearEvenRowSelection();
    // The list stays where the user clicked: moving the current cell does
    // not scroll it sideways.
    const bool autoScroll = m_pList->hasAutoScroll();
    m_pList->setAutoScroll(false);
    m_pList->selectRow(index.row());
    m_pList->setCurrentIndex(index);
    // Restores whatever auto-scroll setting the list had before.
    m_pList->setAutoScroll(autoScroll);
}

void CSearchView::OnDoubleClick(const QModelIndex& index) {
    if (!index.isValid()) {
        return;
    }
    SelectRow(index);
    // A double-click only shows the row's number in a plain box.
    ShowMessageBox(window(), QString::number(index.row()), {}, EBoxIcon::kNone);
}

}  // namespace kestrel::ui
