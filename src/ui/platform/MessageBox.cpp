/*
 * Shows message boxes through one path. Both Show functions build a request whose text and note
 * are shortened by BoxText after "\r\n" becomes "\n", while the details stay whole. An installed
 * handler receives that request and its answer is returned; otherwise a modal QMessageBox is shown
 * and the pressed button is mapped back to an EBoxResult. The handler lives in a function-local
 * static that SetMessageBoxHandler swaps.
 */
#include "ui/platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace kestrel::ui {

namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon ToQtIcon(EBoxIcon icon) {
    switch (icon) {
        case EBoxIcon::kNone:
            return QMessageBox::NoIcon;
        case EBoxIcon::kInformation:
            return QMessageBox::Information;
        case EBoxIcon::kWarning:
            return QMessageBox::Warning;
        case EBoxIcon::kCritical:
            return QMessageBox::Critical;
        case EBoxIcon::kQuestion:
            return QMessageBox::Question;
    }
    // Reached only for a value outside the enumerators.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQtButtons(EBoxButtons buttons) {
    switch (buttons) {
        case EBoxButtons::kOk:
        // The extra "Open Anyway" button is added separately in ShowMessageBoxWithNote, so this
        // maps only to Ok.
        case EBoxButtons::kOkOpenAnyway:
            return QMessageBox::Ok;
        case EBoxButtons::kOkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case EBoxButtons::kYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case EBoxButtons::kYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case EBoxButtons::kSaveDiscardCancel:
            return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

EBoxResult FromQtButton(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return EBoxResult::kCancel;
        case QMessageBox::Yes:
            return EBoxResult::kYes;
        case QMessageBox::No:
            return EBoxResult::kNo;
        case QMessageBox::Save:
            return EBoxResult::kSave;
        case QMessageBox::Discard:
            return EBoxResult::kDiscard;
        // Ok, and any other code such as the result of a custom button, becomes kOk; the "Open
        // Anyway" button is recognised by the caller through clickedButton instead.
        default:
            return EBoxResult::kOk;
    }
}

}  // namespace

QString BoxText(const QString& text) {
    const QChar ellipsis(0x2026);
    QString shown;
    shown.reserve(std::min<qsizetype>(text.size(), kBoxTextLimit + 1));
    qsizetype wordLength = 0;
    for (const QChar c : text) {
        // The limit is checked before each character is added, so a text of exactly kBoxTextLimit
        // characters gets no ellipsis, while a longer one stops at 1000 characters plus one
        // ellipsis, at most 1001 in all.
        if (shown.size() >= kBoxTextLimit) {
            shown += ellipsis;
            break;
        }
        // Any whitespace, including the "\n" of a line end, ends a word. A word of 100 letters
        // keeps its first 80 and gets one ellipsis, and its remaining 19 letters are dropped.
        if (c.isSpace()) {
            wordLength = 0;
        } else if (++wordLength > kBoxWordLimit) {
            // Only the first character past the word limit adds the ellipsis; later ones in the
            // same word are skipped silently.
            if (wordLength == kBoxWordLimit + 1) {
                shown += ellipsis;
            }
            continue;
        }
        shown += c;
    }
    return shown;
}

QString MessageBoxTitle() {
    const QString name = QApplication::applicationName();
    // This is the fallback caption when no application name has been set.
    return name.isEmpty() ? QStringLiteral("Kestrel2.0") : name;
}

EBoxResult ShowMessageBox(QWidget* parent, const QString& text, const QString& details,
                          EBoxIcon icon, EBoxButtons buttons) {
    return ShowMessageBoxWithNote(parent, text, {}, details, icon, buttons);
}

EBoxResult ShowMessageBoxWithNote(QWidget* parent, const QString& text, const QString& note,
                                  const QString& details, EBoxIcon icon, EBoxButtons buttons) {
    CMessageBoxRequest request;
    request.m_strTitle = MessageBoxTitle();
    // "\r\n" is turned into one "\n" before shortening, so a line end counts as one character
    // toward the limit; the replacement works on a copy because the argument is const.
    request.m_strText =
        BoxText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    request.m_strNote =
        BoxText(QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    request.m_strDetails = details;
    request.m_icon = icon;
    request.m_buttons = buttons;
    // The handler receives the already shortened text, so a test sees what a real box would show.
    if (Handler()) {
        return Handler()(request);
    }
    QPointer<QMessageBox> box = new QMessageBox(ToQtIcon(icon), request.m_strTitle,
                                                request.m_strText, ToQtButtons(buttons), parent);
    if (!request.m_strNote.isEmpty()) {
        box->setInformativeText(request.m_strNote);
    }
    if (!details.isEmpty()) {
        box->setDetailedText(details);
    }
    QAbstractButton* openAnyway = nullptr;
    if (buttons == EBoxButtons::kOkOpenAnyway) {
        openAnyway = box->addButton(QStringLiteral("Open Anyway"), QMessageBox::AcceptRole);
    }
    const int button = box->exec();
    // The box is checked before clickedButton because the QPointer reads null when the box was
    // destroyed during exec.
    const bool anyway = box && openAnyway != nullptr && box->clickedButton() == openAnyway;
    delete box;
    return anyway ? EBoxResult::kOpenAnyway : FromQtButton(button);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return std::exchange(Handler(), std::move(handler));
}

}  // namespace kestrel::ui
