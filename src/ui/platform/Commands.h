#pragma once
// Command numbers of the menus, the toolbar and the accelerators, and the texts
// that go with them: menu text, status-bar prompt, tooltip, shortcuts, icon.

#include <QKeySequence>
#include <QList>
#include <QString>

namespace kestrel::ui {

enum ECommand : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_CLOSE = 57602,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_MRU_FILE1 = 57616,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_WINDOW_NEW = 57648,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_VIEW_CUSTOMIZE = 126,
    ID_WINDOW_MANAGER = 131,
    ID_VIEW_APPLOOK_WIN_2000 = 205,
    ID_VIEW_APPLOOK_OFF_XP = 206,
    ID_VIEW_APPLOOK_WIN_XP = 207,
    ID_VIEW_APPLOOK_OFF_2003 = 208,
    ID_VIEW_APPLOOK_VS_2005 = 209,
    ID_VIEW_APPLOOK_VS_2008 = 210,
    ID_VIEW_APPLOOK_OFF_2007_BLUE = 215,
    ID_VIEW_APPLOOK_OFF_2007_BLACK = 216,
    ID_VIEW_APPLOOK_OFF_2007_SILVER = 217,
    ID_VIEW_APPLOOK_OFF_2007_AQUA = 218,
    ID_VIEW_APPLOOK_WINDOWS_7 = 219,
    ID_ZOOM_IN_MODE = 32782,
    ID_ZOOM_OUT_MODE = 32783,
    ID_ZOOM_FIT = 32784,
    ID_VIEW_NODE_TREE = 133,
    ID_VIEW_SEARCH = 134,
    ID_VIEW_OUTPUT = 149,
    ID_VIEW_PROPERTIES = 150,
    ID_TOOLS_USER_FIRST = 59432,  // user-defined toolbars get 59432..59441
    ID_TOOLS_USER_LAST = 59441,
};

struct CCommandInfo {
    int m_nId = 0;
    QString m_strMenuText;  // with its '&' mnemonic, without the shortcut
    QString m_strPrompt;    // shown in the status bar's message pane
    QString m_strTip;       // tooltip of a toolbar button
    QList<QKeySequence> m_shortcuts;
    QString m_strIcon;  // base name under :/icons, or empty
};

// The texts of a command, or nullptr for a number without an entry.
const CCommandInfo* FindCommand(int id);
// Every command with an entry, in table order.
const QList<CCommandInfo>& AllCommands();

// Idle text of the status bar's message pane.
QString IdleMessage();

}  // namespace kestrel::ui
