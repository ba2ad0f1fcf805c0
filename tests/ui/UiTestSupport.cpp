/*
 * Support code for the UI tests. Paths for config, data and scratch all hang off one root set once
 * by SetTestRoot. CBoxRecorder and CFileAnswers swap in handlers that record message boxes and
 * answer file dialogs from a queue, and restore the previous handler on destruction. AppTest's
 * SetUp clears stored settings and empties the scratch and data folders. Start replaces any
 * running application with a new one that has shell updaters off and user images kept in scratch,
 * and Stop closes the frame, destroys the application and drains deferred deletions.
 */
#include "UiTestSupport.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui::test {

namespace {

// The root is empty until SetTestRoot is called, so the directories would then resolve to
// "/config" and the like.
QString& Root() {
    static QString root;
    return root;
}

}  // namespace

void SetTestRoot(const QString& root) {
    Root() = root;
}

QString ConfigDir() {
    return Root() + QStringLiteral("/config");
}
QString DataDir() {
    return Root() + QStringLiteral("/data");
}
QString ScratchDir() {
    return Root() + QStringLiteral("/scratch");
}

QString DataFile(const QString& name) {
    return QStringLiteral(KESTREL_UI_TEST_DATA_DIR "/") + name;
}

// When the file is absent, this returns an empty path and writes the reason to *missing, so
// missing must not be null in that case.
QString CorpusFile(const QString& name, QString* missing) {
    const QString path = QStringLiteral(KESTREL_CORPUS_DIR "/") + name;
    if (QFileInfo(path).isFile()) {
        return path;
    }
    *missing = QStringLiteral("no corpus file %1 (set KESTREL_CORPUS_DIR when configuring)")
                   .arg(QDir::toNativeSeparators(path));
    return {};
}

void ClearSettings() {
    auto settings = OpenSettings();
    settings->clear();
    settings->sync();
}

// Several rounds let deletions that are posted while earlier ones are handled also run, up to
// three rounds deep.
void FlushDeletes() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The image is saved only when KESTREL_UI_SHOTS names a folder, and it is returned either way.
QImage Shot(QWidget* widget, const QString& name) {
    const QImage image = widget->grab().toImage();
    const QString folder = qEnvironmentVariable("KESTREL_UI_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(folder + u'/' + name + QStringLiteral(".png"));
    }
    return image;
}

// Open-anyway boxes get m_openAnywayAnswer, and every other box is answered Ok.
CBoxRecorder::CBoxRecorder() {
    m_previous = SetMessageBoxHandler([this](const CMessageBoxRequest& request) {
        m_boxes.push_back(request);
        return request.m_buttons == EBoxButtons::kOkOpenAnyway ? m_openAnywayAnswer
                                                               : EBoxResult::kOk;
    });
}

CBoxRecorder::~CBoxRecorder() {
    SetMessageBoxHandler(m_previous);
}

QStringList CBoxRecorder::Texts() const {
    QStringList texts;
    for (const CMessageBoxRequest& box : m_boxes) {
        texts.append(box.m_strText);
    }
    return texts;
}

// Answers are used in order. Once the queue runs out, each further dialog gets an empty string.
CFileAnswers::CFileAnswers() {
    m_previous = SetFileDialogHandler([this](const CFileDialogRequest& request) {
        m_requests.push_back(request);
        if (m_answers.empty()) {
            return QString();
        }
        const QString answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    });
}

CFileAnswers::~CFileAnswers() {
    SetFileDialogHandler(m_previous);
}

void AppTest::SetUp() {
    ClearSettings();
    QDir(ScratchDir()).removeRecursively();
    QDir(DataDir()).removeRecursively();
    QDir().mkpath(ScratchDir());
}

void AppTest::TearDown() {
    Stop();
    FlushDeletes();
}

// Any running application is stopped first. The default user images path is moved into scratch so
// tests do not write a file into the working folder.
CKestrel2App& AppTest::Start(const QStringList& arguments, CAppOptions options) {
    Stop();
    options.m_bRunShellUpdaters = false;
    if (options.m_strUserImagesPath == QLatin1String("UserImages.bmp")) {
        options.m_strUserImagesPath = ScratchDir() + QStringLiteral("/UserImages.bmp");
    }
    m_pApp = std::make_unique<CKestrel2App>(options);
    EXPECT_TRUE(m_pApp->InitInstance(arguments));
    QCoreApplication::processEvents();
    return *m_pApp;
}

// The copy is made writable by its owner before opening. Boxes raised during startup are cleared,
// so a test sees only the ones it causes. Returns null when nothing opened.
CKestrel2Doc* AppTest::OpenCopy(const QString& name) {
    m_strPath = ScratchDir() + u'/' + name;
    QFile::remove(m_strPath);
    EXPECT_TRUE(QFile::copy(DataFile(name), m_strPath));
    QFile::setPermissions(m_strPath, QFile::ReadOwner | QFile::WriteOwner);
    Start({m_strPath});
    m_boxes.m_boxes.clear();
    return m_pApp->Documents().empty() ? nullptr : m_pApp->Documents().front();
}

void AppTest::Stop() {
    if (!m_pApp) {
        return;
    }
    // The frame is closed only while visible, before the application is destroyed.
    if (CMainFrame* frame = m_pApp->MainFrame(); frame != nullptr && frame->isVisible()) {
        frame->close();
    }
    m_pApp.reset();
    FlushDeletes();
}

}  // namespace kestrel::ui::test
