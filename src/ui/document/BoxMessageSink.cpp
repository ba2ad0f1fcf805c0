#include "document/BoxMessageSink.h"

#include <QApplication>
#include <QWidget>

#include "platform/MessageBox.h"
#include "text/CodePage.h"

namespace kestrel::ui {

QString ModelText(const std::string& text) {
    const std::u16string wide = kestrel::CodePageToUtf16(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

QString CBoxMessageSink::LineDetails(long line, const QString& fileName) {
    if (line <= 0) {
        return {};
    }
    return fileName.isEmpty() ? QStringLiteral("Line %1").arg(line)
                              : QStringLiteral("Line %1 of %2").arg(line).arg(fileName);
}

void CBoxMessageSink::ShowMessage(const std::string& text, long line) {
    QWidget* parent = QApplication::activeWindow();
    ShowMessageBox(parent, ModelText(text), LineDetails(line, m_strFileName), EBoxIcon::kWarning);
}

}  // namespace kestrel::ui
