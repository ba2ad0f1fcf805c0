#pragma once
// The DBC reader. Load reads a file in three steps, none calling back into
// another:
//  1. CutStatements: the text becomes statements (keyword row, where it lies,
//     its line; where a comment or a statement of several lines ends). Nothing
//     of the model is looked at.
//  2. PlaceStatements: each statement, in file order, goes to its row's
//     handler, which places it into the model or says why it cannot (Refuse).
//     The policy decides what that means: the strict reader refuses the file
//     with the first such statement, the tolerant one keeps it as text and
//     warns. Grammar only the tolerant reader accepts is a CDialect feature.
//  3. PlaceForwardReferences: a kept statement that names an element the file
//     defines further down is placed once everything else is.
// A new keyword is one row of the keyword table (ReaderFrame.cpp) and one
// handler.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/model/Database.h"
#include "core/model/MessageSink.h"
#include "core/model/TextHash.h"

namespace kestrel {

class CDbcReader {
  public:
    CDbcReader(CDBCFileOperate& db, IMessageSink& sink) : m_db(db), m_sink(sink) {}

    // Reads the whole text into the (emptied) database: 1 when every line was
    // read, 0 when the load failed. m_nLine is then the line where it stopped.
    int Load(std::string_view text, IReadProgress* progress = nullptr);
    // Reads tolerantly from the next Load on: see CDBCFileOperate::LoadTolerant.
    void SetTolerant(bool tolerant);
    long Line() const { return m_nLine; }
    // Why the load failed, in plain words; empty after a successful load.
    const std::string& Reason() const { return m_strReason; }

    // Message texts of the reader, with the support address filled in.
    std::string ReadErrorText() const;
    std::string VersionText() const;
    static constexpr const char* kRelationText =
        "Not Support TAGs finded4,please contact author for support";

    // The source range of the statement that starts at offset of text, as
    // Load cuts text (SetTolerant as it was then); empty where no statement
    // starts. How a record's range is found again from its mark.
    CSourceRange StatementRangeAt(std::string_view text, size_t offset);

  private:
    // What the reader makes of a statement's keyword.
    enum class EKeyword : uint8_t {
        kNone,
        kVersion,
        kBitTiming,
        kNamespace,
        kNodes,
        kMessage,
        kSignal,
        kAttrDef,
        kAttrDefault,
        kAttrValue,
        kValueDescs,
        kComment,
        kValueTable,
        kEnvVar,
        kSigValType,
        kSignalGroup,
        kRelation,
        // Read by the tolerant reader only.
        kTransmitters,
        kMuxValues,
        kKeptWhole,
    };
    // The keyword table (ReaderFrame.cpp): one row per keyword; null for a
    // word that is no keyword.
    struct CKeywordRow;
    static std::span<const CKeywordRow> KeywordRows();
    static const CKeywordRow* FindKeyword(std::string_view word);

    // One statement of the text, as the first step cuts it: nothing of the
    // model is looked at. 20 bytes, as a large file has millions.
    struct CStatement {
        uint32_t start = 0;               // where its first line starts in the text
        uint32_t length = 0;              // its text as written, without the last line end
        uint32_t line = 0;                // the line where it starts
        uint32_t restOffset = 0;          // where the text after the keyword starts, from start
        uint8_t row = 0;                  // 1 + its row in the keyword table; 0: no keyword
        EKeyword kind = EKeyword::kNone;  // what this reader makes of it
        uint8_t flags = 0;                // EStatementFlags
    };
    enum EStatementFlags : uint8_t {
        kLineComment = 1,  // a "//" line of a tolerant read
        kJoined = 2,       // its rest is a joined text (m_joined)
        kUnended = 4,      // a namespace block without the BS_: line after it
        kTextFault = 8,    // a comment whose text does not end as it must
    };
    // Step 1: cuts the whole text into m_statements.
    void CutStatements();
    // How many of the statements not yet placed, from the next one on, are
    // signals in a row: the signals of the message being placed.
    size_t SignalsFollowing() const;
    // Cuts the statement whose first line is [start, lineEnd) of the text (next:
    // where the following line starts) and says where the one after it starts
    // and on which line. False for a line that holds none.
    bool CutStatement(size_t start, size_t lineEnd, size_t next, CStatement* out, size_t* following,
                      long* lines);
    // Where a comment that starts at lineStart ends, as its handler reads it;
    // 0 when its handler will not read it (textFault: because of its text).
    size_t CommentEnd(size_t lineStart, std::string_view rest, bool* textFault) const;
    // Step 2: places the statements into the model in file order; 0 when the
    // strict reader refuses one.
    int PlaceStatements(IReadProgress* progress);
    int PlaceStatement(const CStatement& statement);
    // What a statement is made of.
    static const CKeywordRow* RowOf(const CStatement& statement);
    std::string_view TextOf(const CStatement& statement) const;
    // Of the statement being placed (m_nStatement: its index).
    std::string_view RestOf(const CStatement& statement) const;
    std::string_view KeywordOf(const CStatement& statement) const;
    // Step 3: reports the warnings of a tolerant read.
    void ReportWarnings();

