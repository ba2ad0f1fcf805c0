/*
 * Installs the program's desktop integration below a data folder: the MIME package, the .desktop
 * entry with its Exec placeholder filled in, and the program and document icons at five sizes, all
 * copied from Qt resources. Every file goes through WriteIfDifferent, which replaces only files
 * whose content differs. RegisterShellFileTypes collects the written and failed paths and starts a
 * cache updater only for the MIME package or the .desktop entry that actually changed.
 */
#include "ui/app/ShellRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kestrel::ui {

namespace {

// An unreadable resource yields an empty array rather than an error.
QByteArray ReadResource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

enum class EWrite { kUnchanged, kWritten, kFailed };

// Writes content to path unless the file already holds exactly that content.
EWrite WriteIfDifferent(const QString& path, const QByteArray& content) {
    QFile existing(path);
    // A missing file fails to open and goes straight to writing; comparing sizes first means a
    // file of another length is never read in whole.
    if (existing.open(QIODevice::ReadOnly) && existing.size() == content.size() &&
        existing.readAll() == content) {
        return EWrite::kUnchanged;
    }
    // The read handle on the same path is released before the file is replaced.
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return EWrite::kFailed;
    }
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed or short
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        return EWrite::kFailed;
    }
    return EWrite::kWritten;
}

void RunDetached(const QString& tool, const QStringList& arguments) {
    // A tool not found on PATH is skipped silently; startDetached does not wait, so the tool's
    // exit status is never seen.
    const QString program = QStandardPaths::findExecutable(tool);
    if (!program.isEmpty()) {
        QProcess::startDetached(program, arguments);
    }
}

}  // namespace

QString UserDataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored, as the XDG base-directory rules require; cleanPath drops a
    // trailing slash, so "/data/" becomes "/data".
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
        return QDir::cleanPath(xdg);
    }
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString DesktopExecValue(const QString& executablePath) {
    // Inside double quotes the format wants '"', '`', '$' and '\' escaped with
    // a backslash; the value as a whole then escapes each backslash again,
    // and a literal '%' is written "%%" so it is not taken for a field code.
    QString quoted;
    // Example: /opt/a$b/k becomes "/opt/a\$b/k" after the loop and "/opt/a\\$b/k" after the final
    // replace; /opt/50%/k becomes "/opt/50%%/k".
    for (const QChar c : executablePath) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
        if (c == u'%') {
            quoted += u'%';
        }
    }
    quoted = u'"' + quoted + u'"';
    return quoted.replace(u'\\', QStringLiteral("\\\\"));
}

CShellRegistrationResult RegisterShellFileTypes(const QString& dataHome,
                                                const QString& executablePath, bool runUpdaters) {
    CShellRegistrationResult result;
    bool mimeChanged = false;
    bool desktopChanged = false;
    // Returns true only for an actual write, so unchanged or failed files never start an updater.
    auto write = [&result](const QString& path, const QByteArray& content) {
        const EWrite outcome = WriteIfDifferent(path, content);
        if (outcome == EWrite::kWritten) {
            result.m_written.append(path);
        } else if (outcome == EWrite::kFailed) {
            result.m_failed.append(path);
        }
        return outcome == EWrite::kWritten;
    };

    const QString mimeDir = dataHome + QStringLiteral("/mime");
    mimeChanged = write(mimeDir + QStringLiteral("/packages/kestrel-document.xml"),
                        ReadResource(QStringLiteral(":/shell/kestrel-document.xml")));

    QByteArray desktop = ReadResource(QStringLiteral(":/shell/kestrel.desktop"));
    desktop.replace("@EXEC@", DesktopExecValue(executablePath).toUtf8());
    const QString applicationsDir = dataHome + QStringLiteral("/applications");
    desktopChanged = write(applicationsDir + QStringLiteral("/kestrel.desktop"), desktop);

    // A changed icon never starts an updater.
    for (const int size : {16, 32, 48, 64, 128}) {
        const QString folder = dataHome + QStringLiteral("/icons/hicolor/%1x%1").arg(size);
        write(folder + QStringLiteral("/apps/kestrel.png"),
              ReadResource(QStringLiteral(":/icons/kestrel-%1.png").arg(size)));
        write(folder + QStringLiteral("/mimetypes/kestrel-document.png"),
              ReadResource(QStringLiteral(":/icons/kestrel-document-%1.png").arg(size)));
    }

    if (runUpdaters) {
        if (mimeChanged) {
            RunDetached(QStringLiteral("update-mime-database"), {mimeDir});
        }
        if (desktopChanged) {
            RunDetached(QStringLiteral("update-desktop-database"), {applicationsDir});
        }
    }
    return result;
}

}  // namespace kestrel::ui
