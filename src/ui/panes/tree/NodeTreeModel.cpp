/*
 * Keeps the model's own tree of CItem records that mirrors the database as the views last saw it.
 * SetDatabase rebuilds that tree inside a model reset, while Sync compares each built item's rows
 * with the database and reports only the rows that differ. Node items build their message rows as
 * soon as they are made. A message's signal rows are built only when index() or IndexOf first
 * needs them. m_items maps each node and each message in its own node's list to its item, so a key
 * can be found without walking the tree. m_further must be rebuilt by IndexFurther before
 * WantedRows reads a node's rows.
 */
#include "ui/panes/tree/NodeTreeModel.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "core/model/RecordTexts.h"
#include "ui/document/DocumentPane.h"
#include "ui/panes/detail/PaneText.h"

namespace kestrel::ui {

namespace {

constexpr char kRootText[] = "CANBUS";

// Paints the 16x16 image for kind 0 (bus), 1 (node) or 2 (message); any other value gets the
// signal's square wave.
QPixmap DrawImage(int kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (kind) {
        case 0:  // bus: a line with three drops
            p.setPen(QPen(QColor(0, 0, 160), 2));
            p.drawLine(1, 4, 14, 4);
            p.setPen(QPen(QColor(0, 0, 160), 1));
            for (int x : {3, 8, 13}) {
                p.drawLine(x, 5, x, 12);
                p.fillRect(x - 1, 12, 3, 3, QColor(0, 0, 160));
            }
            break;
        case 1:  // node: a box with a screen
            p.setPen(Qt::black);
            p.setBrush(QColor(255, 230, 140));
            p.drawRect(1, 2, 13, 11);
            p.setBrush(QColor(90, 150, 220));
            p.drawRect(3, 4, 9, 5);
            p.drawLine(7, 13, 7, 14);
            p.drawLine(4, 14, 11, 14);
            break;
        case 2:  // message: a frame of bytes
            p.setPen(Qt::black);
            p.setBrush(QColor(140, 220, 140));
            p.drawRect(1, 4, 13, 7);
            for (int x = 4; x < 14; x += 3) {
                p.drawLine(x, 5, x, 10);
            }
            break;
        default: {  // signal: a square wave
            p.setPen(QPen(QColor(180, 0, 0), 1));
            QPainterPath path;
            path.moveTo(1, 11);
            path.lineTo(4, 11);
            path.lineTo(4, 4);
            path.lineTo(9, 4);
            path.lineTo(9, 11);
            path.lineTo(12, 11);
            path.lineTo(12, 4);
            path.lineTo(15, 4);
            p.drawPath(path);
            break;
        }
    }
    return pixmap;
}

}  // namespace

CNodeTreeModel::CNodeTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// The images are drawn once, on the first call. data() picks one by the element's GetKind() - 1,
// or 0 for the root.
const std::array<QPixmap, 4>& CNodeTreeModel::Images() {
    static const std::array<QPixmap, 4> images{DrawImage(0), DrawImage(1), DrawImage(2),
                                               DrawImage(3)};
    return images;
}

// A copy of the node image with a white plus on a green 7x7 square in its lower right corner
// (pixels 9 to 15), made once.
const QPixmap& CNodeTreeModel::AddedNodeImage() {
    static const QPixmap image = [] {
        QPixmap pixmap = Images()[1];
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(9, 9, 7, 7, QColor(0, 140, 0));
        p.setPen(Qt::white);
        p.drawLine(10, 12, 14, 12);
        p.drawLine(12, 10, 12, 14);
        return pixmap;
    }();
    return image;
}

CNodeTreeModel::~CNodeTreeModel() = default;

// The reset bracket makes views drop every index, because clearing the root's children destroys
// all old items. m_items is emptied with them so that it holds no pointers to freed items.
// IndexFurther runs before WantedRows because node rows read m_further. With a null db, WantedRows
// gives no rows, leaving the root alone.
void CNodeTreeModel::SetDatabase(const kestrel::CDBCFileOperate* db) {
    beginResetModel();
    m_pDatabase = db;
    m_root.m_children.clear();
    m_items.clear();
    IndexFurther();
    std::vector<CRowEntry> rows;
    WantedRows(m_root, rows);
    m_root.m_children.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        m_root.m_children.push_back(MakeItem(rows[i], &m_root, static_cast<int>(i)));
    }
    m_root.m_bChildrenMade = true;
    endResetModel();
}

