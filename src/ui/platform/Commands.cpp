/*
 * Builds the command table once, on the first call of AllCommands, as a function-local static that
 * is never changed afterwards. FindCommand calls AllCommands first, so the table always exists
 * before the index is built. The index maps each id to the address of its entry in that table,
 * which is why the returned pointers stay valid for the rest of the program. IdleMessage is a
 * fixed text with no table entry.
 */
#include "ui/platform/Commands.h"

#include <QHash>

namespace kestrel::ui {

namespace {

// Each entry gives, in the field order of CCommandInfo, the id, menu text, status prompt, tooltip,
// shortcuts and icon name, and an empty brace leaves that field empty. The look entries carry only
// a menu text. Some ids of ECommand have no entry here, such as ID_VIEW_TOOLBAR, the
// ID_VIEW_NODE_TREE to ID_VIEW_PROPERTIES group and the user toolbar range, so FindCommand returns
// nullptr for them.
QList<CCommandInfo> BuildTable() {
    // Turns a braced list of key sequences into the QList the entry holds, so an entry with one or
    // two shortcuts can be written inline; an entry without shortcuts uses {} instead.
    auto keys = [](std::initializer_list<QKeySequence> list) { return QList<QKeySequence>(list); };
    return {
        {ID_FILE_NEW, "&New", "Create a new document", "New", keys({QKeySequence("Ctrl+N")}),
         "new"},
        {ID_FILE_OPEN, "&Open...", "Open an existing document", "Open",
         keys({QKeySequence("Ctrl+O")}), "open"},
        {ID_FILE_CLOSE, "&Close", "Close the active document", "Close", {}, {}},
        {ID_FILE_SAVE, "&Save", "Save the active document", "Save", keys({QKeySequence("Ctrl+S")}),
         "save"},
        {ID_FILE_SAVE_AS,
         "Save &As...",
         "Save the active document with a new name",
         "Save As",
         {},
         {}},
        {ID_FILE_PRINT_SETUP,
         "P&rint Setup...",
         "Change the printer and printing options",
         "Print Setup",
         {},
         {}},
        {ID_FILE_PRINT, "&Print...", "Print the active document", "Print",
         keys({QKeySequence("Ctrl+P")}), "print"},
        {ID_FILE_PRINT_PREVIEW, "Print Pre&view", "Display full pages", "Print Preview", {}, {}},
        {ID_FILE_MRU_FILE1, "Recent File", "Open this document", {}, {}, {}},
        {ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents", "Exit", {}, {}},
        {ID_EDIT_UNDO,
         "&Undo",
         "Undo the last action",
         "Undo",
         keys({QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}),
         {}},
        {ID_EDIT_REDO,
         "&Redo",
         "Redo the previously undone action",
         "Redo",
         keys({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")}),
         {}},
        {ID_EDIT_CUT, "Cu&t", "Cut the selection and put it on the Clipboard", "Cut",
         keys({QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")}), "cut"},
        {ID_EDIT_COPY, "&Copy", "Copy the selection and put it on the Clipboard", "Copy",
         keys({QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}), "copy"},
        {ID_EDIT_PASTE, "&Paste", "Insert Clipboard contents", "Paste",
         keys({QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}), "paste"},
        {ID_WINDOW_NEW,
         "&New Window",
         "Open another window for the active document",
         "New Window",
         {},
         {}},
        {ID_WINDOW_MANAGER, "&Windows...", "Manage the open windows", "Windows", {}, "windows"},
        {ID_APP_ABOUT,
         "&About Kestrel2...",
         "Display program information, version number and copyright",
         "About",
         {},
         "about"},
        {ID_NEXT_PANE,
         "Next Pane",
         "Switch to the next window pane",
         "Next Pane",
         keys({QKeySequence("F6")}),
         {}},
        {ID_PREV_PANE,
         "Previous Pane",
         "Switch back to the previous window pane",
         "Previous Pane",
         keys({QKeySequence("Shift+F6")}),
         {}},
        {ID_VIEW_STATUS_BAR,
         "&Status Bar",
         "Show or hide the status bar",
         "Toggle Status Bar",
         {},
         {}},
        {ID_VIEW_CUSTOMIZE, "Customize...", "Customize the toolbars", "Customize", {}, {}},
        {ID_VIEW_APPLOOK_WIN_2000, "Windows &2000", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_OFF_XP, "Office &XP", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_WIN_XP, "&Windows XP", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_OFF_2003, "Office 200&3", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_VS_2005, "Visual Studio 200&5", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_VS_2008, "Visual Studio 200&8", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, "&Blue Style", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_OFF_2007_BLACK, "B&lack Style", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, "&Silver Style", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_OFF_2007_AQUA, "&Aqua Style", {}, {}, {}, {}},
        {ID_VIEW_APPLOOK_WINDOWS_7, "Win&dows 7", {}, {}, {}, {}},
        {ID_ZOOM_IN_MODE,
         "Zoom &In",
         "Zoom in on a region of the diagram",
         "Zoom In",
         {},
         "zoom-in"},
        {ID_ZOOM_OUT_MODE, "Zoom &Out", "Zoom out of the diagram", "Zoom Out", {}, "zoom-out"},
        {ID_ZOOM_FIT,
         "Zoom to &Fit",
         "Fit the whole diagram into the window",
         "Zoom to Fit",
         {},
         "zoom-fit"},
    };
}

}  // namespace

const QList<CCommandInfo>& AllCommands() {
    // A function-local static is initialised once, even with concurrent first calls, and lives
    // until exit, so references and entry addresses taken from it never dangle.
    static const QList<CCommandInfo> table = BuildTable();
    return table;
}

const CCommandInfo* FindCommand(int id) {
    // Built on the first lookup only; a second entry with an id already present would replace the
    // first in the hash, and the table currently holds each id once.
    static const QHash<int, const CCommandInfo*> index = [] {
        QHash<int, const CCommandInfo*> map;
        for (const CCommandInfo& info : AllCommands()) {
            map.insert(info.m_nId, &info);
        }
        return map;
    }();
    // An id without an entry, such as ID_VIEW_TOOLBAR, yields nullptr rather than a default entry.
    return index.value(id, nullptr);
}

QString IdleMessage() {
    return QStringLiteral("Ready");
}

}  // namespace kestrel::ui
