#pragma once
// The file-name prompts of File Open and Save As. Like the message boxes they
// go through one replaceable function, so tests answer them without a dialog.

#include <QString>
#include <functional>

class QWidget;

namespace kestrel::ui {

struct CFileDialogRequest {
    bool m_bSave = false;        // Save As (true) or Open (false)
    QString m_strTitle;          // the dialog's caption
    QString m_strInitial;        // folder, or for Save As the proposed file path
    QString m_strFilter;         // Qt filter list, e.g. "Kestrel Files (*.dbc);;All Files (*)"
    QString m_strDefaultSuffix;  // without the dot; added to a name typed without one
};

// Returns the chosen path, or an empty string when the user cancelled.
QString PromptFileName(QWidget* parent, const CFileDialogRequest& request);

using FileDialogHandler = std::function<QString(const CFileDialogRequest&)>;
// Installs a handler that answers every prompt; empty restores real dialogs.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

}  // namespace kestrel::ui
