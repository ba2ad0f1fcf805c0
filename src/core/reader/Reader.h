#pragma once
// The DBC reader. Load reads a file in three steps, none calling back into
// another:
//  1. Statements. CutStatements cuts the whole text into statements (keyword
//     row, where it lies, its line; where a comment or a statement of several
//     lines ends). Nothing of the model is looked at.
//  2. Resolution. PlaceStatements takes them in file order. Each goes to its
//     keyword row's handler, which parses it once and places it into the model,
//     or returns what kept it out (COutcome: unresolved or malformed, with the
//     reason). A statement that names an element (a comment, an attribute
//     value, ...) is parsed into what it says (References.h); looking its key
//     up is a step of its own (Place).
//     The policy (Settle) alone decides what an outcome comes to: the strict
//     reader refuses the file at the first statement not placed, the tolerant
//     one keeps it as text and warns. Grammar only the tolerant reader accepts
//     is a CDialect feature, which handlers test; no handler asks the policy.
//  3. Model. PlaceWaiting: a kept statement whose element was not found (the
//     file defines it further down) waited, parsed; it is placed now, after
//     the last statement. Then receivers the node list lacks become nodes and
//     the warnings are told.
// A new keyword is one row of the keyword table (ReaderFrame.cpp) and one
// handler returning a COutcome. For a statement that names an element, the
// handler is ReadNaming<C...Ref>: a reference struct in References.h (listed
// in CReference), a Parse that reads it and a Place that looks its key up and
// attaches it; waiting and placing late then come with it.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "core/model/Database.h"
#include "core/model/MessageSink.h"
#include "core/model/TextHash.h"
#include "core/reader/References.h"

namespace kestrel {

class CStatementCutter;

class CDbcReader {
  public:
    CDbcReader(CDBCFileOperate& db, IMessageSink& sink);
    ~CDbcReader();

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

    // ---- Step 1: statements ----

    // One statement of the text, as the first step cuts it: nothing of the
    // model is looked at. 20 bytes, as a large file has millions.
    struct CStatement {
        uint32_t start = 0;               // where its first line starts in the text
        uint32_t length = 0;              // its text as written, without the last line end
        uint32_t line = 0;                // the line where it starts
        uint32_t restOffset = 0;          // where the text after the keyword starts, from
                                          // start; kJoined: its rest's index in m_joined
        uint8_t row = 0;                  // 1 + its row in the keyword table; 0: no keyword
        EKeyword kind = EKeyword::kNone;  // what this reader makes of it
        uint8_t flags = 0;                // EStatementFlags
    };
    enum EStatementFlags : uint8_t {
        kLineComment = 1,  // a "//" line of a tolerant read
        kJoined = 2,       // its rest is a joined text (m_joined)
        kUnended = 4,      // a namespace block without the BS_: line after it
        kTextFault = 8,    // a comment whose text does not end as it must
        kParsed = 16,      // a comment parsed as it was cut: restOffset is its
                           // index in m_comments
    };
    // The keyword table (ReaderFrame.cpp): one row per keyword; null for a
    // word that is no keyword.
    struct CKeywordRow;
    static std::span<const CKeywordRow> KeywordRows();
    static const CKeywordRow* FindKeyword(std::string_view word);
    // A section of a row whose statement leaves the section of what follows
    // as it is (a namespace block).
    static constexpr int kSameSection = -1;

    // Cuts the whole text into m_statements.
    void CutStatements();
    // How many of the statements not yet placed, from the next one on, are
    // signals in a row: the signals of the message being placed.
    size_t SignalsFollowing() const;
    // Cuts the statement whose first line is [start, lineEnd) of the text (next:
    // where the following line starts) and says where the one after it starts
    // and on which line. False for a line that holds none.
    bool CutStatement(size_t start, size_t lineEnd, size_t next, CStatement* out, size_t* following,
                      long* lines);
    // A comment (CM_) is parsed once, as it is cut (Comments.cpp): what it
    // names from rest (the text after its keyword on its first line), then
    // its text in double quotes. Returns where it ends as its handler reads
    // it; 0 when its handler will not read it (out->textFault: because of its
    // text), and the statement runs as any other.
    size_t ParseComment(size_t lineStart, std::string_view rest, CCommentRef* out) const;
    // The tolerant read (KeptRecords.cpp). The statement that starts at start
    // and whose first line does not end with a semicolon: whole lines up to the
    // one holding its semicolon (outside double quotes). It goes on over lines
    // that start no statement: inside a quoted text any line, else indented
    // ones only; a quote left open ends it at its first line.
    size_t StatementEnd(size_t start) const;
    bool StartsStatement(std::string_view line) const;
    // statement (of more than one line) without its trailing blanks, unless
    // its last line needs them not to start a statement of its own.
    std::string_view TrimKeepingCut(std::string_view statement) const;
    // Finds the line after the namespace block that starts with "BS_:"; returns
    // its offset in the text, or npos.
    size_t SkipNamespaceBlock(size_t nsLineStart, long* linesPassed) const;
    // What a statement is made of.
    static const CKeywordRow* RowOf(const CStatement& statement);
    std::string_view TextOf(const CStatement& statement) const;
    // The text after its keyword that its handler reads.
    std::string_view RestOf(const CStatement& statement) const;
    std::string_view KeywordOf(const CStatement& statement) const;

