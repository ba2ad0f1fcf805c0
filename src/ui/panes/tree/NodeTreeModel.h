#pragma once
// The node tree as a Qt item model over the database: the root "CANBUS", the
// nodes, the messages each node sends and their signals, in list order. A
// message that further nodes send too ("BO_TX_BU_") is listed again, without
// its signals, after the own messages of each of those nodes; a node that the
// tolerant reader added is shown in italics with a mark. Signal items are
// made on demand, so a database with a hundred thousand signals costs little
// more to show than a small one.

#include <QAbstractItemModel>
#include <QHash>
#include <QPixmap>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/model/Database.h"

namespace kestrel::ui {

class CNodeTreeModel : public QAbstractItemModel {
    Q_OBJECT
  public:
    // Element key of an item (the bus for the root).
    static constexpr int kKeyRole = Qt::UserRole + 1;

    explicit CNodeTreeModel(QObject* parent = nullptr);
    ~CNodeTreeModel() override;

    // Shows db (null: the root alone).
    void SetDatabase(const kestrel::CDBCFileOperate* db);
    const kestrel::CDBCFileOperate* Database() const { return m_pDatabase; }
    // After a structure edit: the items of the elements taken out go, those
    // of the elements put in come, each run of rows told to the views as
    // removed or inserted, so that every other item keeps its expansion,
    // selection and place.
    void Sync();
    // The element of key changed its own fields.
    void RefreshKey(uint32_t key);

    QModelIndex RootIndex() const { return createIndex(0, 0, &m_root); }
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
    // One row of the tree. The model's own tree mirrors the database as the
    // views last heard of it, so that a structure edit is told to them as the
    // rows it removed and inserted. A message's signal items are made when
    // first asked for; until then its rows are those of the database.
    struct CItem {
        const kestrel::CDBCElementBase* m_pElement = nullptr;  // null for the root
        CItem* m_pParent = nullptr;
        int m_nRow = 0;
        bool m_bFurther = false;  // a message listed under a further transmitter
        bool m_bChildrenMade = false;
        std::vector<std::unique_ptr<CItem>> m_children;
    };
    // What a parent's rows show: the element, and whether as a further
    // transmitter's message.
    struct CRowEntry {
        const kestrel::CDBCElementBase* m_pElement = nullptr;
        bool m_bFurther = false;
        bool operator==(const CRowEntry&) const = default;
    };

    static CItem* ItemOf(const QModelIndex& index) {
        return static_cast<CItem*>(index.internalPointer());
    }
    QModelIndex IndexOfItem(const CItem* item) const;
    // The rows item shows in the database now.
    void WantedRows(const CItem& item, std::vector<CRowEntry>& rows) const;
    // Makes the items of a message's signals (or of any item's rows).
    void MakeChildren(CItem& item) const;
    std::unique_ptr<CItem> MakeItem(const CRowEntry& entry, CItem* parent, int row) const;
    void ForgetItem(const CItem& item);
    // Brings item's rows to the database's, telling the views; then the rows
    // of the items kept.
    void SyncChildren(CItem& item);
    // The further transmitters' messages of every node, in node order.
    void IndexFurther();

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    mutable CItem m_root;
    // The item of each node and of each message in its own node's list.
    mutable QHash<const kestrel::CDBCElementBase*, CItem*> m_items;
    // Messages each node lists as a further transmitter.
    QHash<const kestrel::CNODEData*, std::vector<const kestrel::CMSGData*>> m_further;
};

}  // namespace kestrel::ui
