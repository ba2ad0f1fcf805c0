#include "panes/detail/AttrLists.h"

#include <QHeaderView>

#include "panes/detail/PaneText.h"

namespace kestrel::ui {

QTreeWidget* MakeReportList(QWidget* parent, const QList<QPair<QString, int>>& columns,
                            bool checkBoxes) {
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setColumnCount(static_cast<int>(columns.size()));
    QStringList headers;
    for (const auto& column : columns) {
        headers << column.first;
    }
    list->setHeaderLabels(headers);
    list->header()->setStretchLastSection(false);
    list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (QTreeWidgetItem* header = list->headerItem()) {
        header->setTextAlignment(0, Qt::AlignCenter);
    }
    for (int i = 0; i < columns.size(); ++i) {
        list->setColumnWidth(i, columns[i].second);
    }
    list->setProperty("checkBoxes", checkBoxes);
    return list;
}

QList<QPair<QString, int>> AttrValueColumns(int settingWidth) {
    return {{QStringLiteral("I"), 20},       {QStringLiteral("Name"), 60},
            {QStringLiteral("Default"), 60}, {QStringLiteral("PRJ Setting"), settingWidth},
            {QStringLiteral("Type"), 60},    {QStringLiteral("Data"), 100}};
}

QList<QPair<QString, int>> AttrDefinitionColumns() {
    return {{QStringLiteral("I"), 20},
            {QStringLiteral("Name"), 60},
            {QStringLiteral("Default"), 60},
            {QStringLiteral("Type"), 60},
            {QStringLiteral("Data"), 100}};
}

namespace {

void AddRows(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records, bool values) {
    const bool checkBoxes = list->property("checkBoxes").toBool();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(records.size()));
    const int first = list->topLevelItemCount();
    for (size_t i = 0; i < records.size(); ++i) {
        const kestrel::CAttrRecord& record = records[i];
        QStringList texts;
        texts << PaneInt(first + static_cast<int64_t>(i)) << FromCore(record.m_szName)
              << FromCore(kestrel::FormatDefault(record));
        if (values) {
            texts << FromCore(kestrel::FormatValue(record));
        }
        texts << FromCore(record.m_szTypeName) << FromCore(kestrel::FormatRange(record));
        auto* item = new QTreeWidgetItem(texts);
        item->setTextAlignment(0, Qt::AlignCenter);
        if (checkBoxes) {
            item->setCheckState(0, Qt::Unchecked);
        }
        items << item;
    }
    list->addTopLevelItems(items);
    // Rows with an even index are shown selected.
    for (int i = 0; i < items.size(); ++i) {
        if ((first + i) % 2 == 0) {
            items[i]->setSelected(true);
        }
    }
}

}  // namespace

void FillAttributeList(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records,
                       bool append) {
    if (!append) {
        list->clear();
    }
    AddRows(list, records, true);
}

void FillDefinitionList(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records) {
    list->clear();
    AddRows(list, records, false);
}

}  // namespace kestrel::ui
