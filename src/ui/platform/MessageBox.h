#pragma once
// Every message box of the program goes through ShowMessageBox. A test installs
// a handler that records the boxes instead of showing them, so nothing modal
// ever blocks a test.

#include <QString>
#include <functional>

class QWidget;

namespace kestrel::ui {

enum class EBoxIcon { kNone, kInformation, kWarning, kCritical, kQuestion };
// kOkOpenAnyway: OK and "Open Anyway" (a refused file's box).
enum class EBoxButtons { kOk, kOkCancel, kYesNo, kYesNoCancel, kSaveDiscardCancel, kOkOpenAnyway };
enum class EBoxResult { kOk, kCancel, kYes, kNo, kSave, kDiscard, kOpenAnyway };

struct CMessageBoxRequest {
    QString m_strTitle;
    QString m_strText;
    QString m_strNote;     // shown under the text, in view; empty for none
    QString m_strDetails;  // shown behind the box's details button; empty for none
    EBoxIcon m_icon = EBoxIcon::kWarning;
    EBoxButtons m_buttons = EBoxButtons::kOk;
};

// The caption of every box: the application's name.
QString MessageBoxTitle();

// Shows a modal box (or hands it to the installed handler) and returns the
// button pressed. Text comes as the user should read it: line ends "\r\n" are
// shown as one break. A box stays smaller than the screen: a word longer than
// kBoxWordLimit characters (a pasted value it quotes) and a text longer than
// kBoxTextLimit are cut with an ellipsis; the details are shown whole.
inline constexpr int kBoxWordLimit = 80;
inline constexpr int kBoxTextLimit = 1000;
// The text as a box shows it.
QString BoxText(const QString& text);

EBoxResult ShowMessageBox(QWidget* parent, const QString& text, const QString& details = {},
                          EBoxIcon icon = EBoxIcon::kWarning,
                          EBoxButtons buttons = EBoxButtons::kOk);

// The same with a note shown under the text (QMessageBox's informative text),
// for a reason the user should read without opening the details.
EBoxResult ShowMessageBoxWithNote(QWidget* parent, const QString& text, const QString& note,
                                  const QString& details, EBoxIcon icon, EBoxButtons buttons);

using MessageBoxHandler = std::function<EBoxResult(const CMessageBoxRequest&)>;
// Installs a handler that receives every box instead of the screen; an empty
// handler restores real boxes. Returns the handler it replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

}  // namespace kestrel::ui
