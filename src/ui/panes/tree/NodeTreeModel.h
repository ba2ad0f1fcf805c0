#pragma once
// The node tree as a Qt item model over the database: the root "CANBUS", the
// nodes, the messages each node sends and their signals, in list order. Items
// are made on demand, so a database with a hundred thousand signals costs no
// more to show than a small one.

#include <QAbstractItemModel>
#include <QHash>
#include <QPixmap>
#include <array>
#include <cstdint>

#include "model/Database.h"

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
    // Element of an item; null for the root and invalid indexes.
    const kestrel::CDBCElementBase* ElementOf(const QModelIndex& index) const;
    uint32_t KeyOf(const QModelIndex& index) const;

    // The four 16-pixel images: bus, node, message, signal.
    static const std::array<QPixmap, 4>& Images();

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

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    // Owning node of each message; messages name their transmitter, which
    // need not be the node whose list holds them.
    QHash<const kestrel::CMSGData*, const kestrel::CNODEData*> m_messageNode;
};

}  // namespace kestrel::ui