// Without a database nothing is built, so there is nothing to compare.
void CNodeTreeModel::Sync() {
    if (m_pDatabase == nullptr) {
        return;
    }
    IndexFurther();
    SyncChildren(m_root);
}

// Rebuilt from scratch on each call. A node's list grows in node order, then in message order.
// Messages with no transmitter list are skipped before ExtraTransmitters is called.
void CNodeTreeModel::IndexFurther() {
    m_further.clear();
    if (m_pDatabase == nullptr) {
        return;
    }
    for (const auto& node : m_pDatabase->m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            if (message->m_vecTransmitters.empty()) {
                continue;
            }
            for (const kestrel::CNODEData* other :
                 kestrel::ExtraTransmitters(*m_pDatabase, *message)) {
                m_further[other].push_back(message.get());
            }
        }
    }
}

// Clears rows first, so a caller can reuse one vector. A further item shows a message without its
// signals, so it has no rows. The root lists nodes only when m_bHasNodes is set. A node lists its
// own messages, then its further ones. Signals and other kinds have no rows.
void CNodeTreeModel::WantedRows(const CItem& item, std::vector<CRowEntry>& rows) const {
    rows.clear();
    if (m_pDatabase == nullptr || item.m_bFurther) {
        return;
    }
    if (&item == &m_root) {
        if (m_pDatabase->m_bHasNodes) {
            rows.reserve(m_pDatabase->m_arrNodes.size());
            for (const auto& node : m_pDatabase->m_arrNodes) {
                rows.push_back({node.get(), false});
            }
        }
        return;
    }
    switch (item.m_pElement->GetKind()) {
        case kestrel::kKindNode: {
            const auto* node = static_cast<const kestrel::CNODEData*>(item.m_pElement);
            const auto further = m_further.constFind(node);
            rows.reserve(node->m_arrMessages.size() +
                         (further != m_further.constEnd() ? further->size() : 0));
            for (const auto& message : node->m_arrMessages) {
                rows.push_back({message.get(), false});
            }
            if (further != m_further.constEnd()) {
                for (const kestrel::CMSGData* message : *further) {
                    rows.push_back({message, true});
                }
            }
            break;
        }
        case kestrel::kKindMessage: {
            const auto* message = static_cast<const kestrel::CMSGData*>(item.m_pElement);
            rows.reserve(message->m_arrSignals.size());
            for (const auto& signal : message->m_arrSignals) {
                rows.push_back({signal.get(), false});
            }
            break;
        }
        default:
            break;
    }
}

// Only own-list nodes and messages go into m_items. A message's key therefore finds the item in
// its own node's list, never a further copy. Signals are reached through their message in IndexOf.
// A node builds its message rows at once; a message waits until asked.
std::unique_ptr<CNodeTreeModel::CItem> CNodeTreeModel::MakeItem(const CRowEntry& entry,
                                                                CItem* parent, int row) const {
    auto item = std::make_unique<CItem>();
    item->m_pElement = entry.m_pElement;
    item->m_pParent = parent;
    item->m_nRow = row;
    item->m_bFurther = entry.m_bFurther;
    if (!entry.m_bFurther && entry.m_pElement->GetKind() != kestrel::kKindSignal) {
        m_items.insert(entry.m_pElement, item.get());
    }
    if (entry.m_pElement->GetKind() == kestrel::kKindNode) {
        MakeChildren(*item);
    }
    return item;
}

