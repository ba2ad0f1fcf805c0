/*
 * Compares the document's database with a second database read from a file, either another file or
 * the document's own file as saved, and shows the differences as a colour-coded tree. CompareWith
 * reads the other file through LoadOther and then runs Refresh. Document change signals restart a
 * 150 ms single-shot timer, so Refresh runs the diff once edits pause. Refresh stores the diff
 * entries; Rebuild, also run by each filter box, turns the stored entries into rows without
 * diffing again. Rows carry the document element's key in kKeyRole, which double-click or Enter
 * uses to select that element in the document.
 */
#include "ui/panes/compare/ComparePane.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/document/DocumentCore.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui {

namespace {

using kestrel::diff::CDiffEntry;
using kestrel::diff::EChange;
using kestrel::diff::EItem;

// The order of the filter boxes. Each box is also stored in m_filters at its enum value.
constexpr EChange kChanges[] = {EChange::kAdded, EChange::kRemoved, EChange::kChanged,
                                EChange::kRenamed};

// One pale background per kind of change. It colours both the rows and the base of the matching
// filter box. A value outside the switch gives an invalid QColor.
QColor ChangeColour(EChange change) {
    switch (change) {
        case EChange::kAdded:
            return QColor(0xd8, 0xf3, 0xd8);
        case EChange::kRemoved:
            return QColor(0xf8, 0xd8, 0xd8);
        case EChange::kChanged:
            return QColor(0xfb, 0xec, 0xc4);
        case EChange::kRenamed:
            return QColor(0xda, 0xe6, 0xfa);
    }
    return {};
}

QString FilterText(EChange change) {
    switch (change) {
        case EChange::kAdded:
            return QStringLiteral("Added");
        case EChange::kRemoved:
            return QStringLiteral("Removed");
        case EChange::kChanged:
            return QStringLiteral("Changed");
        case EChange::kRenamed:
            return QStringLiteral("Renamed");
    }
    return {};
}

// The group rows of the records that belong to no node, in the order of the list.
QString RecordGroupText(EItem item) {
    // An empty result marks an entry that belongs to a node, a message or a signal. Rebuild places
    // such an entry under a node row instead of a group row.
    switch (item) {
        case EItem::kValueTable:
            return QStringLiteral("Value tables");
        case EItem::kEnvVar:
            return QStringLiteral("Environment variables");
        case EItem::kNetwork:
            return QStringLiteral("Network");
        case EItem::kAttrDef:
            return QStringLiteral("Attribute definitions");
        case EItem::kSignalGroup:
            return QStringLiteral("Signal groups");
        case EItem::kKept:
            return QStringLiteral("Kept statements");
        default:
            return {};
    }
}

// The change is kept as an int in kChangeRole on the element column. The background covers every
// column, so the whole row shows the change.
void Paint(QTreeWidgetItem* item, EChange change) {
    item->setData(CComparePane::kColumnElement, CComparePane::kChangeRole,
                  static_cast<int>(change));
    const QBrush brush(ChangeColour(change));
    for (int column = 0; column < CComparePane::kColumnCount; ++column) {
        item->setBackground(column, brush);
    }
}

// The definition of an added or removed element without the colon after its
// name: "4 Brakes", "0|12@1+ (1,0) [0|4095] "bar" Engine", "M : 0|8@1+ ...".
QString DefinitionText(const CDiffEntry& entry) {
    // For example, " : 0|8@1+ ..." becomes "0|8@1+ ...".
    QString text = FromCore(entry.m_szText).trimmed();
    if (text.startsWith(u':')) text = text.mid(1).trimmed();
    return text;
}

}  // namespace

