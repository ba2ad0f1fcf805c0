#include "core/text/Numbers.h"
#include "core/writer/WriterSections.h"

namespace kestrel::dbcwriter {

namespace {

// The number as the file gave it when the double does not hold it.
void AppendEnvNumber(std::string& out, double value, const std::string& text) {
    if (text.empty()) {
        AppendDoubleRoundTrip(out, value);
    } else {
        out += text;
    }
}

void AppendEnvVarLine(std::string& out, const CEnvVarRecord& ev) {
    out += "EV_ ";
    out += ev.m_szName;
    // The reader removes a colon that ends the name token; a quoted name
    // ends at its closing quote, so a colon after it would be a token of its own.
    out += IsClosedQuoted(ev.m_szName) ? " " : ": ";
    AppendInt(out, ev.m_nType);
    out += " [";
    AppendEnvNumber(out, ev.m_dMin, ev.m_szMinText);
    out += '|';
    AppendEnvNumber(out, ev.m_dMax, ev.m_szMaxText);
    out += "] ";
    // Every field is one token when read back; empty ones get the form the
    // format gives them so that the fields after them keep their places.
    out += ev.m_szUnit.empty() ? std::string_view("\"\"") : std::string_view(ev.m_szUnit);
    out += ' ';
    AppendEnvNumber(out, ev.m_dInitial, ev.m_szInitialText);
    out += ' ';
    AppendInt(out, ev.m_nId);
    out += ' ';
    out += ev.m_szAccessType.empty() ? std::string_view("DUMMY_NODE_VECTOR0")
                                     : std::string_view(ev.m_szAccessType);
    out += ' ';
    out += ev.m_szAccessNodes.empty() ? std::string_view("Vector__XXX;")
                                      : std::string_view(ev.m_szAccessNodes);
    out += kCrLf;
}

}  // namespace

// Environment variables, before anything that refers to them.
void AppendEnvVars(const CDBCFileOperate& db, std::string& out) {
    for (const CEnvVarRecord& ev : db.m_vecEnvVars) AppendEnvVarLine(out, ev);
    if (!db.m_vecEnvVars.empty()) out += kCrLf;
}

}  // namespace kestrel::dbcwriter