// The flag is set before building and checked first, so each item's rows are built at most once.
// This is const so that the const index() and IndexOf can build rows; m_items is mutable for this.
void CNodeTreeModel::MakeChildren(CItem& item) const {
    if (item.m_bChildrenMade) {
        return;
    }
    item.m_bChildrenMade = true;
    std::vector<CRowEntry> rows;
    WantedRows(item, rows);
    item.m_children.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        item.m_children.push_back(MakeItem(rows[i], &item, static_cast<int>(i)));
    }
}

// The entry is erased only when it points at this very item. Forgetting the further copy of a
// message therefore leaves the entry for that message's own item in place. The recursion drops
// nested messages too. Signal children are looked up and not found, which does no harm.
void CNodeTreeModel::ForgetItem(const CItem& item) {
    // Nothing of the element is read: it may be gone already.
    const auto it = m_items.constFind(item.m_pElement);
    if (it != m_items.constEnd() && *it == &item) {
        m_items.erase(it);
    }
    for (const auto& child : item.m_children) {
        ForgetItem(*child);
    }
}

// Items whose rows were never built are skipped; they read the database when first asked. For
// example, shown A B C D and wanted A B X C D give head 2 and tail 2, so 0 rows are removed and X
// is inserted at row 2. Shown A B C and wanted A C give head 1 and tail 1, so row 1 is removed.
// The tail loop's bounds keep head and tail from overlapping, so the counts below cannot go
// negative.
void CNodeTreeModel::SyncChildren(CItem& item) {
    if (item.m_bChildrenMade) {
        std::vector<CRowEntry> wanted;
        WantedRows(item, wanted);
        auto& shown = item.m_children;
        auto same = [&](size_t i, size_t j) {
            return shown[i]->m_pElement == wanted[j].m_pElement &&
                   shown[i]->m_bFurther == wanted[j].m_bFurther;
        };
        // The rows before and after what changed stay; the rows between are
        // removed and inserted (one run each for a single insertion or removal).
        size_t head = 0;
        while (head < shown.size() && head < wanted.size() && same(head, head)) {
            ++head;
        }
        size_t tail = 0;
        while (tail < shown.size() - head && tail < wanted.size() - head &&
               same(shown.size() - 1 - tail, wanted.size() - 1 - tail)) {
            ++tail;
        }
        // Taken before any change. For the root this is row 0 of the top level.
        const QModelIndex parent = IndexOfItem(&item);
        const size_t removed = shown.size() - head - tail;
        const size_t inserted = wanted.size() - head - tail;
        if (removed > 0) {
            // Items are forgotten before erase destroys them and their children. The rows after
            // the gap are renumbered because IndexOfItem builds indexes from m_nRow.
            beginRemoveRows(parent, static_cast<int>(head), static_cast<int>(head + removed - 1));
            for (size_t i = head; i < head + removed; ++i) {
                ForgetItem(*shown[i]);
            }
            shown.erase(shown.begin() + static_cast<ptrdiff_t>(head),
                        shown.begin() + static_cast<ptrdiff_t>(head + removed));
            for (size_t i = head; i < shown.size(); ++i) {
                shown[i]->m_nRow = static_cast<int>(i);
            }
            endRemoveRows();
        }
        if (inserted > 0) {
            beginInsertRows(parent, static_cast<int>(head), static_cast<int>(head + inserted - 1));
            // The new items are built apart and moved in as one block inside the insert bracket.
            // MakeItem registers them in m_items as they are made.
            std::vector<std::unique_ptr<CItem>> made;
            made.reserve(inserted);
            for (size_t j = head; j < head + inserted; ++j) {
                made.push_back(MakeItem(wanted[j], &item, static_cast<int>(j)));
            }
            shown.insert(shown.begin() + static_cast<ptrdiff_t>(head),
                         std::make_move_iterator(made.begin()),
                         std::make_move_iterator(made.end()));
            for (size_t i = head + inserted; i < shown.size(); ++i) {
                shown[i]->m_nRow = static_cast<int>(i);
            }
            endInsertRows();
        }
        // Items just made show the database already; the others may have
        // rows of their own that changed.
        for (size_t i = 0; i < shown.size(); ++i) {
            // Skips the rows inserted just now, [head, head + inserted), which already match the
            // database.
            if (i < head || i >= head + inserted) {
                SyncChildren(*shown[i]);
            }
        }
    }
}

