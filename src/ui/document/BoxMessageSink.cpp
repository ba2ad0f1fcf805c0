/*
 * Shows the core's messages, warnings and refusals to the user in warning boxes and adds the line
 * and file when there is one. Between BeginGroup and EndGroup, messages and warnings are only
 * collected into two lists that stay in step. EndGroup then shows them all in one box, with the
 * first ones in view and every one in the details. Refusals are never grouped. A refusal box can
 * offer "open anyway", and once that is chosen any later refusals are dropped.
 */
#include "ui/document/BoxMessageSink.h"

#include <QApplication>
#include <QWidget>
#include <utility>

#include "core/text/CodePage.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"

namespace kestrel::ui {

QString CBoxMessageSink::LineDetails(long line, const QString& fileName) {
    if (line <= 0) {
        return {};
    }
    return fileName.isEmpty() ? QStringLiteral("Line %1").arg(line)
                              : QStringLiteral("Line %1 of %2").arg(line).arg(fileName);
}

QString CBoxMessageSink::RefusalReason(long line, const QString& reason) {
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(reason) : reason;
}

QString CBoxMessageSink::RefusalDetails(long line, const QString& fileName, const QString& reason) {
    const QString where = LineDetails(line, fileName);
    const QString why = RefusalReason(line, reason);
    return where.isEmpty() ? why : where + QLatin1Char('\n') + why;
}

void CBoxMessageSink::ShowMessage(const std::string& text, long line) {
    // The text and its details are appended together, so index i of both lists always describes
    // the same message.
    if (m_bGrouping) {
        m_groupTexts.append(FromCore(text));
        m_groupDetails.append(LineDetails(line, m_strFileName));
        return;
    }
    QWidget* parent = QApplication::activeWindow();
    ShowMessageBox(parent, FromCore(text), LineDetails(line, m_strFileName), EBoxIcon::kWarning);
}

void CBoxMessageSink::ShowMessageWithDetails(const std::string& text, const std::string& details) {
    if (m_bGrouping) {
        m_groupTexts.append(FromCore(text));
        m_groupDetails.append(FromCore(details));
        return;
    }
    ShowMessageBox(QApplication::activeWindow(), FromCore(text), FromCore(details),
                   EBoxIcon::kWarning);
}

void CBoxMessageSink::ShowRefusal(const std::string& text, long line, const std::string& reason) {
    // Once the user has chosen to open anyway, every later refusal in this sink is skipped without
    // showing a box.
    if (m_bOpenAnywayChosen) {
        return;
    }
    QWidget* parent = QApplication::activeWindow();
    // The reason under the text, in view; the details say it with the file.
    const EBoxResult pressed = ShowMessageBoxWithNote(
        parent, FromCore(text), RefusalReason(line, FromCore(reason)),
        RefusalDetails(line, m_strFileName, FromCore(reason)), EBoxIcon::kWarning,
        m_bOfferOpenAnyway ? EBoxButtons::kOkOpenAnyway : EBoxButtons::kOk);
    // Any other button leaves the flag false, so the next refusal is shown again.
    m_bOpenAnywayChosen = pressed == EBoxResult::kOpenAnyway;
}

void CBoxMessageSink::ShowWarning(const std::string& text, long line) {
    // Unlike RefusalReason, this prefix is always added, even when line is 0.
    const QString shown = QStringLiteral("line %1: %2").arg(line).arg(FromCore(text));
    if (m_bGrouping) {
        m_groupTexts.append(shown);
        m_groupDetails.append(LineDetails(line, m_strFileName));
        return;
    }
    ShowMessageBox(QApplication::activeWindow(), shown, LineDetails(line, m_strFileName),
                   EBoxIcon::kWarning);
}

void CBoxMessageSink::BeginGroup() {
    m_bGrouping = true;
    m_groupTexts.clear();
    m_groupDetails.clear();
}

void CBoxMessageSink::EndGroup() {
    m_bGrouping = false;
    // The lists are emptied before any box is shown, so a message that arrives while the box is
    // open starts afresh.
    const QStringList texts = std::exchange(m_groupTexts, {});
    const QStringList details = std::exchange(m_groupDetails, {});
    if (texts.isEmpty()) {
        return;
    }
    QWidget* parent = QApplication::activeWindow();
    // A single collected message is shown with exactly the text and details it would have had
    // outside a group.
    if (texts.size() == 1) {
        // One message: the box it always had.
        ShowMessageBox(parent, texts.front(), details.front(), EBoxIcon::kWarning);
        return;
    }
    // The first ones in view, every one in the (scrollable) details.
    QStringList inView = texts.mid(0, kGroupLinesInView);
    // For example, with 25 messages the box lists the first kGroupLinesInView of them, followed by
    // "... and N more (all 25> in the details)", where N is 25 minus kGroupLinesInView.
    if (texts.size() > kGroupLinesInView) {
        inView.append(QStringLiteral("... and %1 more (all %2 in the details)")
                          .arg(texts.size() - kGroupLinesInView)
                          .arg(texts.size()));
    }
    // Each message in the details with its own details under it.
    QStringList all;
    // details has as many entries as texts because both are only ever appended together.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        all.append(details.at(i).isEmpty() ? texts.at(i)
                                           : texts.at(i) + QLatin1Char('\n') + details.at(i));
    }
    ShowMessageBox(parent, inView.join(QLatin1Char('\n')), all.join(QLatin1Char('\n')),
                   EBoxIcon::kWarning);
}

}  // namespace kestrel::ui
