#pragma once
// Field-by-field comparison of two databases: the content a DBC file carries
// (elements, numbers, texts, links, records), not keys, display states or the
// overlap marks of the layout check.

#include <string>

#include "core/model/Database.h"

namespace kestrel {

// True when both databases hold the same content. Otherwise, when given,
// *firstDifference names the first field that differs and both values.
bool CompareDatabases(const CDBCFileOperate& a, const CDBCFileOperate& b,
                      std::string* firstDifference);

}  // namespace kestrel
