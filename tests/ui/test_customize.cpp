// The Customize dialog: hiding toolbar buttons and making user-defined toolbars,
// all kept in the settings.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QToolBar>

#include "UiTestSupport.h"
#include "ui/app/CustomizeDlg.h"
#include "ui/platform/Commands.h"

namespace kestrel::ui::test {
namespace {

// Collects a toolbar's command ids in button order from each action's data. Separators and actions
// whose data is zero or not a number are left out, so the lists compared below hold only command
// buttons.
QList<int> BarCommands(QToolBar* bar) {
    QList<int> ids;
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator() && action->data().toInt() != 0) {
            ids.append(action->data().toInt());
        }
    }
    return ids;
}

// Returns the command list's row whose Qt::UserRole data equals the id, or null when no row
// carries it; each caller asserts against null before using the row.
QListWidgetItem* ItemFor(QListWidget* list, int id) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() == id) {
            return list->item(i);
        }
    }
    return nullptr;
}

using CustomizeTest = AppTest;

// Two Stop/Start pairs: the first checks that a hidden button, a new toolbar, its commands and its
// new name are read back, the second that deleting that toolbar and resetting the standard one are
// read back too.
TEST_F(CustomizeTest, HiddenButtonsAndUserToolbarsAreKeptAcrossStarts) {
    Start();
    Frame()->Action(ID_VIEW_CUSTOMIZE)->trigger();
    CCustomizeDlg* dialog = Frame()->CustomizeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog is not modal, so the toolbars change while it stays open and each edit can be
    // checked at once.
    EXPECT_FALSE(dialog->isModal());

    // Hide the Cut button of the standard toolbar.
    dialog->CommandToolBarCombo()->setCurrentIndex(0);
    QListWidgetItem* cut = ItemFor(dialog->CommandList(), ID_EDIT_CUT);
    ASSERT_NE(cut, nullptr);
    cut->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(BarCommands(Frame()->StandardToolBar()).contains(ID_EDIT_CUT));

    // A new toolbar with Open and About on it.
    dialog->OnNewToolBar();
    ASSERT_EQ(Frame()->ToolBars()->UserToolBars().size(), 1);
    QToolBar* user = Frame()->ToolBars()->UserToolBars().front();
    EXPECT_EQ(user->windowTitle(), QStringLiteral("Custom 1"));
    EXPECT_EQ(user->objectName(), QStringLiteral("UserToolBar%1").arg(ID_TOOLS_USER_FIRST));
    EXPECT_TRUE(user->isVisible());
    // Index 1 is the user toolbar just made, so the check boxes now put commands on it.
    dialog->CommandToolBarCombo()->setCurrentIndex(1);
    for (const int id : {ID_FILE_OPEN, ID_APP_ABOUT}) {
        QListWidgetItem* item = ItemFor(dialog->CommandList(), id);
        ASSERT_NE(item, nullptr);
        item->setCheckState(Qt::Checked);
    }
    EXPECT_EQ(BarCommands(user), (QList<int>{ID_FILE_OPEN, ID_APP_ABOUT}));
    // Renaming through the list.
    QListWidgetItem* userItem = dialog->ToolBarList()->item(1);
    ASSERT_NE(userItem, nullptr);
    userItem->setText(QStringLiteral("Mine"));
    EXPECT_EQ(user->windowTitle(), QStringLiteral("Mine"));
    Shot(dialog, QStringLiteral("customize"));
    // Stop then Start builds a new frame from the settings, so the checks after it read what was
    // stored, not the widgets edited above.
    Stop();

    Start();
    EXPECT_FALSE(BarCommands(Frame()->StandardToolBar()).contains(ID_EDIT_CUT));
    ASSERT_EQ(Frame()->ToolBars()->UserToolBars().size(), 1);
    user = Frame()->ToolBars()->UserToolBars().front();
    EXPECT_EQ(user->windowTitle(), QStringLiteral("Mine"));
    EXPECT_EQ(BarCommands(user), (QList<int>{ID_FILE_OPEN, ID_APP_ABOUT}));
    EXPECT_FALSE(user->isHidden());
    // The View menu lists it with the standard toolbar.
    Frame()->ToolbarsMenu()->aboutToShow();
    QStringList entries;
    for (QAction* action : Frame()->ToolbarsMenu()->actions()) {
        entries.append(action->text());
    }
    EXPECT_TRUE(entries.contains(QStringLiteral("Mine")));

    // Delete it and reset the standard toolbar.
    Frame()->Action(ID_VIEW_CUSTOMIZE)->trigger();
    // The current row picks the toolbar that OnDeleteToolBar and OnResetToolBar act on.
    CCustomizeDlg* again = Frame()->CustomizeDialog();
    again->ToolBarList()->setCurrentRow(1);
    again->OnDeleteToolBar();
    EXPECT_TRUE(Frame()->ToolBars()->UserToolBars().isEmpty());
    again->ToolBarList()->setCurrentRow(0);
    again->OnResetToolBar();
    EXPECT_TRUE(BarCommands(Frame()->StandardToolBar()).contains(ID_EDIT_CUT));
    Stop();

    Start();
    EXPECT_TRUE(Frame()->ToolBars()->UserToolBars().isEmpty());
    EXPECT_TRUE(BarCommands(Frame()->StandardToolBar()).contains(ID_EDIT_CUT));
}