    // ---- Step 2: resolution ----

    // What a handler made of its statement.
    enum class EOutcome : uint8_t {
        kPlaced,      // in the model (kept as text, where the dialect keeps it so)
        kUnresolved,  // it names an element the model does not hold (yet)
        kMalformed,   // it cannot be read as written
    };
    // What a refused read keeps of the statement it stops at: the record read
    // up to the fault (an attribute definition of a list, or an environment
    // variable).
    struct CPartialDef {
        int list;
        CAttrRecord record;
    };
    using CPartial = std::variant<CPartialDef, CEnvVarRecord>;
    // What an outcome says beyond its kind.
    struct COutcomeDetails {
        std::string reason;  // why it is not placed, in plain words
        // The message box the strict reader shows with it: with the refusal,
        // or as a notice for a placed statement.
        std::string box;
        std::unique_ptr<CPartial> partial;
        // Unresolved: what it says, to be placed after the last statement.
        std::unique_ptr<CReference> waiting;
    };
    struct COutcome {
        EOutcome kind = EOutcome::kPlaced;
        // Unresolved as the dialect expects: a value of an attribute whose
        // definition was kept as text; kept as text without a warning.
        bool quiet = false;
        // Null for a statement placed with nothing to say (the most, so one
        // pointer is all a placed statement costs).
        std::unique_ptr<COutcomeDetails> details;
        COutcomeDetails& Details() {
            if (!details) details = std::make_unique<COutcomeDetails>();
            return *details;
        }
    };
    static COutcome Placed() { return {}; }
    static COutcome Notice(std::string box);
    static COutcome Malformed(std::string reason, std::string box = {});
    static COutcome Unresolved(std::string reason);
    // Reasons that several handlers give.
    static COutcome NoMessage(std::string_view id, std::string_view what);
    static COutcome NoSignal(std::string_view id, std::string_view name, std::string_view what);
    // The lookups of the statements that name a message by its identifier
    // and a signal by its name, as written: the message of the identifier,
    // then its signal of the name (named: whether the statement writes one;
    // unnamed() gives the reason when it does not). Null, with *missing the
    // outcome that tells which is not there, when it is not found; what names
    // the statement in the reason ("comment", or a callable that builds it
    // only then).
    template <typename What>
    CMSGData* MessageNamed(std::string_view id, const What& what, COutcome* missing) const;
    template <typename What, typename Unnamed>
    CSIGData* SignalNamed(std::string_view id, bool named, std::string_view name, const What& what,
                          const Unnamed& unnamed, COutcome* missing) const;
    CMSGData* FindMessageNamed(std::string_view id) const;
    template <typename What>
    static std::string WhatText(const What& what);

    // Places the statements into the model in file order; false when the
    // strict policy refuses one.
    bool PlaceStatements(IReadProgress* progress);
    // The row's handler; for words without one, what the reader does with
    // them by its column: an unknown word, one kept whole, a relation.
    COutcome ReadStatement(const CStatement& statement);
    // The policy: what an outcome comes to. Strict: the first statement not
    // placed refuses the file at its line (its box, then the read error box,
    // both with the reason; the partial record stays in the model). Tolerant:
    // it is kept as text and warned about, and an unresolved one waits for
    // the end of the read. False when the file is refused.
    bool Settle(const CStatement& statement, COutcome outcome);
    bool SettleWithDetails(const CStatement& statement, COutcome outcome, int section);
    void KeepPartial(CPartial partial);

