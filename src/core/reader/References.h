#pragma once
// What a statement that names an element says, as its handler parses it: the
// key of the element it names (a node name, a message identifier, a signal
// name, an attribute) and the record to attach to it. Parsing reads the
// statement's text only; placing it looks the key up in the model. A key not
// found yet may be an element the file defines further down: the parsed
// statement then waits, and is placed once the last statement is, without
// being parsed again.
//
// Texts are views of the file (or of a statement joined over lines), which
// the reader holds until the read is done. A fault of the text is noted as
// parsed and told when placing comes to it, so that a statement that is both
// faulty and names a missing element gives the same reason as when it was read
// token by token.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kestrel {

// What a statement names after its keyword: the network, or the element of
// an object word (BU_, BO_, SG_, EV_).
enum class ERefTarget : uint8_t { kEmpty, kNetwork, kNode, kMessage, kSignal, kEnvVar, kOther };

// The target of an object word: BU_ (or BU_:) a node, BO_ a message, SG_ a
// signal, EV_ an environment variable; otherwise for any other word.
constexpr ERefTarget TargetOfWord(std::string_view word, ERefTarget otherwise) {
    return word == "BU_" || word == "BU_:" ? ERefTarget::kNode
           : word == "BO_"                 ? ERefTarget::kMessage
           : word == "SG_"                 ? ERefTarget::kSignal
           : word == "EV_"                 ? ERefTarget::kEnvVar
                                           : otherwise;
}

// How many keys name an element of target after its word: a node name or a
// message identifier, then a signal name.
constexpr int KeysOfTarget(ERefTarget target) {
    return target == ERefTarget::kSignal                                   ? 2
           : target == ERefTarget::kNode || target == ERefTarget::kMessage ? 1
                                                                           : 0;
}

// "CM_ [BU_ <node> | BO_ <id> | SG_ <id> <signal> | EV_ <name>] "<text>";"
struct CCommentRef {
    using ETarget = ERefTarget;  // kEmpty: nothing follows; kOther: another word
    using enum ERefTarget;
    ETarget target = kEmpty;
    int keys = 0;              // of id and name, how many are written
    std::string_view keyword;  // as written
    std::string_view id;       // a node name or a message identifier
    std::string_view name;     // a signal name
    size_t start = 0;          // where the statement starts in the text
    bool textFault = false;    // its text does not end as it must
    std::string_view body;     // the text inside the double quotes
    size_t length = 0;         // bytes from start to its semicolon
};

// "BA_ "<name>" [BU_ <node> | BO_ <id> | SG_ <id> <signal> | EV_ ...] <value>;"
struct CAttrValueRef {
    int tokens = 0;         // name and target: how many are written
    std::string_view name;  // the attribute, without quotes
    // What the second token names: BU_ or BU_:, BO_, SG_, EV_, else it is
    // the network's value.
    using ETarget = ERefTarget;
    using enum ERefTarget;
    ETarget target = kNetwork;
    int keys = 0;             // of id and signal, how many are written
    std::string_view id;      // a node name or a message identifier
    std::string_view signal;  // a signal name
    std::string_view value;   // without quotes and final semicolon
};

// "BA_DEF_DEF_ "<name>" <value>;"
struct CAttrDefaultRef {
    bool named = false;
    std::string_view name;
    std::string_view value;
};

// "VAL_ <id> <signal> <descriptions>;" or "VAL_ <environment variable> <descriptions>;"
struct CValueDescsRef {
    int keys = 0;  // of id and signal, how many are written
    std::string_view id;
    std::string_view signal;
    std::string_view text;  // as written, from the separator after the last key
};

// "SIG_VALTYPE_ <id> <signal> : <kind>;"
struct CValueTypeRef {
    int keys = 0;  // of id and signal, how many are written
    std::string_view id;
    std::string_view signal;
    std::string_view kind;
};

// "SIG_GROUP_ <id> <group> <repetitions> : <signal> <signal> ...;"
struct CSignalGroupRef {
    bool hasId = false;  // a message identifier of digits
    std::string_view id;
    bool wellFormed = false;  // <name> <repetitions> : follow
    std::string_view name;
    std::string_view repetitions;
    std::vector<std::string_view> signals;
};

// "BO_TX_BU_ <id> : <node>,<node>,...;"
struct CTransmittersRef {
    bool hasId = false;  // a message identifier of digits
    std::string_view id;
    bool hasColon = false;
    std::vector<std::string_view> names;
};

// "SG_MUL_VAL_ <id> <signal> <multiplexor> <from>-<to>, ...;"
struct CMuxValuesRef {
    bool hasId = false;  // a message identifier of digits
    std::string_view id;
    bool named = false;  // signal and multiplexor follow
    std::string_view signal;
    std::string_view multiplexor;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    std::string_view badRange;  // the first range that is not two numbers
};

using CReference = std::variant<CCommentRef, CAttrValueRef, CAttrDefaultRef, CValueDescsRef,
                                CValueTypeRef, CSignalGroupRef, CTransmittersRef, CMuxValuesRef>;

}  // namespace kestrel