CComparePane::CComparePane(CKestrel2Doc* doc, QWidget* parent) : QWidget(parent), m_pDocument(doc) {
    setObjectName(QStringLiteral("ComparePane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pSummary = new QLabel(this);
    m_pSummary->setObjectName(QStringLiteral("CompareSummary"));
    m_pSummary->setWordWrap(true);
    layout->addWidget(m_pSummary);
    auto* filters = new QHBoxLayout;
    // Each box is connected to Rebuild rather than Refresh, so filtering neither reads the file
    // again nor diffs again.
    for (const EChange change : kChanges) {
        auto* box = new QCheckBox(FilterText(change), this);
        box->setChecked(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, ChangeColour(change));
        box->setPalette(palette);
        connect(box, &QCheckBox::toggled, this, &CComparePane::Rebuild);
        m_filters[static_cast<size_t>(change)] = box;
        filters->addWidget(box);
    }
    filters->addStretch(1);
    layout->addLayout(filters);
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("CompareTree"));
    m_pTree->setColumnCount(kColumnCount);
    m_pTree->setHeaderLabels(
        {QStringLiteral("Element"), QStringLiteral("Old"), QStringLiteral("New")});
    m_pTree->setUniformRowHeights(true);
    m_pTree->setAlternatingRowColors(false);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTree->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_pTree->header()->resizeSection(kColumnElement, 220);
    m_pTree->header()->resizeSection(kColumnOld, 200);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnDoubleClick(item); });
    // Enter on a row does what a double-click does.
    m_pTree->installEventFilter(this);
    layout->addWidget(m_pTree, 1);

    // Edits come in bursts (a typed name, an undo of several steps): the
    // comparison runs once they pause.
    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setSingleShot(true);
    m_pRefreshTimer->setInterval(150);
    connect(m_pRefreshTimer, &QTimer::timeout, this, &CComparePane::Refresh);
    // Without a document, no signals are connected and the pane never refreshes by itself.
    if (doc) {
        auto later = [this] { m_pRefreshTimer->start(); };
        connect(doc, &CKestrel2Doc::DatabaseChanged, this, later);
        connect(doc, &CKestrel2Doc::KeysChanged, this, later);
        connect(doc, &CKestrel2Doc::Loaded, this, later);
        // The caption contains the document's title, so a new title needs a new caption.
        connect(doc, &CKestrel2Doc::TitleChanged, this, [this] { emit CaptionChanged(Caption()); });
        // After a save the file on disk is what the document holds.
        connect(doc, &CKestrel2Doc::ModifiedChanged, this, [this](bool modified) {
            // This applies only to a comparison with the saved file. The file is read again after
            // a save; if the read fails, LoadOther shows a message box, the older copy stays, and
            // no refresh is started.
            if (m_bAgainstSaved && !modified && LoadOther()) m_pRefreshTimer->start();
        });
    }
}

CComparePane::~CComparePane() = default;

// For example, "Compare With Saved: a.dbc" or "Compare: a.dbc with b.dbc". Only the file name of
// the other path is shown.
QString CComparePane::Caption() const {
    const QString title = m_pDocument ? m_pDocument->Title() : QString();
    if (m_bAgainstSaved) return QStringLiteral("Compare With Saved: %1").arg(title);
    return QStringLiteral("Compare: %1 with %2").arg(title, QFileInfo(m_strOtherPath).fileName());
}

bool CComparePane::LoadOther() {
    // The file is read into a fresh database, and m_pOther is replaced only on success, so a
    // failed read leaves the previous comparison intact. The null sink discards the reader's
    // messages; only the error string is shown.
    auto other = std::make_unique<kestrel::CDBCFileOperate>();
    kestrel::CNullMessageSink sink;
    std::string error;
    const std::string path = QFile::encodeName(m_strOtherPath).toStdString();
    // Read as the program opens a file, so that a comparison with the file
    // the document came from starts empty: tolerantly when the View menu
    // says so, else strictly, and a file the strict reader refuses
    // tolerantly (as "Open Anyway" does).
    kestrel::CReadOptions options;
    options.m_bTolerant = GetProfileInt(QString::fromLatin1(kKeyOpenAnyway), 0) != 0;
    kestrel::EOpenResult result = kestrel::OpenDatabase(path, *other, sink, &error, options);
    // A second try happens only when a strict read was refused. It gets a new database, so the
    // retry starts empty.
    if (result == kestrel::EOpenResult::kRefused && !options.m_bTolerant) {
        options.m_bTolerant = true;
        other = std::make_unique<kestrel::CDBCFileOperate>();
        result = kestrel::OpenDatabase(path, *other, sink, &error, options);
    }
    // Any result other than kOpened shows the error, including a refusal by the tolerant reader.
    if (result != kestrel::EOpenResult::kOpened) {
        ShowMessageBox(this, QStringLiteral("Cannot compare with %1: %2")
                                 .arg(QDir::toNativeSeparators(m_strOtherPath),
                                      QString::fromStdString(error)));
        return false;
    }
    m_pOther = std::move(other);
    return true;
}

// The path is set first because LoadOther reads m_strOtherPath. On failure the old path is
// restored, so the caption and later refreshes keep using it; m_bAgainstSaved changes only on
// success.
bool CComparePane::CompareWith(const QString& path, bool againstSaved) {
    const QString previousPath = m_strOtherPath;
    m_strOtherPath = path;
    if (!LoadOther()) {
        m_strOtherPath = previousPath;
        return false;
    }
    m_bAgainstSaved = againstSaved;
    emit CaptionChanged(Caption());
    Refresh();
    return true;
}