    // Handlers: rest is the line's text just after the keyword; 1 go on, 0 fail.
    // The version text and the bit timing line, kept for the save.
    void ReadVersion(std::string_view rest);
    void ReadBitTiming(std::string_view rest);
    int HandleNodes(std::string_view rest);
    int HandleNodesAfterAdded(std::string_view rest);
    int HandleMessage(std::string_view rest);
    int HandleSignal(std::string_view rest);
    // Returns the bytes consumed from lineStart, or -1.
    long HandleComment(size_t lineStart, std::string_view rest);
    long ExtractComment(size_t lineStart, std::string_view* body) const;
    // Why ExtractComment failed, in plain words.
    std::string CommentTextFault(size_t lineStart) const;
    int HandleAttrDef(std::string_view rest);
    // A definition whose type the model does not hold, kept with its name.
    int KeepAttrDef(std::string_view text);
    bool IsKeptAttr(std::string_view name) const;
    int ParseAttrDef(CAttrRecord& record, std::string_view text);
    int HandleAttrDefault(std::string_view rest);
    int HandleAttrValue(std::string_view rest);
    int HandleValueDescs(std::string_view rest);
    int HandleValueTable(std::string_view rest);
    int HandleSigValType(std::string_view rest);
    int HandleEnvVar(std::string_view rest);
    // Finds the line after the namespace block that starts with "BS_:"; returns
    // its offset in the text, or npos.
    size_t SkipNamespaceBlock(size_t nsLineStart, long* linesPassed) const;

    void LinkReceivers(CSIGData& signal);
    // Shows a message box; while the current line is refusing the file, the
    // box also carries the reason.
    void Show(const std::string& text);
    // Records, in plain words, why the current line refuses the file, and
    // returns 0 (a handler's failure result). The first reason of a line holds.
    int Refuse(std::string reason);
    // Reasons that several handlers give.
    static std::string NoMessageText(std::string_view id, std::string_view what);
    static std::string NoSignalText(std::string_view id, std::string_view name,
                                    std::string_view what);
    int RefuseNoMessage(std::string_view id, std::string_view what);
    int RefuseNoSignal(std::string_view id, std::string_view name, std::string_view what);

    // The tolerant read (KeptRecords.cpp). The statement that starts at start
    // and whose first line does not end with a semicolon: whole lines up to the
    // one holding its semicolon (outside double quotes). It goes on over lines
    // that start no statement: inside a quoted text any line, else indented
    // ones only; a quote left open ends it at its first line.
    size_t StatementEnd(size_t start) const;
    bool StartsStatement(std::string_view line) const;
    // Keeps a statement as text; an unplaced one is also warned about.
    void Keep(int section, std::string_view text, bool unplaced, std::string_view why = {});
    // Keeps the statement being read as text without a warning, and reads it
    // again at the end: a value or default of an attribute whose definition
    // was kept as text, which a definition further down may take instead.
    void KeepUntilDefined(int section);
    // A warning of the tolerant reader, shown once the file is read; the
    // strict reader drops it (it refuses what it cannot read instead).
    void Warn(std::string text);
    // The source range of a statement whose text is a part of the file: its
    // bytes, the blanks after it and its line end; empty for any other text.
    CSourceRange RangeOf(std::string_view statement) const;
    // What a record keeps of range: the statement being placed is found again
    // by cutting the file at its offset; any other range is kept whole where
    // that cut would not give it.
    CSourceMark MarkOf(CSourceRange range);
    // A node of that name, marked as added, for a name the node list lacks.
    int AddNode(std::string_view name, const std::string& why);
    void AddReceiverNodes();
    // Unplaced statements that name what the file defines further down are
    // read again once the whole file is read, as a save puts every message
    // before them. A statement read again is placed when its handler neither
    // fails nor keeps it; what it keeps or warns about then is dropped, as the
    // first reading already kept and warned.
    void PlaceForwardReferences();
    // The nodes a node list names, in order, without the pseudo-node.
    std::vector<std::unique_ptr<CNODEData>> ReadNodeList(std::string_view rest);
    int HandleTransmitterList(std::string_view rest);
    int HandleMuxValues(std::string_view rest);
    int HandleSignalGroup(std::string_view rest);
    // Keeps a comment (lineStart: its "CM_"), warning with why unless empty;
    // returns the bytes consumed or -1.
    long KeepComment(size_t lineStart, std::string_view why);
    // A comment whose element is not found: unresolved, with the reason (and
    // the box the strict reader shows, if any). Returns what HandleComment
    // returns; the policy keeps or refuses it.
    long Unresolved(std::string reason, const char* box = nullptr);
    // Bytes of the current message's frame, at least 8.
    int CurrentFrameBytes() const;

