#pragma once
// Cut, Copy and Paste of nodes, messages and signals, and their drag in the
// node tree. The clipboard holds an element as DBC text (text/plain, readable
// in any editor) beside a private format that also says what was copied;
// DBC statements copied from anywhere else paste too. Each paste, cut or move
// is one step of the document's undo stack.

#include <QString>
#include <cstdint>

class QMimeData;
class QWidget;

namespace kestrel {
class CDBCElementBase;
struct CClipRoot;
}  // namespace kestrel

namespace kestrel::ui {

class CKestrel2Doc;
class CNodeListView;

// The private format: the copied element's root and its DBC text (8-bit).
inline constexpr char kElementMimeType[] = "application/x-kestrel-element";

// Whether Cut, Copy or Paste (ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE) acts
// on an element of kind: Cut and Copy on a node, message or signal, Paste on
// the bus too (what goes where the paste decides).
bool ClipboardCommandApplies(int id, int kind);

// The clipboard's contents of an element of doc, or null when key names no
// node, message or signal. The caller owns the result.
QMimeData* ElementMimeData(CKestrel2Doc* doc, uint32_t key);

// Puts the element of key on the clipboard. False when nothing was copied.
bool CopyToClipboard(CKestrel2Doc* doc, uint32_t key);
// Copies, then deletes the element in one step ("Cut Signal"); the
// pseudo-node is never cut.
bool CutToClipboard(CKestrel2Doc* doc, uint32_t key);
// Pastes the clipboard at the element of atKey (0: the bus). Boxes over parent.
bool PasteFromClipboard(CKestrel2Doc* doc, QWidget* parent, uint32_t atKey);
// Pastes what data holds (the private format, else its text).
bool PasteMimeData(CKestrel2Doc* doc, QWidget* parent, uint32_t atKey, const QMimeData* data);
// Pastes DBC statements (a clip's text, or "BO_" and "SG_" lines from anywhere).
bool PasteText(CKestrel2Doc* doc, QWidget* parent, uint32_t atKey, const QString& text);
// True when the clipboard holds something Paste may try.
bool ClipboardHasContent();

// A dragged signal dropped on a message (or one of its signals), or a
// message on a node (or one of its messages): moved there, or copied with
// copy. What cannot go there is refused with a box; dropping an element on
// its own parent changes nothing. True when the database changed.
bool DropElement(CKestrel2Doc* doc, QWidget* parent, uint32_t key, uint32_t atKey, bool copy);
// What a drag of the element of key from the tree carries: its clipboard
// contents and which element of which document it is. The caller owns it.
QMimeData* DragMimeData(CKestrel2Doc* doc, uint32_t key);
// Whether an element of key may be dropped on the element of atKey.
bool DropApplies(CKestrel2Doc* doc, uint32_t key, uint32_t atKey);

// Runs Cut, Copy or Paste on the element of key (the diagram's and the
// tree's menus).
bool RunClipboardCommand(CKestrel2Doc* doc, QWidget* parent, uint32_t key, int id);

// Connects the tree menu's Cut, Copy and Paste, and lets items be dragged.
void ConnectClipboardCommands(CNodeListView* view);

}  // namespace kestrel::ui
