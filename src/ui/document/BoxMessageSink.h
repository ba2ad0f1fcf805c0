#pragma once
// Shows the core's messages (the reader's, the layout check's) as message boxes,
// one at a time and in order; the line of the file goes to the box's details,
// with the reason when the file is refused. The messages of one group (the
// overlap warnings of one open) share one box.

#include <QString>
#include <QStringList>

#include "core/model/MessageSink.h"

class QWidget;

namespace kestrel::ui {

class CBoxMessageSink final : public kestrel::IMessageSink {
  public:
    // The file the messages are about; named in the details beside the line.
    void SetFileName(const QString& fileName) { m_strFileName = fileName; }
    void ShowMessage(const std::string& text, long line) override;
    void ShowRefusal(const std::string& text, long line, const std::string& reason) override;
    // Warnings of a tolerant read: gathered like a group, each with its line.
    void ShowWarning(const std::string& text, long line) override;
    // While offered, a refusal's box also has "Open Anyway"; once it is
    // pressed, the further refusal boxes of that open are not shown.
    void OfferOpenAnyway(bool offer) {
        m_bOfferOpenAnyway = offer;
        m_bOpenAnywayChosen = false;
    }
    bool OpenAnywayChosen() const { return m_bOpenAnywayChosen; }
    void ShowMessageWithDetails(const std::string& text, const std::string& details) override;
    void BeginGroup() override;
    void EndGroup() override;

    // The details text for a line (empty for line 0).
    static QString LineDetails(long line, const QString& fileName);
    // "line N: REASON", as a refused file's box shows it under its text.
    static QString RefusalReason(long line, const QString& reason);
    // The details of a refusal: the line details, then "line N: REASON".
    static QString RefusalDetails(long line, const QString& fileName, const QString& reason);
    // Messages a group box lists in view; all of them are in its details.
    static constexpr int kGroupLinesInView = 10;

  private:
    QString m_strFileName;
    bool m_bGrouping = false;
    bool m_bOfferOpenAnyway = false;
    bool m_bOpenAnywayChosen = false;
    QStringList m_groupTexts;
    QStringList m_groupDetails;
};

}  // namespace kestrel::ui
