#pragma once
// Shows the core's messages (the reader's, the layout check's) as message boxes,
// one at a time and in order; the line of the file goes to the box's details.

#include <QString>

#include "model/MessageSink.h"

class QWidget;

namespace kestrel::ui {

class CBoxMessageSink final : public kestrel::IMessageSink {
  public:
    // The file the messages are about; named in the details beside the line.
    void SetFileName(const QString& fileName) { m_strFileName = fileName; }
    void ShowMessage(const std::string& text, long line) override;

    // The details text for a line (empty for line 0).
    static QString LineDetails(long line, const QString& fileName);

  private:
    QString m_strFileName;
};

// Model text (the file's 8-bit code page) as a QString.
QString ModelText(const std::string& text);

}  // namespace kestrel::ui
