/*
 * Builds and fills the report-style lists that show attribute values and definitions on the detail
 * pages. MakeReportList sets up the columns and stores on the list whether its rows get check
 * boxes. Each Fill function turns records into CRowSource entries and passes them to AddSources.
 * AddSources makes one row per source with MakeRow, numbers the rows after the ones already
 * present, selects the even rows and widens the name column. Every text and role value is copied
 * into the item, so the records only need to outlive the fill call.
 */
#include "ui/panes/detail/AttrLists.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <algorithm>
#include <limits>

#include "core/model/AttrEditing.h"
#include "ui/panes/detail/PaneText.h"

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
    // Stored as a dynamic property so that AddSources, which receives only the list, knows whether
    // new rows get check boxes.
    list->setProperty("checkBoxes", checkBoxes);
    return list;
}

QList<QPair<QString, int>> AttrValueColumns(int settingWidth) {
    return {{QStringLiteral("I"), 20},       {QStringLiteral("Name"), 60},
            {QStringLiteral("Default"), 60}, {QStringLiteral("PRJ Setting"), settingWidth},
            {QStringLiteral("Type"), 60},    {QStringLiteral("Data"), 100}};
}

// The value columns without "PRJ Setting", five in all, matching the texts MakeRow gives a kNone
// row.
QList<QPair<QString, int>> AttrDefinitionColumns() {
    return {{QStringLiteral("I"), 20},
            {QStringLiteral("Name"), 60},
            {QStringLiteral("Default"), 60},
            {QStringLiteral("Type"), 60},
            {QStringLiteral("Data"), 100}};
}

namespace {

// How a row shows its record: its own value, the default in place of a
// value it lacks, or no value column (a definition list).
enum class ERowValue { kOwn, kDefault, kNone };

// Where one row's texts and role data come from; the pointers only need to stay valid until
// AddSources returns.
struct CRowSource {
    const kestrel::CAttrRecord* m_pRecord;  // the definition (a value's own)
    const kestrel::CAttrSlot* m_pValue;     // the value shown with kOwn
    int m_nIndex;                           // kAttrRecordRole
    ERowValue m_value;
};

QTreeWidgetItem* MakeRow(int row, const CRowSource& source, bool checkBoxes) {
    const kestrel::CAttrRecord& record = *source.m_pRecord;
    QStringList texts;
    // The texts are number, name and default, then the value for kOwn or the default again for
    // kDefault, then type and range: six texts for value lists and five for kNone.
    texts << PaneInt(row) << FromCore(record.m_szName) << FromCore(kestrel::FormatDefault(record));
    if (source.m_value == ERowValue::kOwn) {
        texts << FromCore(kestrel::FormatAttrSlot(record, *source.m_pValue));
    } else if (source.m_value == ERowValue::kDefault) {
        texts << FromCore(kestrel::FormatDefault(record));
    }
    texts << FromCore(record.m_szTypeName) << FromCore(kestrel::FormatRange(record));
    auto* item = new QTreeWidgetItem(texts);
    item->setTextAlignment(0, Qt::AlignCenter);
    if (checkBoxes) {
        item->setCheckState(0, Qt::Unchecked);
    }
    if (source.m_value == ERowValue::kDefault) {
        // Grey alone vanishes on a selected row: italics mark it on every row.
        item->setForeground(3, QBrush(Qt::gray));
        QFont font = item->font(3);
        font.setItalic(true);
        item->setFont(3, font);
    }
    QStringList names;
    for (int i = 0; i < record.EnumCount(); ++i) {
        names << FromCore(*record.EnumName(i));
    }
    const bool own = source.m_value == ERowValue::kOwn;
    item->setData(0, kAttrNameRole, FromCore(record.m_szName));
    item->setData(0, kAttrRecordRole, source.m_nIndex);
    item->setData(0, kAttrOwnRole, own);
    item->setData(0, kAttrTypeRole, record.m_nValueType);
    item->setData(0, kAttrEnumRole, names);
    // An editor starts from the element's own value, or from the definition's default on a default
    // or definition row.
    item->setData(
        0, kAttrInputRole,
        FromCore(kestrel::AttrInputText(record, own ? *source.m_pValue : record.m_default)));
    return item;
}

void AddSources(QTreeWidget* list, const std::vector<CRowSource>& sources) {
    const bool checkBoxes = list->property("checkBoxes").toBool();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(sources.size()));
    // Numbering continues after the existing rows: appending two rows to a list of three numbers
    // them 3 and 4, and the even-row selection uses these numbers.
    const int first = list->topLevelItemCount();
    for (size_t i = 0; i < sources.size(); ++i) {
        items << MakeRow(first + static_cast<int>(i), sources[i], checkBoxes);
    }
    list->addTopLevelItems(items);
    // Rows with an even index are shown selected.
    for (int i = 0; i < items.size(); ++i) {
        if ((first + i) % 2 == 0) {
            items[i]->setSelected(true);
        }
    }
    // The names readable: the column grows to its longest one (within reason).
    constexpr int kNameColumn = 1;
    constexpr int kWidestName = 260;
    int wanted = 0;
    const QFontMetrics metrics = list->fontMetrics();
    for (const QTreeWidgetItem* item : items) {
        // Each name's width plus 12 pixels; the widest, capped at 260, can only widen the column.
        // For example, names of 100 and 300 pixels give 312, which is capped to 260 and replaces a
        // width of 60.
        wanted = std::max(wanted, metrics.horizontalAdvance(item->text(kNameColumn)) + 12);
    }
    wanted = std::min(wanted, kWidestName);
    if (wanted > list->columnWidth(kNameColumn)) {
        list->setColumnWidth(kNameColumn, wanted);
    }
}

