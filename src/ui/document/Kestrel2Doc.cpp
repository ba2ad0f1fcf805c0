#include "ui/document/Kestrel2Doc.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include "ui/document/EditStep.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/Settings.h"
#include "ui/platform/StatusText.h"

namespace kestrel::ui {

QString DocumentFilter() {
    return QStringLiteral("Kestrel Files (*.dbc)");
}
QString DocumentExtension() {
    return QStringLiteral(".dbc");
}
QString DocumentOpenFilters() {
    return DocumentFilter() + QStringLiteral(";;All Files (*)");
}

CKestrel2Doc::CKestrel2Doc(QObject* parent) : QObject(parent) {
    m_database.m_pKeyObserver = this;
    m_database.m_pMessageSink = &m_sink;
    // Every edit runs through the edit step, which tells the layout what it changed.
    m_keptLayout.TrackChanges(true);
    connect(&m_undoStack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit ModifiedChanged(!clean); });
}

CKestrel2Doc::~CKestrel2Doc() {
    // The stack's commands go with it; nobody hears of that.
    m_undoStack.disconnect();
    m_database.m_pKeyObserver = nullptr;
    m_database.m_pMessageSink = nullptr;
}

bool CKestrel2Doc::OnNewDocument() {
    m_keptLayout.Reset();
    m_database.Clear();
    m_database.m_bHasNodes = 0;
    return true;
}

bool CKestrel2Doc::OnOpenDocument(const QString& path) {
    // The reader names the support address in the messages that ask for the file.
    m_database.m_strSupportEmail =
        GetProfileString(QString::fromLatin1(kKeySupportEmail),
                         QString::fromLatin1(kestrel::kDefaultSupportEmail))
            .toStdString();
    const QString nativePath = QDir::toNativeSeparators(path);
    m_sink.SetFileName(nativePath);

    std::string ioError;
    const std::string file = QFile::encodeName(path).toStdString();
    // The strict reader first, unless the View menu's setting or the command
    // line says to read every file tolerantly; a refused file's box offers to
    // open it tolerantly.
    kestrel::CReadOptions options;
    options.m_bTolerant =
        m_bOpenTolerant || GetProfileInt(QString::fromLatin1(kKeyOpenAnyway), 0) != 0;
    m_sink.OfferOpenAnyway(!options.m_bTolerant);
    // The file's bytes are kept whatever the setting says: it may be turned
    // on before the next save. The writer's text as read is taken now only
    // while the setting is on; else the first layout-kept save reads again.
    options.m_pKeepLayout = &m_keptLayout;
    options.m_bLayoutTextNow = GetProfileInt(QString::fromLatin1(kKeyKeepLayout), 0) != 0;
    kestrel::EOpenResult result =
        kestrel::OpenDatabase(file, m_database, m_sink, &ioError, options);
    if (result == kestrel::EOpenResult::kRefused && m_sink.OpenAnywayChosen()) {
        options.m_bTolerant = true;
        m_sink.OfferOpenAnyway(false);
        result = kestrel::OpenDatabase(file, m_database, m_sink, &ioError, options);
    }
    m_sink.OfferOpenAnyway(false);
    switch (result) {
        case kestrel::EOpenResult::kOpened:
            break;
        case kestrel::EOpenResult::kRefused:
            return false;  // the reader has said why
        case kestrel::EOpenResult::kIoError:
            // The error names the file and the reason.
            ShowMessageBox(QApplication::activeWindow(),
                           ioError.empty() ? QStringLiteral("Cannot open %1.").arg(nativePath)
                                           : QFile::decodeName(ioError.c_str()),
                           {}, EBoxIcon::kWarning);
            return false;
    }
    if (m_database.m_bHasNodes == 0) {
        return false;
    }
    SetPathName(path);
    RunLayoutPass();
    emit Loaded();
    return true;
}

bool CKestrel2Doc::OnSaveDocument(const QString& path) {
    std::string error;
    const bool keepLayout = GetProfileInt(QString::fromLatin1(kKeyKeepLayout), 0) != 0;
    m_lastSaveResult = kestrel::SaveDatabase(m_database, QFile::encodeName(path).toStdString(),
                                             &error, keepLayout ? &m_keptLayout : nullptr);
    m_strLastSaveError.clear();
    switch (m_lastSaveResult) {
        case kestrel::ESaveResult::kSaved:
            // The file is now as the writer writes it: later saves need no layout of their own.
            if (!keepLayout) m_keptLayout.Reset();
            if (keepLayout && m_keptLayout.WroteAnew())
                ShowStatusText(QString::fromLatin1(kestrel::kLayoutNotKeptText));
            m_undoStack.setClean();
            return true;
        case kestrel::ESaveResult::kNothingToSave:
            m_strLastSaveError =
                error.empty() ? QStringLiteral("The database has no nodes; nothing was saved.")
                              : QFile::decodeName(error.c_str());
            return false;
        case kestrel::ESaveResult::kWriteFailed:
            // The error names the file and the reason; the old file is unchanged.
            m_strLastSaveError =
                error.empty()
                    ? QStringLiteral("Cannot save %1.").arg(QDir::toNativeSeparators(path))
                    : QFile::decodeName(error.c_str());
            ShowMessageBox(QApplication::activeWindow(), m_strLastSaveError, {},
                           EBoxIcon::kWarning);
            return false;
    }
    return false;
}

