/*
 * Asks for a file name either through an installed handler or through a modal QFileDialog built
 * from the request. The handler sits in a function-local static that SetFileDialogHandler swaps,
 * returning the previous one.
 */
#include "ui/platform/FileDialogs.h"

#include <QFileDialog>
#include <QPointer>
#include <utility>

namespace kestrel::ui {

namespace {

FileDialogHandler& Handler() {
    static FileDialogHandler handler;
    return handler;
}

}  // namespace

QString PromptFileName(QWidget* parent, const CFileDialogRequest& request) {
    if (Handler()) {
        return Handler()(request);
    }
    // A QPointer reads null if the dialog is destroyed during exec, and deleting a null pointer
    // does nothing.
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, request.m_strTitle, request.m_strInitial, request.m_strFilter);
    dialog->setAcceptMode(request.m_bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save accepts a name that does not exist yet, while Open accepts only an existing file.
    dialog->setFileMode(request.m_bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.m_strDefaultSuffix.isEmpty()) {
        dialog->setDefaultSuffix(request.m_strDefaultSuffix);
    }
    // For Save As the initial value is a proposed path, and selecting it fills the name box.
    if (request.m_bSave && !request.m_strInitial.isEmpty()) {
        dialog->selectFile(request.m_strInitial);
    }
    QString chosen;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        chosen = dialog->selectedFiles().constFirst();
    }
    delete dialog;
    return chosen;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace kestrel::ui