void AddRows(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records, bool values) {
    std::vector<CRowSource> sources;
    sources.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // The index stored is the record's position in records; with kNone, MakeRow never reads
        // m_pValue.
        sources.push_back({&records[i], &records[i].m_value, static_cast<int>(i),
                           values ? ERowValue::kOwn : ERowValue::kNone});
    }
    AddSources(list, sources);
}

}  // namespace

void FillAttributeList(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records,
                       bool append) {
    if (!append) {
        list->clear();
    }
    AddRows(list, records, true);
}

void FillElementAttributes(QTreeWidget* list, const std::vector<kestrel::CAttrValue>& values,
                           const std::vector<kestrel::CAttrRecord>& defs, bool keepOrder) {
    // Where each attribute stood (an attribute may have several rows).
    QHash<QString, QList<int>> places;
    if (keepOrder) {
        // Old positions are read before clear(), which deletes the items; a name found on rows 0
        // and 2 maps to [0, 2].
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            places[list->topLevelItem(i)->data(0, kAttrNameRole).toString()].append(i);
        }
    }
    list->clear();
    std::vector<CRowSource> sources;
    sources.reserve(values.size() + defs.size());
    for (size_t i = 0; i < values.size(); ++i) {
        sources.push_back(
            {&values[i].Def(), &values[i].m_value, static_cast<int>(i), ERowValue::kOwn});
    }
    for (const kestrel::CAttrRecord& def : defs) {
        bool held = false;
        // A definition whose name matches any own value gets no default row; only the name is
        // compared.
        for (const kestrel::CAttrValue& value : values) {
            held = held || value.Name() == def.m_szName;
        }
        if (!held) {
            // Default rows store -1 as their index because there is no own value to point to.
            sources.push_back({&def, &def.m_value, -1, ERowValue::kDefault});
        }
    }
    if (keepOrder) {
        std::vector<std::pair<int, CRowSource>> placed;
        placed.reserve(sources.size());
        const int last = std::numeric_limits<int>::max();
        for (const CRowSource& source : sources) {
            QList<int>& at = places[FromCore(source.m_pRecord->m_szName)];
            // Each source takes the earliest unused old position of its name, and a source with
            // none left gets int max. With old rows A, B, A and sources B, A, A, C, the keys are
            // 1, 0, 2 and max, giving the order A, B, A, C.
            placed.emplace_back(at.isEmpty() ? last : at.takeFirst(), source);
        }
        // stable_sort keeps the build order among equal keys, so several new attributes go last in
        // the order they were added.
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < placed.size(); ++i) {
            sources[i] = placed[i].second;
        }
    }
    AddSources(list, sources);
}

void FillNetworkAttributes(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& defs) {
    std::vector<CRowSource> sources;
    sources.reserve(defs.size());
    for (size_t i = 0; i < defs.size(); ++i) {
        // m_bValueSet decides, for each definition, whether the row shows its own value or the
        // greyed default.
        sources.push_back({&defs[i], &defs[i].m_value, static_cast<int>(i),
                           defs[i].m_bValueSet != 0 ? ERowValue::kOwn : ERowValue::kDefault});
    }
    // Nothing is cleared here: the rows are appended after whatever the list already holds.
    AddSources(list, sources);
}

void FillDefinitionList(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records) {
    // Emptied first; each row stores its definition's position in records.
    list->clear();
    AddRows(list, records, false);
}

}  // namespace kestrel::ui