void CKestrel2Doc::SetPathName(const QString& path) {
    m_strPathName = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(path).fileName());
    m_sink.SetFileName(QDir::toNativeSeparators(m_strPathName));
}

void CKestrel2Doc::SetTitle(const QString& title) {
    if (m_strTitle != title) {
        m_strTitle = title;
        emit TitleChanged();
    }
}

void CKestrel2Doc::SelectElement(uint32_t key, const IDocumentPane* sender, ESelectScope scope) {
    kestrel::CDBCElementBase* element = key != 0 ? m_database.FindByKey(key) : nullptr;
    m_nSelectedKey = element != nullptr ? element->m_nKey : 0;
    ApplyDisplayStates(element);
    emit SelectionChanged(m_nSelectedKey);
    if (scope != ESelectScope::kDiagramOnly) {
        emit PanesSelect(m_nSelectedKey, sender);
    }
    if (scope == ESelectScope::kPicked) {
        emit PropertiesToFront();
    }
}

bool CKestrel2Doc::PushEdit(std::unique_ptr<CEditCommand> command) {
    if (!command || command->IsNoOp()) {
        return false;
    }
    const QString refusal = command->Check();
    if (!refusal.isEmpty()) {
        ShowMessageBox(QApplication::activeWindow(), refusal, {}, EBoxIcon::kWarning);
        return false;
    }
    m_undoStack.push(command.release());  // runs it
    return true;
}

bool CKestrel2Doc::PushEdits(std::vector<std::unique_ptr<CEditCommand>> commands,
                             const QString& text) {
    std::erase_if(commands, [](const auto& command) { return !command || command->IsNoOp(); });
    if (commands.empty()) {
        return false;
    }
    if (commands.size() == 1) {
        return PushEdit(std::move(commands.front()));
    }
    for (const auto& command : commands) {
        const QString refusal = command->Check();
        if (!refusal.isEmpty()) {
            ShowMessageBox(QApplication::activeWindow(), refusal, {}, EBoxIcon::kWarning);
            return false;
        }
    }
    m_undoStack.beginMacro(text);
    for (auto& command : commands) {
        m_undoStack.push(command.release());
    }
    m_undoStack.endMacro();
    return true;
}

void CKestrel2Doc::NotifyChanged(EDatabaseChange change, uint32_t key) {
    if (change == EDatabaseChange::kStructureAboutToChange) {
        // The selection goes: its elements show their normal colours again
        // (while they are all still in the tree), then nothing is remembered.
        m_nSelectedKey = 0;
        m_diagram.ResetDisplayStates(m_database);
        m_diagram.ForgetElements();
    }
    emit DatabaseChanged(change, key);
}

void CKestrel2Doc::ApplyDisplayStates(kestrel::CDBCElementBase* element) {
    // Back to normal only what the last selection changed, then the new
    // selection with what it carries along (a node's received signals, a
    // message's signals).
    m_diagram.ResetDisplayStates(m_database);
    if (element != nullptr) {
        m_diagram.SetState(*element, kestrel::kStateSelected);
    }
}

void CKestrel2Doc::RunLayoutPass() {
    if (m_database.m_arrNodes.empty()) {
        m_diagram.Clear();
    } else {
        m_diagram.RunLayoutPass(m_database);
    }
    emit LayoutChanged();
}

void CKestrel2Doc::RunLayoutPass(const std::vector<const kestrel::CMSGData*>& changed) {
    if (m_database.m_arrNodes.empty()) {
        m_diagram.Clear();
    } else {
        m_diagram.RunLayoutPass(m_database, changed);
    }
    emit LayoutChanged();
}

void CKestrel2Doc::OnKeysChanged(const kestrel::CKeyMap& oldToNew) {
    m_nSelectedKey = kestrel::MapKey(oldToNew, m_nSelectedKey);
    emit KeysChanged(oldToNew);
}

}  // namespace kestrel::ui
