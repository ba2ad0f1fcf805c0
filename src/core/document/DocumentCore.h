#pragma once
// The window-free steps of a document: opening a file (read, layout check,
// element keys) and saving one (build the text, encode it, write the file).

#include <string>

#include "core/model/Database.h"
#include "core/model/MessageSink.h"

namespace kestrel {

class CKeptLayout;

// Opens a regular file (a symbolic link is followed) for reading and returns
// its descriptor; anything else (a folder, a FIFO, a device) is refused without
// waiting on it. Returns -1 and sets *error (a sentence for the user) on failure.
[[nodiscard]] int OpenRegularFile(const std::string& path, std::string* error);

// Reads a whole regular file. Returns false and sets *error (a sentence for the user)
// when it cannot be read.
[[nodiscard]] bool ReadFileBytes(const std::string& path, std::string& bytes, std::string* error);

enum class EOpenResult {
    kOpened,   // loaded; layout checked; keys assigned
    kRefused,  // the reader refused the file and has shown its messages
    kIoError,  // the file could not be read; see the error text
};

// How a file is read.
struct CReadOptions {
    // The tolerant reader (CDBCFileOperate::LoadTolerant): every text opens;
    // what the strict reader refuses is read where it can be, else kept as
    // text, and told to the sink as warnings.
    bool m_bTolerant = false;
    // When set, the file's bytes are kept there (with how they were read) for
    // saves that keep the file's layout; a file not opened resets it.
    CKeptLayout* m_pKeepLayout = nullptr;
    // With m_pKeepLayout: the writer's text of the database as read is taken
    // at once (a layout-kept save is coming), else on the first such save.
    bool m_bLayoutTextNow = true;
};

// Empties db, reads the file at path into it and, when the reader accepts it,
// sets m_bHasNodes, runs the layout check and assigns the element keys.
[[nodiscard]] EOpenResult OpenDatabase(const std::string& path, CDBCFileOperate& db,
                                       IMessageSink& sink, std::string* ioError,
                                       const CReadOptions& options = {});
// The same on bytes already in memory.
[[nodiscard]] EOpenResult OpenDatabaseBytes(std::string_view bytes, CDBCFileOperate& db,
                                            IMessageSink& sink, IReadProgress* progress = nullptr,
                                            const CReadOptions& options = {});

// Layout check: sorts every message's signals and shows one
// "Message   <name> is Overlaped" per message with an overlap, in node and
// message order, as one group of the sink; the details name the message's
// overlapping signals (OverlapDetails).
void CheckMessageLayouts(CDBCFileOperate& db, IMessageSink& sink);
// "Overlapping signals of <message>: A, B", the marked signals in file order.
std::string OverlapDetails(const CMSGData& message);

// Computes the key layout from the node count and the largest message count
// and assigns every element its key.
void AssignElementKeys(CDBCFileOperate& db);

enum class ESaveResult {
    kSaved,
    kNothingToSave,  // m_bHasNodes is 0: nothing was written
    kWriteFailed,    // see the error text; the old file is unchanged
};

// Builds the DBC text, encodes it and writes it to path through a new file
// beside it that replaces path only when every byte is written.
// With a layout that holds the file the database was read from, the text keeps
// that file's layout (see MergeLayout) and becomes the layout's file once written.
[[nodiscard]] ESaveResult SaveDatabase(const CDBCFileOperate& db, const std::string& path,
                                       std::string* error, CKeptLayout* layout = nullptr);

}  // namespace kestrel
