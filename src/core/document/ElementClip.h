#pragma once
// Copy and paste of nodes, messages and signals as DBC text.
//
// Copying writes the element with everything that belongs to it (its messages
// and signals, comments, attribute values with their definitions, value
// descriptions, value types, extra transmitters, multiplexor values, signal
// groups) through the DBC writer, into a small database that holds only the
// element, the nodes it names and the definitions it uses. The text is a DBC
// file without its fixed header: any DBC tool or text editor reads it.
//
// Pasting reads such a text, or DBC statements from anywhere (a "BO_" block,
// "SG_" lines alone), with the tolerant reader's rules into a database of its
// own, then prepares what goes into the target: names and identifiers the
// target already has become the next free ones, a signal keeps its bits only
// when they are free in the target's frame, receivers and extra transmitters
// the target lacks are dropped, attribute definitions the target lacks are
// offered. Apply puts the prepared elements into the target and Revert takes
// them out again, leaving the database as it was.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/Database.h"
#include "core/model/Element.h"

namespace kestrel {

// What was copied: its kind and how to find it again in the text (a node's or
// signal's name, a message's or a signal's message's identifier).
struct CClipRoot {
    EElementKind m_nKind = kKindNone;
    std::string m_szName;
    uint64_t m_nMessageId = 0;
};

struct CElementClip {
    CClipRoot m_root;
    std::string m_szText;  // DBC statements, lines ended by CR LF, 8-bit text
};

// The clip of a node, message or signal of db; an empty text for the bus or
// for an element that is not in a tree.
CElementClip CopyElement(const CDBCFileOperate& db, const CDBCElementBase& element);

// The private form of a clip (root and text in one string) and back; false
// when text is not such a form.
std::string EncodeClip(const CElementClip& clip);
[[nodiscard]] bool DecodeClip(std::string_view text, CElementClip& clip);

// A paste prepared for one target database. Made by PreparePaste; the
// elements it holds are the target's once applied.
class CPreparedPaste {
  public:
    CPreparedPaste();
    ~CPreparedPaste();
    CPreparedPaste(const CPreparedPaste&) = delete;
    CPreparedPaste& operator=(const CPreparedPaste&) = delete;

    // Why nothing can be pasted; empty when the paste can be applied.
    const std::string& Refusal() const { return m_strRefusal; }
    // Kind of the elements pasted, and where they go: the bus, a node or a message.
    EElementKind Kind() const { return m_nKind; }
    CDBCElementBase* Parent() const { return m_pParent; }
    // The pasted elements, in order (in the target after Apply).
    const std::vector<CDBCElementBase*>& Elements() const { return m_elements; }
    // The pseudo-node that pasted nodes bring into a database without one.
    CNODEData* AddedPseudoNode() const { return m_pPseudo; }
    // One sentence per name or identifier that was taken and replaced.
    const std::vector<std::string>& Renamed() const { return m_vecRenamed; }
    // Receivers and extra transmitters the target lacks, as "Speed: ECU9".
    const std::vector<std::string>& DroppedNodes() const { return m_vecDropped; }
    // Statements of the text that named nothing pasted and were left out.
    size_t LeftOutCount() const { return m_nLeftOut; }
    // Attribute definitions the target lacks for the pasted values.
    size_t MissingDefinitionCount() const { return m_missing.size(); }
    std::vector<std::string> MissingDefinitionNames() const;
    // Before the first Apply: copy the missing definitions along (the
    // default), or drop the values that need them.
    void SetCopyDefinitions(bool copy);

    // Puts the elements (and definitions, signal groups) into the target, and
    // takes them out again. Neither renumbers keys nor rebuilds the lookup
    // indexes: the caller does, as after any structure edit.
    void Apply();
    void Revert();

  private:
    friend class CPastePlanner;
    struct CMissingDef {
        int m_nList = 0;  // node, message or signal definitions
        CAttrRecord m_def;
    };
    struct CGroupAppend {
        size_t m_nGroup = 0;  // index in the target's signal groups
        std::string m_szSignal;
    };

    CDBCFileOperate* m_pTarget = nullptr;
    std::string m_strRefusal;
    EElementKind m_nKind = kKindNone;
    CDBCElementBase* m_pParent = nullptr;
    size_t m_nIndex = 0;  // where the first element goes in its list
    std::vector<CDBCElementBase*> m_elements;
    // Owned while out of the target.
    std::vector<std::unique_ptr<CNODEData>> m_nodes;
    std::vector<std::unique_ptr<CMSGData>> m_messages;
    std::vector<std::unique_ptr<CSIGData>> m_signals;
    // A pseudo-node that the first nodes of an empty database bring.
    std::unique_ptr<CNODEData> m_pPseudoNode;
    CNODEData* m_pPseudo = nullptr;
    std::vector<CMissingDef> m_missing;
    bool m_bDefinitionsDecided = false;
    std::vector<CSignalGroupRecord> m_newGroups;
    std::vector<CGroupAppend> m_groupAppends;
    int m_bHasNodesBefore = 0;
    bool m_bApplied = false;
    std::vector<std::string> m_vecRenamed;
    std::vector<std::string> m_vecDropped;
    size_t m_nLeftOut = 0;
};

// Prepares pasting text (a clip's text or DBC statements) into target at the
// element at (the bus, a node, a message or a signal; null: the bus). root,
// when the text comes with one, says what was copied; without it the target
// decides: nodes on the bus, messages under a node, signals into a message.
// moving: an element of target that goes away as the paste comes in (a
// move), whose name and identifier the paste may take.
[[nodiscard]] std::unique_ptr<CPreparedPaste> PreparePaste(CDBCFileOperate& target,
                                                           CDBCElementBase* at,
                                                           std::string_view text,
                                                           const CClipRoot* root = nullptr,
                                                           const CDBCElementBase* moving = nullptr);

// The name base_2, base_3, ... (a name ending in "_<n>" counts on from n)
// that taken(name) says is free; name itself when it is.
template <typename Taken>
std::string NextFreeName(const std::string& name, Taken taken) {
    if (!taken(name)) return name;
    std::string base = name;
    uint64_t number = 1;
    const size_t underscore = name.rfind('_');
    if (underscore != std::string::npos && underscore + 1 < name.size() &&
        name.size() - underscore <= 10 && name[underscore + 1] != '0' &&
        name.find_first_not_of("0123456789", underscore + 1) == std::string::npos) {
        base = name.substr(0, underscore);
        number = std::stoull(name.substr(underscore + 1));
    }
    for (;;) {
        std::string candidate = base + "_" + std::to_string(++number);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace kestrel
