#pragma once
// The attribute lists of the detail pages: report-style lists of attribute
// values (name, default, value, type, range) or definitions (no value), one
// row per record, the even rows shown selected.

#include <QList>
#include <QPair>
#include <QString>
#include <QTreeWidget>
#include <vector>

#include "model/AttrRecord.h"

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
// Rows "I", name, default, type, range.
void FillDefinitionList(QTreeWidget* list, const std::vector<kestrel::CAttrRecord>& records);

}  // namespace kestrel::ui
