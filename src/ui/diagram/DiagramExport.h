#pragma once
// Renders the whole diagram of a DBC file at zoom 1 into a PNG, SVG or PDF
// file, without any window: `kestrel --export-diagram IN.dbc OUT`.

#include <QString>

namespace kestrel::ui {

// Exit codes of the export.
enum EExportResult {
    kExportDone = 0,
    kExportFailed = 1,  // the input was refused or the output not written
    kExportUsage = 2,   // wrong arguments, an unknown output format, an unreadable input
};

// Exports the diagram of the DBC file at input to output; the format follows
// output's extension (.png, .svg, .pdf, any letter case). On failure *error
// says why. tolerant: read with the tolerant reader, its warnings printed to
// standard error as FILE:LINE: warning: TEXT.
EExportResult ExportDiagram(const QString& input, const QString& output, QString* error,
                            bool tolerant = false);

// The same as a command: arguments after --export-diagram ("--tolerant" among
// them reads tolerantly); messages go to standard error. Returns the exit code.
int RunExportCommand(const QStringList& arguments);

}  // namespace kestrel::ui