TEST_F(CustomizeTest, UserToolbarButtonsCanShowUserImages) {
    // A 32 by 15 all-red bitmap, written before Start, is read as two user images, as the size
    // check below requires.
    QImage strip(32, 15, QImage::Format_RGB888);
    strip.fill(Qt::red);
    ASSERT_TRUE(strip.save(ScratchDir() + QStringLiteral("/UserImages.bmp"), "BMP"));
    Start();
    ASSERT_EQ(Frame()->ToolBars()->UserImages().size(), 2);
    QToolBar* user = Frame()->ToolBars()->CreateUserToolBar(QStringLiteral("Pictures"));
    ASSERT_NE(user, nullptr);
    Frame()->ToolBars()->SetUserToolBarCommands(user, {ID_FILE_NEW});
    // Picture 1 is the second of the two; since the whole strip is red, the pixel at (8, 7) of the
    // 16 by 15 pixmap is red whichever part is drawn.
    Frame()->ToolBars()->SetUserButtonImage(user, ID_FILE_NEW, 1);
    QAction* button = user->actions().value(0);
    ASSERT_NE(button, nullptr);
    // The button is an action of its own, not the frame's ID_FILE_NEW action, yet triggering it
    // still runs the command, as the document count shows.
    EXPECT_NE(button, Frame()->Action(ID_FILE_NEW));
    EXPECT_EQ(button->icon().pixmap(16, 15).toImage().pixelColor(8, 7), QColor(Qt::red));
    // The button runs the command: a second new document.
    const size_t before = m_pApp->Documents().size();
    button->trigger();
    EXPECT_EQ(m_pApp->Documents().size(), before + 1);
    Stop();
    Start();
    // After the restart the picture index 1 is read back for the same button.
    ASSERT_EQ(Frame()->ToolBars()->UserToolBars().size(), 1);
    EXPECT_EQ(Frame()->ToolBars()->UserButtonImage(Frame()->ToolBars()->UserToolBars().front(),
                                                   ID_FILE_NEW),
              1);
}

// Ten creations succeed, the eleventh returns null and the count stays at ten.
TEST_F(CustomizeTest, AtMostTenUserToolbars) {
    Start();
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(Frame()->ToolBars()->CreateUserToolBar(), nullptr) << i;
    }
    EXPECT_EQ(Frame()->ToolBars()->CreateUserToolBar(), nullptr);
    EXPECT_EQ(Frame()->ToolBars()->UserToolBars().size(), 10);
}

}  // namespace
}  // namespace kestrel::ui::test
