#pragma once
// File > "Compare With..." and "Compare With Saved": a compare pane docked in
// the main frame for the document in front, one per document, which closes
// with its document.

#include <QString>

class QMenu;

namespace kestrel::ui {

class CMainFrame;
class CKestrel2Doc;
class CComparePane;

// Adds both commands to menu (the File menu shown while a document is open).
void AddCompareCommands(CMainFrame* frame, QMenu* menu);
// Compares doc with the file at path (empty: asks for one); againstSaved
// compares it with its own file. Returns the pane, or null when nothing was
// compared (cancelled, no file, or the file could not be read).
CComparePane* CompareDocument(CMainFrame* frame, CKestrel2Doc* doc, bool againstSaved,
                              const QString& path = {});

}  // namespace kestrel::ui
