// Finding a record's source range again from its mark: the statement is cut
// again at its offset, with the cutter that read the file.

#include "core/model/SourceRange.h"
#include "core/reader/Reader.h"

namespace kestrel {

struct CDbcReader::CCutAgain {
    explicit CCutAgain(bool tolerant) : reader(scratch, sink) { reader.SetTolerant(tolerant); }
    CDBCFileOperate scratch;  // the cutter looks at no model
    CNullMessageSink sink;
    CDbcReader reader;
};

CDbcReader::CDbcReader(CDBCFileOperate& db, IMessageSink& sink) : m_db(db), m_sink(sink) {}

CDbcReader::~CDbcReader() = default;

CSourceMark CDbcReader::MarkOf(CSourceRange range) {
    if (range == m_statementSource) return m_db.m_sources.Statement(range);
    const bool tolerant = m_db.m_sources.Tolerant();
    if (!m_pCutAgain ||
        m_pCutAgain->reader.m_policy != (tolerant ? EPolicy::kKeep : EPolicy::kRefuse)) {
        m_pCutAgain = std::make_unique<CCutAgain>(tolerant);
    }
    if (m_pCutAgain->reader.StatementRangeAt(m_text, range.m_nOffset) == range) {
        return m_db.m_sources.Statement(range);
    }
    return m_db.m_sources.Exact(range);
}

class CSourceRanges::CCutter {
  public:
    explicit CCutter(bool tolerant) : m_reader(m_scratch, m_sink) {
        m_reader.SetTolerant(tolerant);
    }
    CSourceRange At(std::string_view text, size_t offset) {
        return m_reader.StatementRangeAt(text, offset);
    }

  private:
    CDBCFileOperate m_scratch;  // the cutter looks at no model
    CNullMessageSink m_sink;
    CDbcReader m_reader;
};

CSourceRanges::CSourceRanges(const CSourceTable& table, std::string_view bytes)
    : m_table(table), m_bytes(bytes), m_pCutter(std::make_unique<CCutter>(table.Tolerant())) {}

CSourceRanges::~CSourceRanges() = default;

CSourceRange CSourceRanges::Of(CSourceMark mark) const {
    if (mark.Empty()) return {};
    if ((mark.m_nValue & CSourceMark::kKept) != 0) {
        const size_t index = mark.m_nValue & ~CSourceMark::kKept;
        if (index >= m_table.m_kept.size()) return {};
        const CSourceRange range = m_table.m_kept[index];
        if (static_cast<size_t>(range.m_nOffset) + range.m_nLength > m_bytes.size()) return {};
        return range;
    }
    return m_pCutter->At(m_bytes, mark.m_nValue);
}

CSourceRange CSourceTable::RangeOf(CSourceMark mark, std::string_view bytes) const {
    return CSourceRanges(*this, bytes).Of(mark);
}

}  // namespace kestrel