void CComparePane::Refresh() {
    // The timer is stopped so that a pending timeout does not diff again. The file's copy is
    // passed as the old side and the document as the new side. Without a document or another
    // database, the entries stay empty and the summary says "No difference".
    m_pRefreshTimer->stop();
    m_entries.clear();
    if (m_pDocument && m_pOther) {
        m_entries = kestrel::diff::DiffDatabases(*m_pOther, m_pDocument->m_database);
    }
    Rebuild();
}

void CComparePane::Rebuild() {
    // One count per kind of change, indexed by the enum value, for the summary line.
    int counts[4] = {};
    for (const CDiffEntry& entry : m_entries) ++counts[static_cast<int>(entry.m_change)];
    const QString title = m_pDocument ? m_pDocument->Title() : QString();
    const QString sides = QStringLiteral("Old: %1    New: %2")
                              .arg(m_bAgainstSaved ? QStringLiteral("%1 as saved").arg(title)
                                                   : QFileInfo(m_strOtherPath).fileName(),
                                   title);
    m_pSummary->setText(
        m_entries.empty() ? sides + QStringLiteral("\nNo difference")
                          : sides + QStringLiteral("\n%1 added, %2 removed, %3 changed, %4 renamed")
                                        .arg(counts[0])
                                        .arg(counts[1])
                                        .arg(counts[2])
                                        .arg(counts[3]));

    // Repaints are held off while the tree is emptied and refilled.
    m_pTree->setUpdatesEnabled(false);
    m_pTree->clear();
    const kestrel::CDBCFileOperate* db = m_pDocument ? &m_pDocument->m_database : nullptr;
    QList<QTreeWidgetItem*> tops;
    // Paths merge every entry on the same node or message into one row. A group path is the "\x01"
    // character followed by the group text, a node path is "N" plus the name, and a message path
    // is "M" plus node, id and name on separate lines. A signal path is the message path plus
    // "\nS" and the signal name.
    QHash<QString, QTreeWidgetItem*> rows;  // group and element rows by their path
    // An existing path returns its row unchanged, so the first entry decides the row's text and
    // key. Top-level rows are gathered in tops rather than added to the tree at once.
    auto row = [&](QTreeWidgetItem* parent, const QString& path, const QString& text,
                   uint32_t key) {
        auto it = rows.find(path);
        if (it != rows.end()) return it.value();
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
        item->setText(kColumnElement, text);
        item->setData(kColumnElement, kKeyRole, key);
        if (!parent) tops.append(item);
        rows.insert(path, item);
        return item;
    };
    auto keyOf = [](const kestrel::CDBCElementBase* element) {
        return element ? element->m_nKey : 0u;
    };
    for (const CDiffEntry& entry : m_entries) {
        if (!m_filters[static_cast<size_t>(entry.m_change)]->isChecked()) continue;
        // Removed entries have nothing in the document, so their rows are meant to carry key 0.
        const bool inDocument = entry.m_change != EChange::kRemoved;
        QTreeWidgetItem* item = nullptr;
        const QString recordGroup = RecordGroupText(entry.m_item);
        // Each record entry gets a new row of its own under a group row made on first use. These
        // rows set no key, so toUInt gives 0 and a double-click does nothing.
        if (!recordGroup.isEmpty()) {
            QTreeWidgetItem* group =
                row(nullptr, QStringLiteral("\x01") + recordGroup, recordGroup, 0);
            const QString text =
                FromCore(entry.m_szKeyword.empty() ? entry.m_szLabel
                                                   : entry.m_szKeyword + " " + entry.m_szLabel);
            item = new QTreeWidgetItem(group);
            item->setText(kColumnElement, text);
            item->setToolTip(kColumnElement, text);
        } else {
            const QString node = FromCore(entry.m_szNode);
            const kestrel::CNODEData* docNode = db ? db->FindNode(entry.m_szNode) : nullptr;
            // An empty node name is shown as "(no transmitter)". The key is 0 for a removed node;
            // otherwise it is that of the document's node of that name, or 0 when none is found.
            item = row(
                nullptr, QStringLiteral("N") + node,
                node.isEmpty() ? QStringLiteral("(no transmitter)") : QStringLiteral("BU_ ") + node,
                entry.m_item == EItem::kNode && !inDocument ? 0 : keyOf(docNode));
            if (entry.m_bHasMessage) {
                const kestrel::CMSGData* docMessage =
                    db ? db->FindMessageById(entry.m_nMessageId) : nullptr;
                const bool messageGone = entry.m_item == EItem::kMessage && !inDocument;
                // The path holds the node, the id and the name, so the same id under another name
                // or node gets a row of its own.
                const QString messagePath = QStringLiteral("M%1\n%2\n%3")
                                                .arg(node)
                                                .arg(entry.m_nMessageId)
                                                .arg(FromCore(entry.m_szMessage));
                item = row(item, messagePath,
                           QStringLiteral("BO_ ") + FromCore(kestrel::diff::MessageLabel(
                                                        entry.m_nMessageId, entry.m_szMessage)),
                           messageGone ? 0 : keyOf(docMessage));
                if (entry.m_item == EItem::kSignal) {
                    const bool signalGone = !inDocument;
                    const kestrel::CSIGData* docSignal =
                        docMessage && !signalGone ? db->FindSignal(entry.m_szSignal, docMessage)
                                                  : nullptr;
                    // A removed signal takes its name from the label after the last '.', so
                    // "Engine.Speed" gives "Speed". With no dot, rfind returns npos, npos + 1 is
                    // 0, and the whole label is used.
                    const std::string& shown =
                        signalGone ? entry.m_szLabel.substr(entry.m_szLabel.rfind('.') + 1)
                                   : entry.m_szSignal;
                    // The "\n-" suffix keeps a removed signal's row apart from a signal of the
                    // same name that the document's message still has.
                    item = row(item,
                               messagePath + QStringLiteral("\nS") + FromCore(shown) +
                                   (signalGone ? QStringLiteral("\n-") : QString()),
                               QStringLiteral("SG_ ") + FromCore(shown), keyOf(docSignal));
                }
            }
        }
        // A row shared by several entries is repainted, and its columns are set again, by each
        // later entry.
        Paint(item, entry.m_change);
        switch (entry.m_change) {
            case EChange::kAdded:
                item->setText(kColumnNew, DefinitionText(entry));
                break;
            case EChange::kRemoved:
                item->setText(kColumnOld, DefinitionText(entry));
                break;
            case EChange::kRenamed:
                item->setText(kColumnOld, FromCore(entry.m_szLabel));
                item->setText(kColumnNew, FromCore(entry.m_szNewLabel));
                break;
            case EChange::kChanged:
                // There is one child row per changed field, with an empty value shown as "(none)".
                // Each child copies its parent's key, so a double-click on a field row selects the
                // element too.
                for (const kestrel::diff::CFieldChange& field : entry.m_vecFields) {
                    auto* fieldRow = new QTreeWidgetItem(item);
                    fieldRow->setText(kColumnElement, FromCore(field.m_szField));
                    fieldRow->setText(kColumnOld, field.m_szOld.empty() ? QStringLiteral("(none)")
                                                                        : FromCore(field.m_szOld));
                    fieldRow->setText(kColumnNew, field.m_szNew.empty() ? QStringLiteral("(none)")
                                                                        : FromCore(field.m_szNew));
                    fieldRow->setToolTip(kColumnOld, fieldRow->text(kColumnOld));
                    fieldRow->setToolTip(kColumnNew, fieldRow->text(kColumnNew));
                    fieldRow->setData(kColumnElement, kKeyRole,
                                      item->data(kColumnElement, kKeyRole));
                    Paint(fieldRow, EChange::kChanged);
                }
                break;
        }
        // The tooltips repeat the column text, so text cut off by a narrow column can still be
        // read.
        item->setToolTip(kColumnOld, item->text(kColumnOld));
        item->setToolTip(kColumnNew, item->text(kColumnNew));
    }
    // Nodes, messages and signals first, then the records, as the file has them.
    std::stable_partition(tops.begin(), tops.end(), [&rows](QTreeWidgetItem* item) {
        return rows.value(QStringLiteral("\x01") + item->text(kColumnElement)) != item;
    });
    m_pTree->addTopLevelItems(tops);
    // Large comparisons open one level only.
    if (m_pTree->topLevelItemCount() > 0 && rows.size() + m_entries.size() < 5000) {
        m_pTree->expandAll();
    } else {
        m_pTree->expandToDepth(0);
    }
    m_pTree->setUpdatesEnabled(true);
}

bool CComparePane::eventFilter(QObject* watched, QEvent* event) {
    // Return or Enter acts on the current row and consumes the key press; any other event goes to
    // the base class.
    if (watched == m_pTree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_pTree->currentItem()) {
            OnDoubleClick(m_pTree->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CComparePane::OnDoubleClick(QTreeWidgetItem* item) {
    if (!item || !m_pDocument) return;
    const uint32_t key = item->data(kColumnElement, kKeyRole).toUInt();
    // Key 0, or a key the document no longer has (an element deleted since the last refresh), does
    // nothing. AboutToSelect is emitted before the document selects the element.
    if (key == 0 || !FindElement(m_pDocument->m_database, key)) return;
    emit AboutToSelect(m_pDocument);
    if (m_pDocument) m_pDocument->SelectElement(key);
}

}  // namespace kestrel::ui
