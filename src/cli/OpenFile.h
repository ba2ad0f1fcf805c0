#pragma once
// Opening a file for a subcommand, as the program opens it (reader, layout
// check, element keys), with what happens printed.

#include <cstdio>
#include <string>
#include <vector>

#include "core/document/DocumentCore.h"
#include "core/model/Database.h"

namespace kestrel::cli {

// Prints the messages raised while opening to `messages` as FILE:LINE: TEXT, an
// I/O error to standard error, and a refusal to `refusals` as
// FILE:LINE: note: REASON (what was wrong on that line, in plain words) followed
// by FILE:LINE: refused.
// With tolerant, the file is read by the tolerant reader and its warnings are
// printed to `messages` as FILE:LINE: warning: TEXT.
// With keepLayout, the file's bytes are kept there for a save that keeps its layout.
EOpenResult OpenAndReport(const std::string& path, CDBCFileOperate& db, std::FILE* messages,
                          std::FILE* refusals, bool tolerant = false,
                          CKeptLayout* keepLayout = nullptr);

// Takes "--tolerant" out of args; true when it was there.
bool TakeTolerantFlag(std::vector<std::string>& args);

}  // namespace kestrel::cli
