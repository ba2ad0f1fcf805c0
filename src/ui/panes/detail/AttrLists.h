#pragma once
// The attribute lists of the detail pages: report-style lists of attribute
// values (name, default, value, type, range) or definitions (no value), one
// row per record, the even rows shown selected.

#include <QList>
#include <QPair>
#include <QString>
#include <QTreeWidget>
#include <vector>

#include "core/model/AttrRecord.h"

namespace kestrel::ui {

// A report list with the columns (header, width); column 0 centred.
QTreeWidget* MakeReportList(QWidget* parent, const QList<QPair<QString, int>>& columns,
                            bool checkBoxes = false);
// Columns of the value lists, with the width of "PRJ Setting".
QList<QPair<QString, int>> AttrValueColumns(int settingWidth);
QList<QPair<QString, int>> AttrDefinitionColumns();

// Rows "I", name, default, value, type, range; appended after existing rows
// when append, else the list is emptied first.
void FillAttributeList(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records,
                       bool append = false);
// The value list of an element: a row per own value (values), then a row per
// definition of defs the element has no value of, whose value column shows
// the default, in grey italics. The list is emptied first. With keepOrder
// (the same element again, after an edit) each attribute keeps the row it
// had, and an attribute new to the list goes last.
void FillElementAttributes(QTreeWidget* list, const std::vector<kestrel::CAttrValue>& values,
                           const std::vector<kestrel::CAttrRecord>& defs, bool keepOrder = false);
// The network's list: a row per definition with its value, or its default
// (grey italics) when it has none. Appended after existing rows.
void FillNetworkAttributes(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& defs);

// What a row of a value or definition list carries for its editors, on
// column 0 (QTreeWidgetItem::data).
enum EAttrRowRole {
    kAttrNameRole = Qt::UserRole + 20,  // the attribute's name (QString)
    kAttrRecordRole,                    // own value's index, the definition's index, or -1
    kAttrOwnRole,                       // bool: the row shows a value of the element's own
    kAttrTypeRole,                      // the value type (EAttrValueType)
    kAttrEnumRole,                      // QStringList: the ENUM names
    kAttrInputRole,                     // the text an editor starts with
};
// Rows "I", name, default, type, range.
void FillDefinitionList(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records);

}  // namespace kestrel::ui
