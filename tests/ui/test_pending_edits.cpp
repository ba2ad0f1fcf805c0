// Text still being typed when the user saves, closes or quits: every kind of
// box stores it before the command reads the document, so the file holds what
// the window shows.

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeView>
#include <functional>

#include "PaneTestSupport.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/PrjTab.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/properties/PropertiesWnd.h"
#include "ui/platform/Commands.h"

namespace kestrel::ui::test {
namespace {

// Reads the whole file, giving an empty array when it cannot be opened, so a save that never
// happened makes the later contains() checks fail instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each case opens its own copy of good.dbc, types without leaving the box, triggers a save, close
// or exit, and then reads what reached the file on disk.
class PendingEditsTest : public PaneTest {
  protected:
    // Opens a copy of good.dbc with every pane shown and the window active, so
    // that focus and shortcuts behave as on screen.
    void OpenGood() {
        ASSERT_NE(OpenCopy(QStringLiteral("good.dbc")), nullptr);
        // The window is sized before it is shown so the docks get room for their boxes; the tree
        // and detail pane are sized after a first event pass.
        Frame()->resize(1400, 900);
        for (const auto pane :
             {CMainFrame::kDetailPane, CMainFrame::kNodeTreePane, CMainFrame::kPropertyPane}) {
            Frame()->PaneDock(pane)->show();
        }
        Frame()->show();
        Frame()->activateWindow();
        // Both calls make this frame the active window, which QApplication::focusWidget and window
        // shortcuts such as Ctrl+S depend on.
        QApplication::setActiveWindow(Frame());
        // Runs the pending show and activation events before the panes are sized, then runs events
        // again so those sizes are laid out before any typing.
        QCoreApplication::processEvents();
        Tree()->resize(260, 600);
        Detail()->resize(1200, 300);
        QCoreApplication::processEvents();
    }
    // The property pane is the widget of its dock; qobject_cast gives null if that dock holds
    // another widget type.
    CPropertiesWnd* Properties() const {
        return qobject_cast<CPropertiesWnd*>(
            Frame()->PaneDock(CMainFrame::kPropertyPane)->widget());
    }
    // Opens the grid's editor of row and replaces its text by typed.
    void TypeIntoGrid(int row, const char* typed) {
        QTreeView* view = Properties()->Grid()->View();
        view->setFocus();
        // Making the value cell current before edit() puts the editor on that row; the opened
        // editor takes the focus, so focusWidget returns it.
        view->setCurrentIndex(Properties()->Grid()->ValueIndex(row));
        view->edit(Properties()->Grid()->ValueIndex(row));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        // If the focus stays on the view, the row opened no editor and typing would go nowhere.
        ASSERT_NE(editor, view) << "no editor opened";
        // Selecting all first makes the typed text replace the shown value instead of being
        // inserted at the caret; spin boxes have their own selectAll.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->selectAll();
        } else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
            spin->selectAll();
        }
        QTest::keyClicks(editor, QString::fromLatin1(typed));
    }
    // The box is focused first because the Ctrl+S that follows is sent to
    // QApplication::focusWidget, which must be this box.
    static void TypeInto(QWidget* box, const char* typed) {
        box->setFocus();
        QTest::keyClicks(box, QString::fromLatin1(typed));
    }
};

