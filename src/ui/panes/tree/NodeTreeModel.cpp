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

// Position of item in list, found by the number its key gives and checked,
// else by a walk of that one list.
template <typename T>
int PositionIn(const std::vector<std::unique_ptr<T>>& list, const T* item, int number) {
    if (number >= 1 && static_cast<size_t>(number) <= list.size() &&
        list[static_cast<size_t>(number - 1)].get() == item) {
        return number - 1;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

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

const std::array<QPixmap, 4>& CNodeTreeModel::Images() {
    static const std::array<QPixmap, 4> images{DrawImage(0), DrawImage(1), DrawImage(2),
                                               DrawImage(3)};
    return images;
}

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

void* CNodeTreeModel::RootTag() {
    static char tag = 0;
    return &tag;
}

void CNodeTreeModel::SetDatabase(const kestrel::CDBCFileOperate* db) {
    beginResetModel();
    m_pDatabase = db;
    Reindex();
    endResetModel();
}

void CNodeTreeModel::BeginRebuild() {
    beginResetModel();
    m_messageNode.clear();
    m_further.clear();
    m_furtherRange.clear();
}

void CNodeTreeModel::EndRebuild() {
    Reindex();
    endResetModel();
}

void CNodeTreeModel::Reindex() {
    m_messageNode.clear();
    m_further.clear();
    m_furtherRange.clear();
    if (m_pDatabase == nullptr) {
        return;
    }
    size_t count = 0;
    for (const auto& node : m_pDatabase->m_arrNodes) {
        count += node->m_arrMessages.size();
    }
    m_messageNode.reserve(static_cast<qsizetype>(count));
    QHash<const kestrel::CNODEData*, std::vector<kestrel::CMSGData*>> further;
    for (const auto& node : m_pDatabase->m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            m_messageNode.insert(message.get(), node.get());
            if (message->m_vecTransmitters.empty()) {
                continue;
            }
            for (const kestrel::CNODEData* other :
                 kestrel::ExtraTransmitters(*m_pDatabase, *message)) {
                further[other].push_back(message.get());
            }
        }
    }
    for (const auto& node : m_pDatabase->m_arrNodes) {
        const auto it = further.constFind(node.get());
        if (it == further.constEnd()) {
            continue;
        }
        m_furtherRange.insert(node.get(),
                              {static_cast<int>(m_further.size()), static_cast<int>(it->size())});
        for (kestrel::CMSGData* message : *it) {
            m_further.push_back({node.get(), message});
        }
    }
}

void CNodeTreeModel::RefreshKey(uint32_t key) {
    const QModelIndex index = IndexOfKey(key);
    if (index.isValid()) {
        emit dataChanged(index, index);
    }
}

const kestrel::CNODEData* CNodeTreeModel::NodeOf(const kestrel::CMSGData* message) const {
    return m_messageNode.value(message, nullptr);
}

int CNodeTreeModel::RowOf(const kestrel::CDBCElementBase* element) const {
    if (m_pDatabase == nullptr || element == nullptr) {
        return -1;
    }
    const uint32_t key = element->m_nKey;
    kestrel::CDecodedKey decoded;
    if (key != 0 && key != kestrel::kBusKey) {
        decoded = m_pDatabase->DecodeKey(key);
    }
    switch (element->GetKind()) {
        case kestrel::kKindNode:
            return PositionIn(m_pDatabase->m_arrNodes,
                              static_cast<const kestrel::CNODEData*>(element), decoded.m_nNode);
        case kestrel::kKindMessage: {
            const auto* message = static_cast<const kestrel::CMSGData*>(element);
            const kestrel::CNODEData* node = NodeOf(message);
            return node ? PositionIn(node->m_arrMessages, message, decoded.m_nMessage) : -1;
        }
        case kestrel::kKindSignal: {
            const auto* signal = static_cast<const kestrel::CSIGData*>(element);
            return signal->m_pMessage
                       ? PositionIn(signal->m_pMessage->m_arrSignals, signal, decoded.m_nSignal)
                       : -1;
        }
        default:
            return -1;
    }
}

QModelIndex CNodeTreeModel::IndexOf(const kestrel::CDBCElementBase* element) const {
    if (element == nullptr || m_pDatabase == nullptr) {
        return {};
    }
    if (element->GetKind() == kestrel::kKindBus) {
        return RootIndex();
    }
    const int row = RowOf(element);
    if (row < 0) {
        return {};
    }
    if (element->GetKind() == kestrel::kKindMessage &&
        NodeOf(static_cast<const kestrel::CMSGData*>(element)) == nullptr) {
        return {};
    }
    return createIndex(row, 0, const_cast<kestrel::CDBCElementBase*>(element));
}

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
    if (!index.isValid() || index.internalPointer() == RootTag()) {
        return nullptr;
    }
    if (IsFurther(index.internalPointer())) {
        return static_cast<const CFurtherEntry*>(index.internalPointer())->m_pMessage;
    }
    return static_cast<const kestrel::CDBCElementBase*>(index.internalPointer());
}

