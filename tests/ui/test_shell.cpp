// The main frame without a loaded file: first-start layout, menus, looks,
// settings, status bar, About box, user images and the desktop registration.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <set>
#include <tuple>

#include "UiTestSupport.h"
#include "ui/app/AboutDlg.h"
#include "ui/app/Looks.h"
#include "ui/app/ShellRegistration.h"
#include "ui/document/DocumentPane.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/Commands.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui::test {
namespace {

// Matches the menu-bar entry's text exactly, including the & mnemonic. Returns that entry's menu,
// or nullptr when no title matches.
QMenu* TopMenu(CMainFrame* frame, const QString& title) {
    for (QAction* action : frame->menuBar()->actions()) {
        if (action->text() == title) {
            return action->menu();
        }
    }
    return nullptr;
}

// Lists every action of the menu bar in order, so a menu that is missing from the bar is missing
// from the list.
QStringList MenuTitles(CMainFrame* frame) {
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions()) {
        titles.append(action->text());
    }
    return titles;
}

// "text" or "text\tshortcut" per item, "-" for a separator, "[text]" for a
// submenu; hidden items are left out.
QStringList MenuItems(QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) {
        // Hidden items are skipped, so one menu whose items are switched off for a state reads as
        // the shorter list.
        if (!action->isVisible()) {
            continue;
        }
        if (action->isSeparator()) {
            items.append(QStringLiteral("-"));
        } else if (action->menu() != nullptr) {
            items.append(QStringLiteral("[%1]").arg(action->text()));
        } else if (!action->shortcut().isEmpty()) {
            // Only the first shortcut is shown, in Qt's portable form, for example "&New\tCtrl+N".
            items.append(action->text() + u'\t' + action->shortcut().toString());
        } else {
            items.append(action->text());
        }
    }
    return items;
}

// Returns the first tab bar holding a tab with this text. Only tab bars whose parent is the frame
// itself count, which skips tab bars nested inside other widgets.
QTabBar* DockTabBar(CMainFrame* frame, const QString& tabText) {
    for (QTabBar* bar : frame->findChildren<QTabBar*>()) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == tabText && bar->parent() == frame) {
                return bar;
            }
        }
    }
    return nullptr;
}

using ShellTest = AppTest;

TEST_F(ShellTest, FirstStartShowsTheDefaultLayoutAndLook) {
    Start();
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->isMaximized());
    // Look 210 is the first-start default and goes with the Visual Studio 2008 item being checked.
    EXPECT_EQ(m_pApp->m_nLook, 210);
    EXPECT_TRUE(frame->Action(ID_VIEW_APPLOOK_VS_2008)->isChecked());
    // The style name is lower-cased before the comparison, so its letter case does not matter.
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));

    // Each pane's caption and the dock area it starts in, checked one by one below.
    const struct {
        CMainFrame::EPane pane;
        const char* caption;
        Qt::DockWidgetArea area;
    } panes[] = {
        {CMainFrame::kNodeTreePane, "DBC Node List With Send MSGs", Qt::LeftDockWidgetArea},
        {CMainFrame::kDetailPane, "Output", Qt::BottomDockWidgetArea},
        {CMainFrame::kPropertyPane, "Properties", Qt::RightDockWidgetArea},
        {CMainFrame::kSearchPane, "Search View", Qt::RightDockWidgetArea},
    };
    for (const auto& expected : panes) {
        QDockWidget* dock = frame->PaneDock(expected.pane);
        SCOPED_TRACE(expected.caption);
        EXPECT_EQ(dock->windowTitle(), QString::fromLatin1(expected.caption));
        EXPECT_EQ(frame->dockWidgetArea(dock), expected.area);
        EXPECT_FALSE(dock->isFloating());
        EXPECT_FALSE(dock->isHidden());
    }
    // The property and search panes share one tab group on the right.
    EXPECT_EQ(frame->tabifiedDockWidgets(frame->PaneDock(CMainFrame::kPropertyPane)),
              QList<QDockWidget*>{frame->PaneDock(CMainFrame::kSearchPane)});
    QTabBar* tabs = DockTabBar(frame, QStringLiteral("Search View"));
    ASSERT_NE(tabs, nullptr);
    // The search pane's tab is the current one in that group at first start.
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), QStringLiteral("Search View"));
    // Docking sides each pane may take.
    EXPECT_EQ(frame->PaneDock(CMainFrame::kNodeTreePane)->allowedAreas(), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame->PaneDock(CMainFrame::kDetailPane)->allowedAreas(), Qt::AllDockWidgetAreas);
    EXPECT_EQ(frame->PaneDock(CMainFrame::kSearchPane)->allowedAreas(), Qt::RightDockWidgetArea);

    // No argument: one new, empty document in a tab, and the document menu.
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    EXPECT_EQ(m_pApp->Documents().front()->Title(), QStringLiteral("Kestrel1"));
    EXPECT_EQ(m_pApp->Documents().front()->m_database.m_bHasNodes, 0);
    EXPECT_TRUE(frame->HasDocumentMenu());
    // The window title keeps the "[*]" modified-marker placeholder after the document name.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Kestrel1[*] - Kestrel"));
    Shot(frame, QStringLiteral("first-start"));
}

