#pragma once
// The node tree as a Qt item model over the database: the root "CANBUS", the
// nodes, the messages each node sends and their signals, in list order. A
// message that further nodes send too ("BO_TX_BU_") is listed again, without
// its signals, after the own messages of each of those nodes; a node that the
// tolerant reader added is shown in italics with a mark. Items
// are made on demand, so a database with a hundred thousand signals costs no
// more to show than a small one.

#include <QAbstractItemModel>
#include <QHash>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <vector>

#include "core/model/Database.h"

namespace kestrel::ui {

class CNodeTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    // Element key of an item (the bus for the root).
    static constexpr int kKeyRole = Qt::UserRole + 1;

    explicit CNodeTreeModel(QObject* parent = nullptr);

    // Shows db (null: the root alone).
    void SetDatabase(const kestrel::CDBCFileOperate* db);
    const kestrel::CDBCFileOperate* Database() const { return m_pDatabase; }
    // Structure edits: drop every pointer, then show the database again.
    void BeginRebuild();
    void EndRebuild();
    // The element of key changed its own fields.
    void RefreshKey(uint32_t key);

    QModelIndex RootIndex() const { return createIndex(0, 0, RootTag()); }
    QModelIndex IndexOfKey(uint32_t key) const;
    QModelIndex IndexOf(const kestrel::CDBCElementBase* element) const;
    // Element of an item; null for the root and invalid indexes. The item of
    // a message under a further transmitter gives the message.
    const kestrel::CDBCElementBase* ElementOf(const QModelIndex& index) const;
    // Whether the item lists a message under a further transmitter.
    bool IsFurtherTransmitterItem(const QModelIndex& index) const;
    uint32_t KeyOf(const QModelIndex& index) const;

    // The four 16-pixel images: bus, node, message, signal.
    static const std::array<QPixmap, 4>& Images();
    // The node image with the mark of a node the tolerant reader added.
    static const QPixmap& AddedNodeImage();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    static void* RootTag();
    void Reindex();
    // Position of a node, message or signal in its parent's list, -1 if gone.
    int RowOf(const kestrel::CDBCElementBase* element) const;
    const kestrel::CNODEData* NodeOf(const kestrel::CMSGData* message) const;

    // A message listed under a further transmitter.
    struct CFurtherEntry {
        const kestrel::CNODEData* m_pNode = nullptr;
        const kestrel::CMSGData* m_pMessage = nullptr;
    };
    bool IsFurther(const void* pointer) const {
        return !m_further.empty() && pointer >= m_further.data() &&
               pointer < m_further.data() + m_further.size();
    }
    // Further entries of a node: first index into m_further and count.
    std::pair<int, int> FurtherOf(const kestrel::CNODEData* node) const {
        return m_furtherRange.value(node, {0, 0});
    }

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    std::vector<CFurtherEntry> m_further;  // grouped by node, in node order
    QHash<const kestrel::CNODEData*, std::pair<int, int>> m_furtherRange;
    // Owning node of each message; messages name their transmitter, which
    // need not be the node whose list holds them.
    QHash<const kestrel::CMSGData*, const kestrel::CNODEData*> m_messageNode;
};

}  // namespace kestrel::ui
