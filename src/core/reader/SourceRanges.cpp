// Finding a record's source range again from its mark: the statement is cut
// again at its offset, with the cutter that read the file.

#include "core/reader/SourceRanges.h"

#include "core/reader/Reader.h"

namespace kestrel {

// The scratch model and sink are declared before the reader, so they are built first and exist
// when the reader takes references to them.
struct CStatementCutter::CReader {
    explicit CReader(bool tolerant) : reader(scratch, sink) { reader.SetTolerant(tolerant); }
    CDBCFileOperate scratch;  // the cutter looks at no model
    CNullMessageSink sink;
    CDbcReader reader;
};

CStatementCutter::CStatementCutter(bool tolerant)
    : m_bTolerant(tolerant), m_pReader(std::make_unique<CReader>(tolerant)) {}

CStatementCutter::~CStatementCutter() = default;

CSourceRange CStatementCutter::At(std::string_view bytes, size_t offset) {
    return m_pReader->reader.StatementRangeAt(bytes, offset);
}

// Builds a new cutter, and with it a new reader, on each call.
CSourceRange CutStatementAt(std::string_view bytes, size_t offset, bool tolerant) {
    return CStatementCutter(tolerant).At(bytes, offset);
}

CDbcReader::CDbcReader(CDBCFileOperate& db, IMessageSink& sink) : m_db(db), m_sink(sink) {}

CDbcReader::~CDbcReader() = default;

CSourceMark CDbcReader::MarkOf(CSourceRange range) {
    if (range == m_statementSource) return m_db.m_sources.Statement(range);
    const bool tolerant = m_db.m_sources.Tolerant();
    // The cached cutter is rebuilt only when absent or when its tolerance differs from the
    // table's, since another tolerance may cut a different range.
    if (!m_pCutAgain || m_pCutAgain->Tolerant() != tolerant) {
        m_pCutAgain = std::make_unique<CStatementCutter>(tolerant);
    }
    // A range that cutting again at its offset reproduces becomes a statement mark, which Of
    // recovers by cutting; other ranges are stored exactly.
    if (m_pCutAgain->At(m_text, range.m_nOffset) == range) {
        return m_db.m_sources.Statement(range);
    }
    return m_db.m_sources.Exact(range);
}

CSourceRanges::CSourceRanges(const CSourceTable& table, std::string_view bytes)
    : m_table(table),
      m_bytes(bytes),
      m_pCutter(std::make_unique<CStatementCutter>(table.Tolerant())) {}

CSourceRanges::~CSourceRanges() = default;

CSourceRange CSourceRanges::Of(CSourceMark mark) const {
    // Marks that are empty or carry the kKept bit come from the table; any other mark's value is
    // the offset to cut at.
    if (mark.Empty() || (mark.m_nValue & CSourceMark::kKept) != 0) {
        return m_table.RangeOf(mark, m_bytes);  // no cut: kept whole
    }
    return m_pCutter->At(m_bytes, mark.m_nValue);
}

}  // namespace kestrel