TEST_F(PendingEditsTest, CtrlSWhileTypingSavesWhatIsTypedInEveryKindOfBox) {
    // Each case types into one kind of box and names a line that the saved file must then contain.
    struct Case {
        const char* name;
        std::function<void()> type;
        const char* line;  // in the saved file
    } cases[] = {
        {"project comment",
         [this] { TypeInto(Detail()->ProjectPage()->CommentEdit(), "Bus notes"); },
         "CM_ \"Bus notes\";"},
        {"message comment",
         [this] {
             Doc()->SelectElement(Message("BrakeData")->m_nKey);
             TypeInto(Detail()->MessagePage()->CommentEdit(), "Brake notes");
         },
         "CM_ BO_ 200 \"Brake notes\";"},
        {"signal comment",
         [this] {
             Doc()->SelectElement(Signal("BrakeData", "Pressure")->m_nKey);
             TypeInto(Detail()->SignalPage()->CommentEdit(), "Line pressure");
         },
         "CM_ SG_ 200 Pressure \"Line pressure\";"},
        {"grid text editor",
         [this] {
             Doc()->SelectElement(Signal("BrakeData", "Pressure")->m_nKey);
             TypeIntoGrid(CPropertiesWnd::kSigName, "Force");
         },
         " SG_ Force : 0|12@1+"},
        {"grid number editor",
         [this] {
             Doc()->SelectElement(Signal("BrakeData", "Pressure")->m_nKey);
             TypeIntoGrid(CPropertiesWnd::kFactor, "3");
         },
         " SG_ Pressure : 0|12@1+ (3,0)"},
        {"grid whole-number editor",
         [this] {
             Doc()->SelectElement(Signal("BrakeData", "Pressure")->m_nKey);
             TypeIntoGrid(CPropertiesWnd::kStartBit, "4");
         },
         " SG_ Pressure : 4|12@1+"},
        {"grid message row",
         [this] {
             Doc()->SelectElement(Message("BrakeData")->m_nKey);
             TypeIntoGrid(CPropertiesWnd::kTransmit, "Braking");
         },
         "BO_ 200 BrakeData: 4 Braking"},
    };
    // Each case opens a fresh copy and ends with Stop, so no case sees another case's edit or undo
    // entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenGood();
        c.type();
        // The shortcut goes to the widget that still holds the uncommitted text, as when a user
        // presses Ctrl+S mid-typing.
        QWidget* typingIn = QApplication::focusWidget();
        ASSERT_NE(typingIn, nullptr);
        QTest::keyClick(typingIn, Qt::Key_S, Qt::ControlModifier);
        // The typed text can only be in the file if the save stored the pending text before it
        // read the document.
        const QByteArray saved = ReadAll(m_strPath);
        EXPECT_TRUE(saved.contains(c.line)) << saved.toStdString();
        // The document and the window's modified mark are both clear, so the pending text was
        // stored before the save and not after it.
        EXPECT_FALSE(Doc()->IsModified());
        EXPECT_FALSE(Frame()->isWindowModified());
        // Any box, such as a refusal or a save question, fails the case.
        EXPECT_TRUE(m_boxes.m_boxes.empty()) << m_boxes.Texts().join('|').toStdString();
        // Later events change nothing: the save was the last word.
        QCoreApplication::processEvents();
        EXPECT_FALSE(Doc()->IsModified());
        // Exactly one undo entry: the typed text is stored as one edit, and nothing after the save
        // adds another.
        EXPECT_EQ(Doc()->UndoStack()->count(), 1);
        Stop();
    }
}

TEST_F(PendingEditsTest, ClosingOrQuittingWhileTypingAsksToSaveTheTypedText) {
    struct Case {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"File Close", [this] { Frame()->Action(ID_FILE_CLOSE)->trigger(); }},
        {"Exit", [this] { Frame()->Action(ID_APP_EXIT)->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenGood();
        ASSERT_FALSE(Doc()->IsModified());
        TypeInto(Detail()->ProjectPage()->CommentEdit(), "Bus notes");
        // The handler stands in for the user: it records each question and answers Save, so the
        // typed text must already make the document modified when close or exit asks.
        QStringList questions;
        const MessageBoxHandler previous =
            SetMessageBoxHandler([&questions](const CMessageBoxRequest& request) {
                questions.append(request.m_strText);
                return EBoxResult::kSave;
            });
        c.leave();
        // The previous handler is put back before any assertion can return early, so later cases
        // get the usual handler.
        SetMessageBoxHandler(previous);
        // One question only: the typed text made the document modified, and answering Save raises
        // no second box.
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions.front().startsWith(QStringLiteral("Save changes to ")));
        // Answering Save wrote the comment typed into the project page to the copy on disk.
        EXPECT_TRUE(ReadAll(m_strPath).contains("CM_ \"Bus notes\";"));
        Stop();
    }
}

}  // namespace
}  // namespace kestrel::ui::test
