#pragma once
// A save that keeps the layout of the file a database was read from.
//
// Three texts are cut into statements: the file as it was read (the original),
// the writer's text of the database as read, and the writer's text of the
// database now. Each statement gets an identity key from its keyword and what
// it names (BO_ id, SG_ message id and name, CM_ target, BA_ name and target,
// ...; the nth statement with one key is told apart by its number). A
// statement whose writer text is the same as read and now is written as the
// original's bytes; a changed one is written in its old place, keeping the
// original text of every field whose writer text did not change (and the
// original's blanks and line ends); a deleted one goes with its lines; a new
// one goes after the last statement of its kind, or in the writer's section
// order where the file has none. Text the writer does not write (blank lines,
// // lines, unknown text) stays where it is.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "core/model/Database.h"
#include "core/writer/DbcWriter.h"

namespace kestrel {

// The text of the save: original as changed from asRead to now (both writer
// texts, see BuildDbcText). When now equals asRead this is original itself.
std::string MergeLayout(std::string_view original, std::string_view asRead, std::string_view now);

// The same merge cutting only the spans where asRead and now differ (and
// the original once); false when it cannot be told that way whether the
// merge is right, and MergeLayout is the merge.
bool MergeLayoutSpans(std::string_view original, std::string_view asRead, std::string_view now,
                      std::string& out);

// What the user is told when a save that should keep the layout wrote the
// file anew.
inline constexpr char kLayoutNotKeptText[] =
    "The file's layout could not be kept; it was written anew.";

// Where the statements of a kept file lie (KeepLayout.cpp).
struct CLayoutIndex;

// What a document keeps of its file for saves that keep the layout: the bytes
// and how they were read, where their statements lie, and the writer's text
// of the database as read (taken when the file is read, or on the first save
// by reading the bytes again). A save builds its texts in the buffers of the
// save before, and the file's statements are cut once: a save that keeps
// the layout cuts again only around what it changed.
class CKeptLayout {
  public:
    // The document came from no file (or a file no longer known): a save writes anew.
    void Reset();
    // The document was read from these bytes by the strict or the tolerant reader.
    void SetOriginal(std::string bytes, bool tolerant);
    // The same, with the database just read from them: its writer's text is
    // taken now, so that no save has to read the bytes again.
    void SetOriginal(std::string bytes, bool tolerant, const CDBCFileOperate& asRead);
    bool HasOriginal() const { return m_bHasOriginal; }
    const std::string& Original() const { return m_strOriginal; }

    // The owner tells every change of the database through Changed and
    // ChangedAll (a document whose edits all take one route). A save then
    // writes the writer's text again only for the messages changed since
    // the file was read or last saved, and takes the others' from the text
    // as read. Turning it on forgets what was changed before: the next save
    // writes everything again. The database passed to SetOriginal and
    // BuildText must be the same objects (a message is known by address).
    void TrackChanges(bool on);
    // The statements of message may have changed (its fields, its signals,
    // their comments, attribute values, value descriptions; added, deleted
    // or moved). Only the address is kept: a deleted message may be gone.
    void Changed(const CMSGData& message);
    // Anything else may have changed (nodes, definitions, value tables,
    // records of the whole database, elements added or removed unnamed).
    void ChangedAll();
    // Every save that writes only the changed messages also writes the
    // whole text and compares (for tests): MarksMissed then says whether a
    // change was not told; the save used the whole text.
    void VerifyMarks(bool on) { m_bVerifyMarks = on; }
    bool MarksMissed() const { return m_bMarksMissed; }
    // The last BuildText wrote the writer's text again only for the messages
    // told changed (for tests: an edit that was told so).
    bool WroteChangedOnly() const { return m_bWroteChangedOnly; }

    // The text a save of db writes, keeping the layout of the original; the
    // writer's text anew when the merged text would read as another database.
    std::string BuildText(const CDBCFileOperate& db);
    // The last BuildText kept no layout: it returned the writer's text anew
    // although there was an original to keep.
    bool WroteAnew() const { return m_bWroteAnew; }
    // The text BuildText returned is now the file: later saves keep its layout.
    void Saved(std::string written);
    // Whether the statements of the file are where a whole cut of it puts
    // them (the index a save made of the text it wrote), for tests.
    bool IndexIsCurrent() const;

  private:
    // True when text reads as the same database as written (the writer's
    // text of the database now) with the reader the original was read with.
    bool ReadsAsWritten(std::string_view text, std::string_view written) const;
    // The writer's text of db now (into m_strPending, with its trace) and,
    // when only some messages changed, the texts of asRead and now with
    // only the changed messages' statements (into the part buffers): true.
    bool WriteNow(const CDBCFileOperate& db);
    // The whole text of db now from the part written for the changed
    // messages and the text as read of the others; false when a message
    // the part leaves out is not in the text as read as often (a change
    // not told).
    bool JoinNow();

    // What the text as read holds of each message (m_strAsRead's trace),
    // valid when m_bHasTrace; and of the last BuildText's text.
    CMessageTrace m_asReadTrace;
    CMessageTrace m_pendingTrace;
    CMessageTrace m_partTrace;
    std::string m_strNowPart;
    std::string m_strAsReadPart;
    std::unordered_set<const CMSGData*> m_changed;
    bool m_bTracking = false;
    bool m_bAllChanged = true;
    bool m_bHasTrace = false;
    bool m_bPendingTrace = false;
    bool m_bVerifyMarks = false;
    bool m_bMarksMissed = false;
    bool m_bWroteChangedOnly = false;

    std::string m_strOriginal;
    std::string m_strAsRead;                 // the writer's text of the database as read
    std::string m_strPending;                // the writer's text of the last BuildText
    std::string m_strSpare;                  // a buffer of an earlier save, for the next text
    std::shared_ptr<CLayoutIndex> m_pIndex;  // of m_strOriginal; null: not cut yet
    std::shared_ptr<CLayoutIndex> m_pPendingIndex;  // of the last BuildText's text
    std::shared_ptr<CLayoutIndex> m_pSpareIndex;    // an earlier one, for the next
    bool m_bHasOriginal = false;
    bool m_bTolerant = false;
    bool m_bHasAsRead = false;
    bool m_bWroteAnew = false;
};

}  // namespace kestrel
