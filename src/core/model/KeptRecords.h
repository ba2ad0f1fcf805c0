#pragma once
// What a tolerant read keeps beyond the element tree: signal groups, and
// statements held as their text, each with the section of the file the
// writer puts it back into.

#include <cstdint>
#include <string>
#include <vector>

#include "core/model/SourceRange.h"

namespace kestrel {

// Sections of a written file, in the order the writer emits them. A kept
// statement is written at the end of its section.
enum EKeptSection : int {
    kKeptHead = 0,      // before the node list
    kKeptNodes,         // after the node list
    kKeptValueTables,   // after "VAL_TABLE_"
    kKeptMessages,      // after the messages and their signals
    kKeptTransmitters,  // after "BO_TX_BU_"
    kKeptEnvVars,       // after "EV_": "EV_DATA_", "ENVVAR_DATA_", "SGTYPE_", "SGTYPE_VAL_"
    kKeptComments,      // after "CM_": "CM_ EV_", comments naming nothing of the file
    kKeptAttrDefs,      // after "BA_DEF_": EV_, relation, signal-type and BOOL definitions
    kKeptAttrDefaults,  // after "BA_DEF_DEF_": "BA_DEF_DEF_REL_", defaults of those
    kKeptAttrValues,    // after "BA_": EV_, relation and signal-type values
    kKeptValueDescs,    // after "VAL_"
    kKeptCategories,    // "CAT_DEF_", "CAT_", "FILTER", "SIG_TYPE_REF_", "BU_*_REL_"
    kKeptSignalGroups,  // after "SIG_GROUP_"
    kKeptValueTypes,    // after "SIG_VALTYPE_": "SIGTYPE_VALTYPE_"
    kKeptMuxValues,     // after "SG_MUL_VAL_"
    kKeptSectionCount,
};

// One statement kept as written, from its keyword to its semicolon (line
// breaks inside it included), without the line end after it.
struct CKeptStatement {
    int m_nSection = kKeptHead;
    std::string m_szText;
    // The statement names something the file does not have, or could not be
    // read; it was reported as a warning.
    bool m_bUnplaced = false;
    CSourceMark m_source;

    bool operator==(const CKeptStatement&) const = default;
};

// "SIG_GROUP_ <id> <name> <repetitions> : <signal> ... ;"
struct CSignalGroupRecord {
    uint64_t m_nMessageId = 0;  // as written, like CMSGData::m_nId
    std::string m_szName;
    int64_t m_nRepetitions = 1;
    std::vector<std::string> m_vecSignals;

    bool operator==(const CSignalGroupRecord&) const = default;
};

// "SG_MUL_VAL_ <id> <signal> <multiplexor> <from>-<to>, ... ;" on its signal:
// the values of the multiplexor for which the signal is present.
struct CMuxValueRanges {
    std::string m_szMultiplexor;
    std::vector<std::pair<uint64_t, uint64_t>> m_vecRanges;

    bool operator==(const CMuxValueRanges&) const = default;
};

}  // namespace kestrel