    // Handlers: each reads its statement once and returns what happened.
    COutcome ReadVersion(const CStatement& statement);
    COutcome ReadNamespace(const CStatement& statement);
    COutcome ReadBitTiming(const CStatement& statement);
    COutcome ReadUnknown(const CStatement& statement);
    COutcome ReadKeptWhole(const CStatement& statement);
    COutcome ReadRelation(const CStatement& statement);
    COutcome HandleNodes(const CStatement& statement);
    COutcome HandleNodesAfterAdded(std::string_view rest);
    COutcome HandleMessage(const CStatement& statement);
    COutcome HandleSignal(const CStatement& statement);
    COutcome HandleAttrDef(const CStatement& statement);
    COutcome HandleValueTable(const CStatement& statement);
    COutcome HandleEnvVar(const CStatement& statement);

    // Handlers of statements that name an element: Parse reads what the
    // statement says, Place looks its key up and attaches its record.
    template <class Ref>
    COutcome ReadNaming(const CStatement& statement);
    void Parse(const CStatement& statement, CCommentRef* out) const;
    void Parse(const CStatement& statement, CAttrValueRef* out) const;
    void Parse(const CStatement& statement, CAttrDefaultRef* out) const;
    void Parse(const CStatement& statement, CValueDescsRef* out) const;
    void Parse(const CStatement& statement, CValueTypeRef* out) const;
    void Parse(const CStatement& statement, CSignalGroupRef* out) const;
    void Parse(const CStatement& statement, CTransmittersRef* out) const;
    void Parse(const CStatement& statement, CMuxValuesRef* out) const;
    COutcome Place(const CCommentRef& ref);
    COutcome Place(const CAttrValueRef& ref);
    COutcome Place(const CAttrDefaultRef& ref);
    COutcome Place(const CValueDescsRef& ref);
    COutcome Place(const CValueTypeRef& ref);
    COutcome Place(const CSignalGroupRef& ref);
    COutcome Place(const CTransmittersRef& ref);
    COutcome Place(const CMuxValuesRef& ref);

    // Comments (Comments.cpp).
    long ExtractComment(size_t lineStart, std::string_view* body) const;
    // Why ExtractComment failed, in plain words.
    std::string CommentTextFault(size_t lineStart) const;
    // Keeps a comment the dialect does not place (CM_ EV_) as text.
    COutcome KeepComment(size_t lineStart);
    // The element a comment is for: its first comment, the further ones, its
    // key in m_sources, and what it is called in a warning (what + name).
    struct CCommentOwner {
        std::string* first = nullptr;
        COnDemandVector<std::string>* more = nullptr;
        const void* key = nullptr;
        std::string_view what;
        std::string_view name;
    };
    // Looks up the element a comment is for (placed: found).
    COutcome ResolveComment(const CCommentRef& ref, CCommentOwner* owner);
    void AttachComment(const CCommentRef& ref, const CCommentOwner& owner);

    // Attribute definitions (Attributes.cpp).
    // A definition whose type the model does not hold, kept with its name.
    COutcome KeepAttrDef(std::string_view text);
    bool IsKeptAttr(std::string_view name) const;
    // A default or value of an attribute whose definition was kept as text:
    // kept as text too, until a definition further down defines it.
    static COutcome KeptUndefined();
    // An attribute value whose definition for those objects is not found.
    COutcome UndefinedAttr(std::string_view name, const char* objects) const;
    // The definition of an attribute value for a node, message or signal, and
    // the values of the element it names (null: a value of no message).
    COutcome ResolveValueOwner(const CAttrValueRef& ref, int* which, CAttrRecord** def,
                               std::vector<CAttrValue>** values);
    COutcome PlaceNetworkValue(const CAttrValueRef& ref);
    int ParseAttrDef(CAttrRecord& record, std::string_view text);
    // Definition lists, and name -> first position in each.
    enum EDefList { kNetworkDefs, kNodeDefs, kMessageDefs, kSignalDefs, kDefListCount };
    std::vector<CAttrRecord>& DefList(int which);
    CAttrRecord* FindDef(int which, std::string_view name);
    // def (of list which) as its values share it, made once while def is unchanged.
    const std::shared_ptr<const CAttrRecord>& SharedDef(int which, const CAttrRecord* def);
    void AppendDef(int which, CAttrRecord record);

    void LinkReceivers(CSIGData& signal);
    // Keeps a statement as text; an unplaced one is also warned about.
    void Keep(int section, std::string_view text, bool unplaced, std::string_view why = {});
    // A warning of the tolerant reader, told once the file is read.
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
    // The nodes a node list names, in order, without the pseudo-node.
    std::vector<std::unique_ptr<CNODEData>> ReadNodeList(std::string_view rest);
    // Bytes of the current message's frame, at least 8.
    int CurrentFrameBytes() const;

