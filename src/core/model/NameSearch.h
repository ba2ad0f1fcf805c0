#pragma once
// Finding nodes, messages and signals by part of their name.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Element.h"

namespace kestrel {

class CDBCFileOperate;

struct CNameHit {
    uint32_t m_nKey = 0;
    EElementKind m_nKind = kKindNone;  // node, message or signal
    std::string m_strName;             // the element's name when found
};

// Every node, message and signal whose name holds text (exact bytes, letter
// case counts), in tree order: a node, then its matching messages, each
// followed by its matching signals. An empty text matches every name. A
// database without content (m_bHasNodes 0) has nothing to find.
void SearchNames(const CDBCFileOperate& db, std::string_view text, std::vector<CNameHit>& out);

}  // namespace kestrel