TEST_F(ShellTest, MenusHoldEveryItemForBothStates) {
    Start();
    CMainFrame* frame = Frame();
    // With a document open, the File menu has 16 entries; the list without one drops Save, Save
    // As, both Compare items, Print and Print Preview.
    const QStringList fileWithDocument{"&New\tCtrl+N",
                                       "&Open...\tCtrl+O",
                                       "&Close",
                                       "&Save\tCtrl+S",
                                       "Save &As...",
                                       "-",
                                       "Compare With...",
                                       "Compare With Saved",
                                       "-",
                                       "&Print...\tCtrl+P",
                                       "Print Pre&view",
                                       "P&rint Setup...",
                                       "-",
                                       "Recent File",
                                       "-",
                                       "E&xit"};
    const QStringList fileWithoutDocument{"&New\tCtrl+N",
                                          "&Open...\tCtrl+O",
                                          "&Close",
                                          "-",
                                          "P&rint Setup...",
                                          "-",
                                          "Recent File",
                                          "-",
                                          "E&xit"};
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));
    EXPECT_EQ(MenuItems(TopMenu(frame, "&File")), fileWithDocument);
    EXPECT_EQ(MenuItems(TopMenu(frame, "&Edit")),
              (QStringList{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "Cu&t\tCtrl+X", "&Copy\tCtrl+C",
                           "&Paste\tCtrl+V"}));
    EXPECT_EQ(MenuItems(TopMenu(frame, "&View")),
              (QStringList{"[&Toolbars and Docking Windows]", "&Status Bar", "[&Application Look]",
                           "-", "Always &Open Anyway", "Keep File &Layout on Save"}));
    EXPECT_EQ(MenuItems(TopMenu(frame, "&Help")), QStringList{"&About Kestrel2..."});
    // Submenus are found by object name, because their visible text carries mnemonics.
    QMenu* looks = TopMenu(frame, "&View")->findChild<QMenu*>("ApplicationLookMenu");
    ASSERT_NE(looks, nullptr);
    EXPECT_EQ(MenuItems(looks),
              (QStringList{"Windows &2000", "Office &XP", "&Windows XP", "Office 200&3",
                           "Visual Studio 200&5", "Visual Studio 200&8", "[Office 200&7]"}));
    QMenu* office = looks->findChild<QMenu*>("Office2007Menu");
    ASSERT_NE(office, nullptr);
    EXPECT_EQ(MenuItems(office),
              (QStringList{"&Blue Style", "B&lack Style", "&Silver Style", "&Aqua Style"}));
    QStringList toolbars = MenuItems(frame->ToolbarsMenu());
    EXPECT_EQ(toolbars, (QStringList{"Standard", "-", "DBC Node List With Send MSGs", "Output",
                                     "Properties", "Search View", "-", "Customize..."}));
    // The second shortcuts of the accelerator table.
    EXPECT_EQ(frame->Action(ID_EDIT_UNDO)->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}));
    EXPECT_EQ(frame->Action(ID_NEXT_PANE)->shortcut(), QKeySequence("F6"));
    EXPECT_EQ(frame->Action(ID_PREV_PANE)->shortcut(), QKeySequence("Shift+F6"));
    // Nothing to undo yet; Cut, Copy and Paste act on the document's selection.
    for (const int id : {ID_EDIT_UNDO, ID_EDIT_REDO}) {
        EXPECT_FALSE(frame->Action(id)->isEnabled()) << id;
    }
    for (const int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
        EXPECT_TRUE(frame->Action(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(frame->Action(ID_FILE_SAVE)->isEnabled());

    // The last window closes: the menu without a document.
    m_pApp->CloseDocument(m_pApp->Documents().front());
    // Processes deferred deletions so that the frame sees that no document is left.
    FlushDeletes();
    EXPECT_FALSE(frame->HasDocumentMenu());
    // Without a document, Edit and Window are gone from the menu bar and Save is disabled.
    EXPECT_EQ(MenuTitles(frame), (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(MenuItems(TopMenu(frame, "&File")), fileWithoutDocument);
    EXPECT_FALSE(frame->Action(ID_FILE_SAVE)->isEnabled());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Kestrel"));

    // The first document opens again: the document menu.
    m_pApp->OnFileNew();
    EXPECT_TRUE(frame->HasDocumentMenu());
    // The second new document is named Kestrel2, so the name counter continues after the first
    // document closed.
    EXPECT_EQ(m_pApp->Documents().front()->Title(), QStringLiteral("Kestrel2"));
}

TEST_F(ShellTest, ToolbarHoldsTheStandardButtons) {
    Start();
    QToolBar* bar = Frame()->StandardToolBar();
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Standard"));
    QList<int> ids;
    for (QAction* action : bar->actions()) {
        // Separators are recorded as 0; every other action is recorded by the command id in its
        // data.
        ids.append(action->isSeparator() ? 0 : action->data().toInt());
    }
    ASSERT_FALSE(ids.isEmpty());
    // The last action is the customise button, which is checked on its own below.
    ids.removeLast();  // the customise button
    EXPECT_EQ(ids, (QList<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT,
                               ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT, ID_APP_ABOUT,
                               ID_ZOOM_IN_MODE, ID_ZOOM_OUT_MODE, ID_ZOOM_FIT}));
    // Every command button has an icon; the customise button is skipped because its id is 0.
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator() && action->data().toInt() != 0) {
            EXPECT_FALSE(action->icon().isNull()) << action->data().toInt();
        }
    }
    auto* customize = bar->findChild<QToolButton*>("CustomizeButton");
    ASSERT_NE(customize, nullptr);
    ASSERT_NE(customize->menu(), nullptr);
    EXPECT_EQ(customize->menu()->actions().value(0)->text(), QStringLiteral("Customize..."));
    Shot(bar, QStringLiteral("toolbar"));
}

TEST_F(ShellTest, StatusBarShowsPromptsAndLockIndicators) {
    Start();
    CMainFrame* frame = Frame();
    EXPECT_EQ(frame->MessageText(), QStringLiteral("Ready"));
    const QList<int> indicators{CMainFrame::ID_INDICATOR_CAPS, CMainFrame::ID_INDICATOR_NUM,
                                CMainFrame::ID_INDICATOR_SCRL};
    const QStringList texts{"CAP", "NUM", "SCRL"};
    for (int i = 0; i < indicators.size(); ++i) {
        QLabel* label = frame->Indicator(indicators.at(i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), texts.at(i));
        EXPECT_TRUE(label->isVisible());
        // The offscreen platform tells no lock-key state: the indicators are unlit.
        EXPECT_FALSE(label->isEnabled());
    }
    // Hovering a command shows its prompt in the message pane.
    const struct {
        int id;
        const char* prompt;
    } prompts[] = {
        {ID_FILE_NEW, "Create a new document"},
        {ID_FILE_OPEN, "Open an existing document"},
        {ID_FILE_SAVE, "Save the active document"},
        {ID_APP_ABOUT, "Display program information, version number and copyright"},
    };
    for (const auto& prompt : prompts) {
        // showStatusText sends the action's status tip to the frame, where it becomes the message
        // text.
        frame->Action(prompt.id)->showStatusText(frame);
        EXPECT_EQ(frame->MessageText(), QString::fromLatin1(prompt.prompt));
    }
    // "&Status Bar" hides and shows the bar.
    frame->Action(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_TRUE(frame->statusBar()->isHidden());
    frame->Action(ID_VIEW_STATUS_BAR)->trigger();
    EXPECT_FALSE(frame->statusBar()->isHidden());
}

TEST_F(ShellTest, LookChoiceIsWrittenAndUsedAtTheNextStart) {
    Start();
    // The Silver item is found by its text in the Office 2007 submenu.
    QMenu* office = TopMenu(Frame(), "&View")->findChild<QMenu*>(QStringLiteral("Office2007Menu"));
    QAction* silver = nullptr;
    for (QAction* action : office->actions()) {
        if (action->text() == QStringLiteral("&Silver Style")) {
            silver = action;
        }
    }
    ASSERT_NE(silver, nullptr);
    silver->trigger();
    EXPECT_EQ(m_pApp->m_nLook, 217);
    // The choice is in the settings already before Stop, not written only at shutdown.
    EXPECT_EQ(GetProfileInt(QStringLiteral("ApplicationLook"), 0), 217);
    // The frame applies the look's palette at once, as the matching LookFor entry gives it.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              LookFor(ID_VIEW_APPLOOK_OFF_2007_SILVER).m_palette.color(QPalette::Window));
    // Stop and Start stand for a restart of the program using the same settings.
    Stop();

    Start();
    EXPECT_EQ(m_pApp->m_nLook, 217);
    EXPECT_TRUE(Frame()->Action(ID_VIEW_APPLOOK_OFF_2007_SILVER)->isChecked());
    EXPECT_FALSE(Frame()->Action(ID_VIEW_APPLOOK_VS_2008)->isChecked());
    Shot(Frame(), QStringLiteral("look-217"));
}

TEST_F(ShellTest, EveryLookIsVisiblyDifferent) {
    // Looks are compared by style name, window colour and highlight colour together; a repeated
    // triple means two looks would look the same.
    std::set<std::tuple<QString, QRgb, QRgb>> seen;
    for (const int id : {205, 206, 207, 208, 209, 210, 215, 216, 217, 218, 219}) {
        const CLook look = LookFor(id);
        const auto key =
            std::make_tuple(look.m_strStyle, look.m_palette.color(QPalette::Window).rgb(),
                            look.m_palette.color(QPalette::Highlight).rgb());
        // insert returns false for a key already in the set, so the message names the look that
        // repeats.
        EXPECT_TRUE(seen.insert(key).second) << "look " << id << " repeats another";
    }
    // The classic looks use the plain style, the others Fusion.
    EXPECT_EQ(LookFor(205).m_strStyle, QStringLiteral("Windows"));
    EXPECT_EQ(LookFor(206).m_strStyle, QStringLiteral("Windows"));
    EXPECT_EQ(LookFor(216).m_strStyle, QStringLiteral("Fusion"));
    // A number outside the menu keeps the Office 2007 scheme chosen last.
    LookFor(218);
    EXPECT_EQ(LookFor(300).m_palette.color(QPalette::Window),
              LookFor(218).m_palette.color(QPalette::Window));
}

TEST_F(ShellTest, LooksChangeWhatTheFrameShows) {
    // The extra pictures are taken only when KESTREL_UI_SHOTS is set; the pixel check below always
    // runs.
    if (!qEnvironmentVariableIsEmpty("KESTREL_UI_SHOTS")) {
        Start();
        for (const int id : {205, 208, 210, 215, 216, 219}) {
            Frame()->ApplyLook(id);
            Shot(Frame(), QStringLiteral("look-%1").arg(id));
        }
    }
    Start();
    Frame()->ApplyLook(216);
    // The same toolbar is grabbed under looks 216 and 217, so any difference comes from the look
    // alone.
    const QImage black = Frame()->StandardToolBar()->grab().toImage();
    Frame()->ApplyLook(217);
    const QImage silver = Frame()->StandardToolBar()->grab().toImage();
    ASSERT_EQ(black.size(), silver.size());
    // Pick a pixel of the bar's background away from the buttons.
    const QPoint probe(black.width() - 3, black.height() / 2);
    // The sampled background pixel must differ between the two looks.
    EXPECT_NE(black.pixel(probe), silver.pixel(probe));
}

TEST_F(ShellTest, SettingsAreKeptUnderTheOrganisationAndApplication) {
    Start();
    Frame()->ApplyLook(208);
    Stop();
    // The settings file sits in the config directory under the organisation folder, named after
    // the application.
    const QString path =
        ConfigDir() + QStringLiteral("/Local AppWizard-Generated Applications/Kestrel2.0.conf");
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value("ApplicationLook").toInt(), 208);
    // Geometry and dock state are saved as non-empty byte arrays when the program stops.
    EXPECT_FALSE(file.value("MainFrame/Geometry").toByteArray().isEmpty());
    EXPECT_FALSE(file.value("MainFrame/State").toByteArray().isEmpty());
    EXPECT_EQ(file.value("SupportEmail").toString(), QStringLiteral("kestrel-support@example.org"));
}

TEST_F(ShellTest, DockLayoutIsKeptAcrossStarts) {
    Start();
    QDockWidget* output = Frame()->PaneDock(CMainFrame::kDetailPane);
    // Moves the Output pane to the top, raises Properties and hides the tree, so that all three
    // kinds of layout change are saved.
    Frame()->addDockWidget(Qt::TopDockWidgetArea, output);
    Frame()->PaneDock(CMainFrame::kPropertyPane)->raise();
    Frame()->PaneDock(CMainFrame::kNodeTreePane)->hide();
    Stop();
    Start();
    EXPECT_EQ(Frame()->dockWidgetArea(Frame()->PaneDock(CMainFrame::kDetailPane)),
              Qt::TopDockWidgetArea);
    EXPECT_TRUE(Frame()->PaneDock(CMainFrame::kNodeTreePane)->isHidden());
}

TEST_F(ShellTest, DockSizesAreKeptAcrossStarts) {
    // Restored before the frame has its final size, the docks came back squeezed.
    Start();
    QDockWidget* tree = Frame()->PaneDock(CMainFrame::kNodeTreePane);
    // Widens the tree to 260 pixels; the check above 200 confirms that the resize took effect
    // before it is saved.
    Frame()->resizeDocks({tree}, {260}, Qt::Horizontal);
    QCoreApplication::processEvents();
    const int width = tree->width();
    ASSERT_GT(width, 200);
    Stop();
    // Two restarts: the second reads the layout that the first restored start saved. The width
    // must stay within 4 pixels each time.
    for (int start = 0; start < 2; ++start) {
        Start();
        QCoreApplication::processEvents();
        EXPECT_NEAR(Frame()->PaneDock(CMainFrame::kNodeTreePane)->width(), width, 4);
        Stop();
    }
}

TEST_F(ShellTest, AboutBoxShowsCaptionTextAndOk) {
    Start();
    CAboutDlg about(Frame());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kestrel 2.0"));
    auto* text = about.findChild<QLabel*>("AboutText");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Kestrel, Version 2.0"));
    auto* icon = about.findChild<QLabel*>("AboutIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    auto* ok = about.findChild<QPushButton*>("AboutOk");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    // OK is the default button; clicking it accepts the dialog and hides it.
    EXPECT_TRUE(ok->isDefault());
    about.show();
    Shot(&about, QStringLiteral("about"));
    ok->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

// A bitmap strip of n user images, 16 by 15 pixels each.
void WriteStrip(const QString& path, int count) {
    // For example, a count of 4 gives a 64 by 15 image. Each image is grey 192 with a 10 by 9
    // coloured block at x 3–12, y 3–11, whose hue steps by 40 degrees per image.
    QImage strip(16 * count, 15, QImage::Format_RGB888);
    strip.fill(QColor(192, 192, 192));
    for (int i = 0; i < count; ++i) {
        for (int y = 3; y < 12; ++y) {
            for (int x = 3; x < 13; ++x) {
                strip.setPixelColor(i * 16 + x, y, QColor::fromHsv(i * 40 % 360, 200, 200));
            }
        }
    }
    // ASSERT inside a void helper ends only this helper, not the calling test.
    ASSERT_TRUE(strip.save(path, "BMP"));
}

TEST_F(ShellTest, UserImagesComeFromTheBitmapWhenPresentAndSmallEnough) {
    const QString path = ScratchDir() + QStringLiteral("/UserImages.bmp");
    // Absent: no images and no message.
    Start();
    // With no bitmap there are no user images and no message box.
    EXPECT_TRUE(Frame()->ToolBars()->UserImages().isEmpty());
    EXPECT_TRUE(m_boxes.m_boxes.empty());
    Stop();

    WriteStrip(path, 4);
    Start();
    ASSERT_EQ(Frame()->ToolBars()->UserImages().size(), 4);
    EXPECT_EQ(Frame()->ToolBars()->UserImages().front().size(), QSize(16, 15));
    // The strip's grey is transparent.
    EXPECT_EQ(qAlpha(Frame()->ToolBars()->UserImages().front().pixel(0, 0)), 0);
    Stop();

    // Above 819,200 bytes: ignored, and nothing said.
    QFile big(path);
    ASSERT_TRUE(big.open(QIODevice::Append));
    // Appending 819,200 zero bytes pushes the file over the size limit, even though the strip
    // itself is small.
    big.write(QByteArray(819200, '\0'));
    big.close();
    Start();
    EXPECT_TRUE(Frame()->ToolBars()->UserImages().isEmpty());
    EXPECT_TRUE(m_boxes.m_boxes.empty());
}

TEST(ShellRegistrationTest, WritesMimeAndDesktopEntryOnlyWhenTheyDiffer) {
    const QString home = ScratchDir() + QStringLiteral("/xdg");
    // Cleared first, so the first registration has to write both files.
    QDir(home).removeRecursively();
    const QString exe = QStringLiteral("/opt/kestrel/bin/kestrel");
    const CShellRegistrationResult first = RegisterShellFileTypes(home, exe, false);
    EXPECT_TRUE(first.m_failed.isEmpty());
    const QString mime = home + QStringLiteral("/mime/packages/kestrel-document.xml");
    const QString desktop = home + QStringLiteral("/applications/kestrel.desktop");
    EXPECT_TRUE(first.m_written.contains(mime));
    EXPECT_TRUE(first.m_written.contains(desktop));

    QFile mimeFile(mime);
    ASSERT_TRUE(mimeFile.open(QIODevice::ReadOnly));
    const QByteArray mimeText = mimeFile.readAll();
    EXPECT_TRUE(mimeText.contains("<glob pattern=\"*.dbc\"/>"));
    EXPECT_TRUE(mimeText.contains("<comment>Kestrel.Document</comment>"));
    EXPECT_TRUE(mimeText.contains("type=\"application/x-kestrel-document\""));
    QFile desktopFile(desktop);
    ASSERT_TRUE(desktopFile.open(QIODevice::ReadOnly));
    const QByteArray desktopText = desktopFile.readAll();
    EXPECT_TRUE(desktopText.contains("Exec=\"/opt/kestrel/bin/kestrel\" %F\n"));
    EXPECT_TRUE(desktopText.contains("MimeType=application/x-kestrel-document;\n"));

    // Nothing changed: nothing written, not even the time stamps.
    const QDateTime stamp = QFileInfo(desktop).lastModified();
    const CShellRegistrationResult second = RegisterShellFileTypes(home, exe, false);
    EXPECT_TRUE(second.m_written.isEmpty());
    EXPECT_EQ(QFileInfo(desktop).lastModified(), stamp);

    // The program moved: only the .desktop entry is rewritten.
    const CShellRegistrationResult third =
        RegisterShellFileTypes(home, QStringLiteral("/usr/bin/kestrel"), false);
    // The MIME file does not hold the program's path, so only the .desktop entry changes when the
    // path changes.
    EXPECT_EQ(third.m_written, QStringList{desktop});
}

TEST(ShellRegistrationTest, ExecValueIsQuotedForTheDesktopFormat) {
    const struct {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/kestrel", R"("/usr/bin/kestrel")"},
        {"/home/a b/kestrel", R"("/home/a b/kestrel")"},
        {"/tmp/$x`y\"z/kestrel", R"("/tmp/\\$x\\`y\\"z/kestrel")"},
        {"/tmp/back\\slash", R"("/tmp/back\\\\slash")"},
        {"/tmp/100%/kestrel", R"("/tmp/100%%/kestrel")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DesktopExecValue(QString::fromUtf8(c.path)), QString::fromUtf8(c.exec)) << c.path;
    }
}

TEST_F(ShellTest, StartRegistersTheDocumentTypeUnderXdgDataHome) {
    CAppOptions options;
    options.m_strExecutable = QStringLiteral("/opt/kestrel/kestrel");
    // Starting with an executable path registers the type under the test's data directory: the
    // MIME file, the .desktop entry and a 48-pixel icon.
    Start({}, options);
    EXPECT_TRUE(
        QFileInfo::exists(DataDir() + QStringLiteral("/mime/packages/kestrel-document.xml")));
    EXPECT_TRUE(QFileInfo::exists(DataDir() + QStringLiteral("/applications/kestrel.desktop")));
    EXPECT_TRUE(
        QFileInfo::exists(DataDir() + QStringLiteral("/icons/hicolor/48x48/apps/kestrel.png")));
}

}  // namespace
}  // namespace kestrel::ui::test