// Only a row the model shows is reported. A message listed under a further node changes only in
// its own node's row, because IndexOf gives only that item. Looking up a signal can build its
// message's signal rows.
void CNodeTreeModel::RefreshKey(uint32_t key) {
    const QModelIndex index = IndexOfKey(key);
    if (index.isValid()) {
        emit dataChanged(index, index);
    }
}

// The internal pointer is the CItem, which ItemOf reads back. The root is the only row of the
// invisible top level, so its row is 0.
QModelIndex CNodeTreeModel::IndexOfItem(const CItem* item) const {
    if (item == nullptr) {
        return {};
    }
    return createIndex(item == &m_root ? 0 : item->m_nRow, 0, const_cast<CItem*>(item));
}

// The bus maps to the root, and nodes and messages map through m_items. A signal first gets its
// message's signal rows built. The fast path decodes the signal's number from its key, which
// counts from 1: number 3 checks children[2]. If that row holds another element, every row of the
// message is searched in turn.
QModelIndex CNodeTreeModel::IndexOf(const kestrel::CDBCElementBase* element) const {
    if (element == nullptr || m_pDatabase == nullptr) {
        return {};
    }
    if (element->GetKind() == kestrel::kKindBus) {
        return RootIndex();
    }
    if (element->GetKind() != kestrel::kKindSignal) {
        return IndexOfItem(m_items.value(element, nullptr));
    }
    const auto* signal = static_cast<const kestrel::CSIGData*>(element);
    CItem* message = m_items.value(signal->m_pMessage, nullptr);
    if (message == nullptr) {
        return {};
    }
    MakeChildren(*message);
    const auto& children = message->m_children;
    // The row the signal's key gives, checked; else a walk of the message's rows.
    if (signal->m_nKey != 0 && signal->m_nKey != kestrel::kBusKey) {
        const int number = m_pDatabase->DecodeKey(signal->m_nKey).m_nSignal;
        if (number >= 1 && static_cast<size_t>(number) <= children.size() &&
            children[static_cast<size_t>(number - 1)]->m_pElement == signal) {
            return IndexOfItem(children[static_cast<size_t>(number - 1)].get());
        }
    }
    for (const auto& child : children) {
        if (child->m_pElement == signal) {
            return IndexOfItem(child.get());
        }
    }
    return {};
}

// Key 0 stands for no element here and gives an invalid index.
QModelIndex CNodeTreeModel::IndexOfKey(uint32_t key) const {
    if (m_pDatabase == nullptr || key == 0) {
        return {};
    }
    if (key == kestrel::kBusKey) {
        return RootIndex();
    }
    return IndexOf(FindElement(*m_pDatabase, key));
}

const kestrel::CDBCElementBase* CNodeTreeModel::ElementOf(const QModelIndex& index) const {
    return index.isValid() ? ItemOf(index)->m_pElement : nullptr;
}

bool CNodeTreeModel::IsFurtherTransmitterItem(const QModelIndex& index) const {
    return index.isValid() && ItemOf(index)->m_bFurther;
}

// The root has no element, so its key is the bus key.
uint32_t CNodeTreeModel::KeyOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return 0;
    }
    if (ItemOf(index) == &m_root) {
        return kestrel::kBusKey;
    }
    return ElementOf(index)->m_nKey;
}