    // Definition lists, and name -> first position in each.
    enum EDefList { kNetworkDefs, kNodeDefs, kMessageDefs, kSignalDefs, kDefListCount };
    std::vector<CAttrRecord>& DefList(int which);
    CAttrRecord* FindDef(int which, std::string_view name);
    void AppendDef(int which, CAttrRecord record);

    CDBCFileOperate& m_db;
    IMessageSink& m_sink;
    // The message the signal lines that follow belong to; null before the
    // first message and after one that could not be read.
    CMSGData* m_pCurMessage = nullptr;
    // The file being read, and its statements.
    std::string_view m_text;
    // Placed statements are dropped as placing goes on, so that a large file's
    // statements and the model built from them are not held whole together.
    std::deque<CStatement> m_statements;
    // Statements cut, by what the reader makes of them, so that lists and
    // indexes take their size at once.
    std::array<uint32_t, static_cast<size_t>(EKeyword::kKeptWhole) + 1> m_kindCounts{};
    CStatement m_current;  // the statement being placed
    long m_nLastLine = 1;  // the line after the last statement
    // Statements whose rest is a text of several lines joined into one, or
    // completed with its semicolon: statement index -> that rest.
    std::vector<std::pair<uint32_t, std::string>> m_joined;
    size_t m_nStatement = 0;  // index of the statement being placed
    long m_nLine = 0;
    std::string m_strReason;
    CTextMap<size_t> m_defIndex[kDefListCount];
    std::vector<int> m_scratchIndices;
    // The receivers of the last signal linked, for the next one with the same
    // text; valid while the node list keeps its length.
    struct CReceiversMemo {
        bool valid = false;
        size_t nodeCount = 0;
        std::string text;
        std::vector<CNODEData*> nodes;
    };
    CReceiversMemo m_receiversMemo;

    // Grammar beyond the strict reader's, which the tolerant reader accepts;
    // each handler tests the feature it reads, never the mode.
    struct CDialect {
        bool tolerantKeywords = false;     // the keyword table's tolerant column
        bool lineComments = false;         // "//" lines (and a "//" after VERSION) are kept
        bool statementsOverLines = false;  // to the semicolon, or supplied; node lists go on
        bool looseComments = false;    // CM_: blanks before the semicolon, or none; CM_ EV_ kept
        bool looseMarks = false;       // "NAME : size", "m0:", "M:", a lone "m", "m0M"
        bool wideFrames = false;       // frames of any length; a 0-bit signal is warned of
        bool unlistedNodes = false;    // a transmitter or receiver not listed becomes a node
        bool keptDefinitions = false;  // EV_ and unheld-type attributes kept as text
        bool namespaceAlone = false;   // NS_ without a BS_: line after its block
    };
    CDialect m_dialect;
    // What happens to a statement that cannot be placed: the strict policy
    // refuses the file with the first one (with its boxes) and drops
    // warnings; the tolerant one keeps it as text and warns, and shows no box.
    enum class EPolicy { kRefuse, kKeep };
    EPolicy m_policy = EPolicy::kRefuse;
    int m_nSection = 0;  // EKeptSection of the last statement read
    struct CWarning {
        long line;
        std::string text;
    };
    std::vector<CWarning> m_vecWarnings;
    CTextMap<int> m_keptAttrNames;     // attributes whose definition was kept as text
    std::string_view m_statement;      // the statement being read, as written
    CSourceRange m_statementSource;    // where it lies in the file
    CTextMap<int> m_unknownReceivers;  // receiver names the node list lacks
    std::unordered_set<const void*> m_emptyFirstComments;  // owners whose first comment is ""
    std::vector<CSIGData*> m_vecPendingReceivers;
    struct CRetry {
        size_t kept;       // index in m_db.m_vecKeptStatements
        size_t warning;    // index in m_vecWarnings
        size_t statement;  // its index among the statements
        CStatement cut;
    };
    std::vector<CRetry> m_vecRetries;
    static constexpr size_t kNoWarning = static_cast<size_t>(-1);
};

}  // namespace kestrel
