#pragma once
// Shared pieces of the UI tests: the temporary settings and data folders, a
// recorder of message boxes, scripted answers to file prompts, and a fixture
// that starts the application the way the program does.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <deque>
#include <memory>
#include <ostream>
#include <vector>

#include "ui/app/Kestrel2App.h"
#include "ui/app/MainFrame.h"
#include "ui/platform/FileDialogs.h"
#include "ui/platform/MessageBox.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace kestrel::ui::test {

// Folders the test program set up before the QApplication: settings live in
// ConfigDir(), $XDG_DATA_HOME is DataDir(), scratch files go to ScratchDir().
QString ConfigDir();
QString DataDir();
QString ScratchDir();

// A fixture file under tests/ui/data.
QString DataFile(const QString& name);

// A file of the corpus of real DBC files (the folder KESTREL_CORPUS_DIR names
// at configure time), by its path below that folder; empty when it is not
// there, with why in *missing (for the test's skip).
QString CorpusFile(const QString& name, QString* missing);

// Empties the settings store.
void ClearSettings();

// Deletes the objects whose deletion was deferred.
void FlushDeletes();

// Saves a picture of the widget to $KESTREL_UI_SHOTS/<name>.png when that
// variable names a folder; returns the picture either way.
QImage Shot(QWidget* widget, const QString& name);

// Records every message box while it lives.
class CBoxRecorder {
  public:
    CBoxRecorder();
    ~CBoxRecorder();
    CBoxRecorder(const CBoxRecorder&) = delete;
    CBoxRecorder& operator=(const CBoxRecorder&) = delete;

    std::vector<CMessageBoxRequest> m_boxes;
    // The answer to a box that offers "Open Anyway" (OK by default).
    EBoxResult m_openAnywayAnswer = EBoxResult::kOk;
    QStringList Texts() const;

  private:
    MessageBoxHandler m_previous;
};

// Answers file prompts from a queue; an empty queue answers "cancelled".
class CFileAnswers {
  public:
    CFileAnswers();
    ~CFileAnswers();
    CFileAnswers(const CFileAnswers&) = delete;
    CFileAnswers& operator=(const CFileAnswers&) = delete;

    void Push(const QString& path) { m_answers.push_back(path); }
    std::vector<CFileDialogRequest> m_requests;

  private:
    std::deque<QString> m_answers;
    FileDialogHandler m_previous;
};

// Starts and stops the application; every test begins with empty settings.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application with the command-line arguments.
    CKestrel2App& Start(const QStringList& arguments = {}, CAppOptions options = {});
    // Ends the application as closing the main window does, keeping the layout.
    void Stop();

    CMainFrame* Frame() const { return m_pApp ? m_pApp->MainFrame() : nullptr; }
    // Starts the application on a copy of fixture name (so that saves do not
    // touch the fixture; m_strPath names the copy) and forgets the boxes of
    // the open. Returns the document, or null when it did not open.
    CKestrel2Doc* OpenCopy(const QString& name);

    CBoxRecorder m_boxes;
    CFileAnswers m_files;
    std::unique_ptr<CKestrel2App> m_pApp;
    QString m_strPath;
};

}  // namespace kestrel::ui::test
