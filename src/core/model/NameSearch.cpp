/*
 * Walks the tree once, node by node, and collects every node, message and signal whose name holds
 * the text into the caller's vector, cleared first so its storage is reused.
 */
#include "core/model/NameSearch.h"

#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

void SearchNames(const CDBCFileOperate& db, std::string_view text, std::vector<CNameHit>& out) {
    out.clear();
    // A database with m_bHasNodes 0 leaves out empty rather than stale, since it was cleared
    // above.
    if (db.m_bHasNodes == 0) {
        return;
    }
    // An empty text is found at position 0 of every name, so every element is a hit and the exact
    // count can be reserved at once.
    if (text.empty()) {
        out.reserve(db.m_arrNodes.size() + db.CountMessages() + db.CountSignals());
    }
    auto matches = [&](const std::string& name) {
        return std::string_view(name).find(text) != std::string_view::npos;
    };
    auto add = [&](const CDBCElementBase& element, const std::string& name) {
        out.push_back({element.m_nKey, element.GetKind(), name});
    };
    for (const auto& node : db.m_arrNodes) {
        if (matches(node->m_szName)) add(*node, node->m_szName);
        for (const auto& message : node->m_arrMessages) {
            if (matches(message->m_szName)) add(*message, message->m_szName);
            for (const auto& signal : message->m_arrSignals) {
                if (matches(signal->m_szName)) add(*signal, signal->m_szName);
            }
        }
    }
}

}  // namespace kestrel