    // ---- Step 3: the model completed ----

    // Places the statements that waited for an element further down, in
    // file order, as a save puts every element before them. One placed now
    // is no longer kept as text, and its warning goes: what placing it warns
    // of is dropped too, as it was warned about when it was kept.
    void PlaceWaiting();
    void AddReceiverNodes();
    // Tells the warnings of a tolerant read (the strict policy drops them).
    void ReportWarnings();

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
    long m_nLastLine = 1;  // the line after the last statement
    // Rests of statements that are a text of several lines joined into one,
    // or completed with their semicolon (CStatement::restOffset).
    std::vector<std::string> m_joined;
    // Comments as they were parsed when cut (kParsed), with their rests.
    struct CCutComment {
        CCommentRef ref;
        std::string_view rest;
    };
    std::vector<CCutComment> m_comments;
    long m_nLine = 0;
    std::string m_strReason;
    CTextMap<size_t> m_defIndex[kDefListCount];
    // By definition index (SharedDef); null until a value needs it and after the
    // definition changes (a default read after some of its values).
    std::vector<std::shared_ptr<const CAttrRecord>> m_sharedDefs[kDefListCount];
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
    // A reader of its own that cuts the file again where MarkOf must see
    // whether a range is one statement; made on first use.
    std::unique_ptr<CStatementCutter> m_pCutAgain;

    // Grammar beyond the strict reader's, which the tolerant reader accepts;
    // each handler tests the feature it reads, never the policy.
    struct CDialect {
        bool tolerantKeywords = false;     // the keyword table's tolerant column
        bool lineComments = false;         // "//" lines (and a "//" after VERSION) are kept
        bool statementsOverLines = false;  // to the semicolon, or supplied; node lists go on
        // CM_: blanks before the semicolon, or none; CM_ EV_ kept; a fault of
        // the text is told before an element not found
        bool looseComments = false;
        bool looseMarks = false;       // "NAME : size", "m0:", "M:", a lone "m", "m0M"
        bool wideFrames = false;       // frames of any length; a 0-bit signal is warned of
        bool unlistedNodes = false;    // a transmitter or receiver not listed becomes a node
        bool keptDefinitions = false;  // EV_ and unheld-type attributes kept as text
        bool namespaceAlone = false;   // NS_ without a BS_: line after its block
    };
    CDialect m_dialect;
    // What happens to a statement that is not placed (Settle): the strict
    // policy refuses the file with the first one (with its boxes) and drops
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
    std::string_view m_statement;      // the statement being placed, as written
    CSourceRange m_statementSource;    // where it lies in the file
    CTextMap<int> m_unknownReceivers;  // receiver names the node list lacks
    std::unordered_set<const void*> m_emptyFirstComments;  // owners whose first comment is ""
    std::vector<CSIGData*> m_vecPendingReceivers;
    // A kept statement that names an element not found, parsed.
    struct CWaiting {
        CReference ref;
        CStatement statement;
        size_t kept;     // its text in m_db.m_vecKeptStatements
        size_t warning;  // its warning in m_vecWarnings, or kNoWarning
    };
    std::vector<CWaiting> m_vecWaiting;
    static constexpr size_t kNoWarning = static_cast<size_t>(-1);
};

template <typename What>
std::string CDbcReader::WhatText(const What& what) {
    if constexpr (std::is_invocable_v<const What&>) {
        return what();
    } else {
        return std::string(what);
    }
}

template <typename What>
CMSGData* CDbcReader::MessageNamed(std::string_view id, const What& what, COutcome* missing) const {
    CMSGData* message = FindMessageNamed(id);
    if (!message) *missing = NoMessage(id, WhatText(what));
    return message;
}

template <typename What, typename Unnamed>
CSIGData* CDbcReader::SignalNamed(std::string_view id, bool named, std::string_view name,
                                  const What& what, const Unnamed& unnamed,
                                  COutcome* missing) const {
    const CMSGData* message = MessageNamed(id, what, missing);
    if (!message) return nullptr;
    if (!named) {
        *missing = Malformed(unnamed());
        return nullptr;
    }
    CSIGData* signal = m_db.FindSignalOfId(message->m_nId, name);
    if (!signal) *missing = NoSignal(id, name, WhatText(what));
    return signal;
}

}  // namespace kestrel
