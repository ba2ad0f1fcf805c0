#include <cmath>

#include "core/reader/Reader.h"
#include "core/reader/Tokens.h"
#include "core/text/Numbers.h"

namespace kestrel {

namespace {

// A number the double does not hold (1E+400 reads as inf) keeps its text:
// the number itself, up to what ends a field when the line is read again (a
// blank, the range's bar or bracket, a quote, a control character), so that
// the text written reads back as the same field and value. Without such a
// text the value is written as a number.
void KeepUnheldNumber(double value, std::string_view text, std::string& kept) {
    if (std::isfinite(value)) return;
    size_t end = 0;
    while (end < text.size()) {
        const auto c = static_cast<unsigned char>(text[end]);
        if (c <= ' ' || c == '|' || c == ']' || c == '[' || c == '"' || c == ';' || c == ',' ||
            c == 0x7f)
            break;
        ++end;
    }
    const std::string_view number = text.substr(0, end);
    const double again = ParseAtof(number);
    const bool same = std::isnan(value) ? std::isnan(again) : again == value;
    if (same) kept.assign(number);
}

}  // namespace

CDbcReader::COutcome CDbcReader::HandleEnvVar(const CStatement& statement) {
    CEnvVarRecord record;
    CTokenCursor tokens(RestOf(statement));
    std::string_view token;
    int result = 0;
    for (int p = 0; p <= 7; ++p) {
        tokens.SkipBlanks();
        if (tokens.AtEnd()) break;
        if (p == 7) {
            // The access nodes: the rest of the line, final semicolon included.
            record.m_szAccessNodes.assign(TrimTrailingBlanks(tokens.Rest()));
            result = 1;
            break;
        }
        tokens.Next(' ', &token);
        switch (p) {
            case 0:
                if (!token.empty() && token.back() == ':') token.remove_suffix(1);
                record.m_szName.assign(token);
                break;
            case 1:
                record.m_nType = ParseInteger(token.substr(0, 1));
                break;
            case 2: {
                if (!token.empty() && token.front() == '[') token.remove_prefix(1);
                const size_t bar = token.find('|');
                const std::string_view minText = token.substr(0, bar);
                std::string_view maxText;
                if (bar != std::string_view::npos) {
                    maxText = token.substr(bar + 1);
                    maxText = maxText.substr(0, maxText.find(']'));
                }
                record.m_dMin = ParseAtof(minText);
                record.m_dMax = ParseAtof(maxText);
                KeepUnheldNumber(record.m_dMin, minText, record.m_szMinText);
                KeepUnheldNumber(record.m_dMax, maxText, record.m_szMaxText);
                break;
            }
            case 3:
                record.m_szUnit.assign(token);
                break;
            case 4:
                record.m_dInitial = ParseAtof(token);
                KeepUnheldNumber(record.m_dInitial, token, record.m_szInitialText);
                break;
            case 5:
                record.m_nId = ParseInteger(token);
                break;
            case 6:
                record.m_szAccessType.assign(token);
                break;
        }
    }
    if (result == 1) {
        m_db.AppendEnvVar(std::move(record));
        m_db.m_sources.Add(ESourceKind::kEnvVar, &m_db, MarkOf(m_statementSource));
        return Placed();
    }
    COutcome outcome =
        Malformed("environment variable " + record.m_szName +
                  " ends before its access nodes (EV_ needs name, type, range, unit, initial "
                  "value, identifier, access type and access nodes)");
    // A refused read leaves what it built up to the failing line, this record
    // included; a kept one has it as text instead.
    outcome.Details().partial = std::make_unique<CPartial>(std::move(record));
    return outcome;
}

}  // namespace kestrel
