#include <algorithm>
#include <cmath>
#include <vector>

#include "core/text/Numbers.h"
#include "core/writer/WriterSections.h"

namespace kestrel::dbcwriter {

// The reader drops the pseudo-node's name from a node list and appends one
// pseudo-node after every list, so a database that holds a pseudo-node before
// its last node (a file with several node lists) is written as several lists,
// each ended where the reader appends its pseudo-node. The common case, one
// pseudo-node at the end, is one list. Nodes a tolerant read added for names
// the list lacked stay out of it, as they were out of the file's list.
void AppendNodeLists(const CDBCFileOperate& db, std::string& out) {
    std::vector<const CNODEData*> listed;
    listed.reserve(db.m_arrNodes.size());
    for (const auto& node : db.m_arrNodes) {
        if (!node->m_bAddedByReader) listed.push_back(node.get());
    }
    const size_t count = listed.size();
    bool several = false;
    for (size_t i = 0; i + 1 < count; ++i) {
        several = several || IsPseudoNodeName(listed[i]->m_szName);
    }
    // The reader appends a pseudo-node after every node list, so a database
    // without nodes (read from a file without a node list) is written without one.
    if (count > 0) out += "BU_: ";
    for (size_t i = 0; i < count; ++i) {
        const std::string& name = listed[i]->m_szName;
        if (several && i + 1 < count && IsPseudoNodeName(name)) {
            out += kCrLf;
            out += "BU_: ";
            continue;
        }
        out += name;
        // With more than one node every name is followed by a blank, a single
        // name by nothing.
        if (count > 1) out += ' ';
    }
    out += kCrLf;
    out += kCrLf;
    out += kCrLf;
}

void AppendMessageLine(std::string& out, const CMSGData& message) {
    out += "BO_ ";
    AppendInt(out, static_cast<int64_t>(message.m_nId));
    out += ' ';
    out += message.m_szName;
    // The reader drops the name token's last character, normally the colon.
    // A name that opens a double quote came from a quoted token and is closed
    // again, since a colon would leave the quote open to the end of the line.
    out += IsOpenQuoted(message.m_szName) ? "\" " : ": ";
    AppendInt(out, message.m_nDlc);
    out += ' ';
    if (message.m_pTransmitter) out += message.m_pTransmitter->m_szName;
    out += kCrLf;
}

void AppendReceivers(std::string& out, const CSIGData& signal) {
    bool first = true;
    const auto& receivers = signal.m_arrReceivers;
    for (auto it = receivers.begin(); it != receivers.end(); ++it) {
        const CNODEData* node = *it;
        if (!node) continue;
        // Each name once (two pseudo-nodes of two node lists name one receiver).
        const bool named = std::any_of(receivers.begin(), it, [&](const CNODEData* earlier) {
            return earlier && earlier->m_szName == node->m_szName;
        });
        if (named) continue;
        if (!first) out += ',';
        out += node->m_szName;
        first = false;
    }
}

// Scaling and range of a signal held as floating numbers. The reader takes the
// four numbers as floating when any of their texts has a decimal point or an
// exponent. The text of a finite number always has one; when all four are
// infinities or NaNs ("inf", "nan"), the first is followed by a point, which
// the reader's number conversion passes over.
namespace {

void AppendFloatScaling(std::string& out, const CSIGData& signal) {
    const double values[4] = {signal.m_factor.AsDouble(), signal.m_offset.AsDouble(),
                              signal.m_minimum.AsDouble(), signal.m_maximum.AsDouble()};
    const bool anyFinite = std::any_of(std::begin(values), std::end(values),
                                       [](double v) { return std::isfinite(v); });
    bool keptFloating = false;  // a text as read that reads as floating
    for (int i = 0; i < 4; ++i) keptFloating |= LooksFloating(signal.NumberTextAsRead(i));
    const char* separators[4] = {"(", ",", ") [", "|"};
    for (int i = 0; i < 4; ++i) {
        out += separators[i];
        const std::string_view asRead = signal.NumberTextAsRead(i);
        if (!asRead.empty()) {
            out += asRead;
        } else {
            AppendDoubleRoundTrip(out, values[i]);
        }
        if (i == 0 && !anyFinite && !keptFloating) out += '.';
    }
    out += "] ";
}

bool HasDefaultFields(const CSIGData& signal) {
    return signal.m_nMuxMode == kMuxPlain && signal.m_nStartBit == 0 && signal.m_nLength == 1 &&
           signal.m_nByteOrder == EByteOrder::Motorola && signal.m_bSigned == 0 &&
           signal.m_nNumberKind == ENumberKind::Integer && signal.m_factor.Bits() == 0 &&
           signal.m_offset.Bits() == 0 && signal.m_minimum.Bits() == 0 &&
           signal.m_maximum.Bits() == 0 && signal.m_szUnit.empty() && signal.m_arrReceivers.empty();
}

}  // namespace

void AppendSignalLine(std::string& out, const CSIGData& signal) {
    // A line with nothing after the keyword, or whose name opens a quote that
    // runs to the end of the line, reads back as a signal with every other
    // field at its default; such a signal is written the same way.
    if ((signal.m_szName.empty() || IsOpenQuoted(signal.m_szName)) && HasDefaultFields(signal)) {
        out += " SG_";
        if (!signal.m_szName.empty()) {
            out += ' ';
            out += signal.m_szName;
        }
        out += kCrLf;
        return;
    }
    out += " SG_ ";
    out += signal.m_szName;
    if (signal.m_nMuxMode == kMuxMultiplexor) {
        out += " M";
    } else if (IsMultiplexed(signal.m_nMuxMode)) {
        out += " m";
        AppendInt(out, signal.m_nMuxValue);
        if (signal.m_nMuxMode == kMuxMultiplexedMultiplexor) out += 'M';
    }
    out += " : ";
    AppendInt(out, signal.m_nStartBit);
    out += '|';
    AppendInt(out, signal.m_nLength);
    out += '@';
    AppendInt(out, static_cast<int>(signal.m_nByteOrder));
    out += signal.m_bSigned ? "- " : "+ ";
    if (signal.m_nNumberKind == ENumberKind::Integer) {
        auto appendWhole = [&out, &signal](const CSigNumber& number, int slot) {
            const std::string_view asRead = signal.NumberTextAsRead(slot);
            if (!asRead.empty()) {
                out += asRead;
            } else {
                AppendWideInt(out, number.AsInt(), number.IsUnsigned());
            }
        };
        out += '(';
        appendWhole(signal.m_factor, 0);
        out += ',';
        appendWhole(signal.m_offset, 1);
        out += ") [";
        appendWhole(signal.m_minimum, 2);
        out += '|';
        appendWhole(signal.m_maximum, 3);
        out += "] ";
    } else {
        AppendFloatScaling(out, signal);
    }
    const bool hasReceivers = !signal.m_arrReceivers.empty();
    if (signal.m_szUnit.empty() && hasReceivers) {
        // The reader takes the next token as the unit; keep its place.
        out += "\"\"";
    } else {
        out += signal.m_szUnit;
    }
    if (!IsOpenQuoted(signal.m_szUnit)) {
        out += ' ';
        AppendReceivers(out, signal);
    }
    out += kCrLf;
}

// Messages in node order, each with its signals in file order and an empty line.
void AppendMessages(const CDBCFileOperate& db, std::string& out) {
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            AppendMessageLine(out, *message);
            for (const auto& signal : message->m_arrSignals) AppendSignalLine(out, *signal);
            out += kCrLf;
        }
    }
}

}  // namespace kestrel::dbcwriter