// The top level has one row, the root. Building rows here is how a message's signal items come
// into being when a view expands it.
QModelIndex CNodeTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row == 0 ? RootIndex() : QModelIndex();
    }
    if (m_pDatabase == nullptr || parent.column() != 0) {
        return {};
    }
    CItem* item = ItemOf(parent);
    MakeChildren(*item);
    const auto r = static_cast<size_t>(row);
    return r < item->m_children.size() ? IndexOfItem(item->m_children[r].get()) : QModelIndex();
}

// The root's m_pParent is null, which gives the invalid index of the top level.
QModelIndex CNodeTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    return IndexOfItem(ItemOf(child)->m_pParent);
}

// An unbuilt message reports its signal count without building items, so a view can show its
// expand mark at no cost. Nodes are always built by MakeItem. An unbuilt further item has no rows.
int CNodeTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return 1;
    }
    if (parent.column() != 0 || m_pDatabase == nullptr) {
        return 0;
    }
    const CItem* item = ItemOf(parent);
    if (item->m_bChildrenMade) {
        return static_cast<int>(item->m_children.size());
    }
    // A message whose signal items are not made yet.
    if (!item->m_bFurther && item->m_pElement != nullptr &&
        item->m_pElement->GetKind() == kestrel::kKindMessage) {
        return static_cast<int>(
            static_cast<const kestrel::CMSGData*>(item->m_pElement)->m_arrSignals.size());
    }
    return 0;
}

int CNodeTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CNodeTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const bool root = ItemOf(index) == &m_root;
    const kestrel::CDBCElementBase* element = ElementOf(index);
    // Image index: 0 for the root, otherwise the element's kind minus one; data() checks the 0..3
    // range before using it.
    const int image = root ? 0 : element->GetKind() - 1;
    const bool further = IsFurtherTransmitterItem(index);
    const bool added = !root && element->GetKind() == kestrel::kKindNode &&
                       static_cast<const kestrel::CNODEData*>(element)->m_bAddedByReader;
    // A node added by the reader gets its reader text. A further message's tooltip names the
    // message, the node listing it (the parent item's element) and its own transmitter, left empty
    // when it has none. Other tooltips repeat the display text.
    if (role == Qt::ToolTipRole && (further || added)) {
        if (added) {
            return FromCore(
                kestrel::AddedNodeText(*static_cast<const kestrel::CNODEData*>(element)));
        }
        const auto* message = static_cast<const kestrel::CMSGData*>(element);
        return QStringLiteral("%1: sent by %2 too; listed with its signals under %3")
            .arg(FromCore(message->m_szName),
                 FromCore(
                     static_cast<const kestrel::CNODEData*>(ItemOf(index)->m_pParent->m_pElement)
                         ->m_szName),
                 message->m_pTransmitter ? FromCore(message->m_pTransmitter->m_szName) : QString());
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            if (root) {
                return QString::fromLatin1(kRootText);
            }
            switch (element->GetKind()) {
                case kestrel::kKindNode:
                    return FromCore(static_cast<const kestrel::CNODEData*>(element)->m_szName);
                case kestrel::kKindMessage:
                    return FromCore(static_cast<const kestrel::CMSGData*>(element)->m_szName);
                case kestrel::kKindSignal:
                    return FromCore(static_cast<const kestrel::CSIGData*>(element)->m_szName);
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (added) {
                return AddedNodeImage();
            }
            return image >= 0 && image < 4 ? QVariant(Images()[static_cast<size_t>(image)])
                                           : QVariant();
        case Qt::FontRole:
            if (root) {
                QFont font;
                font.setBold(true);
                return font;
            }
            if (added || further) {
                QFont font;
                font.setItalic(true);
                return font;
            }
            return {};
        case kKeyRole:
            // The key is wrapped as qulonglong, and the root gives the bus key.
            return static_cast<qulonglong>(root ? kestrel::kBusKey : element->m_nKey);
        default:
            return {};
    }
}

// Every valid item, the root included, can be selected.
Qt::ItemFlags CNodeTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace kestrel::ui