bool CNodeTreeModel::IsFurtherTransmitterItem(const QModelIndex& index) const {
    return index.isValid() && IsFurther(index.internalPointer());
}

uint32_t CNodeTreeModel::KeyOf(const QModelIndex& index) const {
    if (!index.isValid()) {
        return 0;
    }
    if (index.internalPointer() == RootTag()) {
        return kestrel::kBusKey;
    }
    return ElementOf(index)->m_nKey;
}

QModelIndex CNodeTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) {
        return {};
    }
    if (!parent.isValid()) {
        return row == 0 ? RootIndex() : QModelIndex();
    }
    if (m_pDatabase == nullptr) {
        return {};
    }
    const auto r = static_cast<size_t>(row);
    if (parent.internalPointer() == RootTag()) {
        if (!m_pDatabase->m_bHasNodes || r >= m_pDatabase->m_arrNodes.size()) {
            return {};
        }
        return createIndex(row, 0, m_pDatabase->m_arrNodes[r].get());
    }
    if (IsFurther(parent.internalPointer())) {
        return {};
    }
    const kestrel::CDBCElementBase* element = ElementOf(parent);
    if (element->GetKind() == kestrel::kKindNode) {
        const auto* node = static_cast<const kestrel::CNODEData*>(element);
        const auto& list = node->m_arrMessages;
        if (r < list.size()) {
            return createIndex(row, 0, list[r].get());
        }
        const auto [first, count] = FurtherOf(node);
        const size_t k = r - list.size();
        return k < static_cast<size_t>(count)
                   ? createIndex(row, 0, &m_further[static_cast<size_t>(first) + k])
                   : QModelIndex();
    }
    if (element->GetKind() == kestrel::kKindMessage) {
        const auto& list = static_cast<const kestrel::CMSGData*>(element)->m_arrSignals;
        return r < list.size() ? createIndex(row, 0, list[r].get()) : QModelIndex();
    }
    return {};
}

QModelIndex CNodeTreeModel::parent(const QModelIndex& child) const {
    if (IsFurtherTransmitterItem(child)) {
        return IndexOf(static_cast<const CFurtherEntry*>(child.internalPointer())->m_pNode);
    }
    const kestrel::CDBCElementBase* element = ElementOf(child);
    if (element == nullptr) {
        return {};
    }
    switch (element->GetKind()) {
        case kestrel::kKindNode:
            return RootIndex();
        case kestrel::kKindMessage:
            return IndexOf(NodeOf(static_cast<const kestrel::CMSGData*>(element)));
        case kestrel::kKindSignal:
            return IndexOf(static_cast<const kestrel::CSIGData*>(element)->m_pMessage);
        default:
            return {};
    }
}

int CNodeTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        return 1;
    }
    if (parent.column() != 0 || m_pDatabase == nullptr) {
        return 0;
    }
    if (parent.internalPointer() == RootTag()) {
        return m_pDatabase->m_bHasNodes ? static_cast<int>(m_pDatabase->m_arrNodes.size()) : 0;
    }
    if (IsFurther(parent.internalPointer())) {
        return 0;
    }
    const kestrel::CDBCElementBase* element = ElementOf(parent);
    if (element->GetKind() == kestrel::kKindNode) {
        const auto* node = static_cast<const kestrel::CNODEData*>(element);
        return static_cast<int>(node->m_arrMessages.size()) + FurtherOf(node).second;
    }
    if (element->GetKind() == kestrel::kKindMessage) {
        return static_cast<int>(
            static_cast<const kestrel::CMSGData*>(element)->m_arrSignals.size());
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
    const bool root = index.internalPointer() == RootTag();
    const kestrel::CDBCElementBase* element = ElementOf(index);
    const int image = root ? 0 : element->GetKind() - 1;
    const bool further = IsFurtherTransmitterItem(index);
    const bool added = !root && element->GetKind() == kestrel::kKindNode &&
                       static_cast<const kestrel::CNODEData*>(element)->m_bAddedByReader;
    if (role == Qt::ToolTipRole && (further || added)) {
        if (added) {
            return FromCore(
                kestrel::AddedNodeText(*static_cast<const kestrel::CNODEData*>(element)));
        }
        const auto* message = static_cast<const kestrel::CMSGData*>(element);
        return QStringLiteral("%1: sent by %2 too; listed with its signals under %3")
            .arg(FromCore(message->m_szName),
                 FromCore(
                     static_cast<const CFurtherEntry*>(index.internalPointer())->m_pNode->m_szName),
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
            return static_cast<qulonglong>(root ? kestrel::kBusKey : element->m_nKey);
        default:
            return {};
    }
}

Qt::ItemFlags CNodeTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace kestrel::ui
