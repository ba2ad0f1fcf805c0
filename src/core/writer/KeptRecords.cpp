/*
 * Appends the writer's text of four kinds of statement to one output string: transmitter lists and
 * multiplexor value ranges, walked node by node and message by message; signal groups, in the
 * database's order; and the kept statements of one section. Each per-message loop opens a
 * CMessageRun on the output for the message and writes nothing for it when Skipped says so. Every
 * statement written here ends with kCrLf; all but kept statements end with a semicolon before it.
 */
#include "core/text/Numbers.h"
#include "core/writer/WriterSections.h"

namespace kestrel::dbcwriter {

namespace {

// The value is cast to int64_t and passed with the flag true, as AppendSignalLine passes
// IsUnsigned, so values above the signed range keep their bits.
void AppendUnsigned(std::string& out, uint64_t value) {
    AppendWideInt(out, static_cast<int64_t>(value), true);
}

}  // namespace

// "BO_TX_BU_ <id> : <node>,<node>;" for every message with a list.
void AppendTransmitterLists(const CDBCFileOperate& db, std::string& out) {
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            // The run is opened before this check, so a message without transmitters still goes
            // through it but writes no line.
            if (message->m_vecTransmitters.empty()) continue;
            out += "BO_TX_BU_ ";
            AppendInt(out, static_cast<int64_t>(message->m_nId));
            out += " : ";
            // Names are joined by commas with no blanks, so transmitters A and B give "A,B".
            bool first = true;
            for (const std::string& name : message->m_vecTransmitters) {
                if (!first) out += ',';
                out += name;
                first = false;
            }
            out += ';';
            out += kCrLf;
        }
    }
}

void AppendSignalGroups(const CDBCFileOperate& db, std::string& out) {
    for (const CSignalGroupRecord& group : db.m_vecSignalGroups) {
        out += "SIG_GROUP_ ";
        AppendInt(out, static_cast<int64_t>(group.m_nMessageId));
        out += ' ';
        out += group.m_szName;
        out += ' ';
        AppendInt(out, group.m_nRepetitions);
        out += " :";
        // Each signal name follows a single blank, so a group with no signals ends as " :;".
        for (const std::string& signal : group.m_vecSignals) {
            out += ' ';
            out += signal;
        }
        out += ';';
        out += kCrLf;
    }
}

// "SG_MUL_VAL_ <id> <signal> <multiplexor> <from>-<to>, ...;" per signal and entry.
void AppendMuxValueRanges(const CDBCFileOperate& db, std::string& out) {
    for (const auto& node : db.m_arrNodes) {
        for (const auto& message : node->m_arrMessages) {
            const CMessageRun run(out, *message);
            if (run.Skipped()) continue;
            for (const auto& signal : message->m_arrSignals) {
                for (const CMuxValueRanges& entry : signal->MuxValues()) {
                    out += "SG_MUL_VAL_ ";
                    AppendInt(out, static_cast<int64_t>(message->m_nId));
                    out += ' ';
                    out += signal->m_szName;
                    out += ' ';
                    out += entry.m_szMultiplexor;
                    out += ' ';
                    bool first = true;
                    for (const auto& [from, to] : entry.m_vecRanges) {
                        // Ranges are joined by a comma and a blank: ranges 3 to 3 and 5 to 7 give
                        // "3-3, 5-7".
                        if (!first) out += ", ";
                        AppendUnsigned(out, from);
                        out += '-';
                        AppendUnsigned(out, to);
                        first = false;
                    }
                    out += ';';
                    out += kCrLf;
                }
            }
        }
    }
}

void AppendKept(const CDBCFileOperate& db, int section, std::string& out) {
    for (const CKeptStatement& kept : db.m_vecKeptStatements) {
        // Only statements kept for this section are written, in their stored order and with their
        // stored text as it is.
        if (kept.m_nSection != section) continue;
        out += kept.m_szText;
        out += kCrLf;
    }
}

}  // namespace kestrel::dbcwriter
