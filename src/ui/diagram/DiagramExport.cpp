/*
 * Renders a DBC file's diagram without a window into a PNG, SVG or PDF file. ExportDiagram
 * validates the output extension first, then reads the database through OpenDatabase with a sink
 * that collects error messages and prints tolerant-read warnings. It lays the diagram out and
 * paints it at scale 1 through PaintDiagram onto an image, an SVG generator or a PDF writer, each
 * sized to the layout's canvas. RunExportCommand is the command-line front: it removes --tolerant,
 * expects exactly an input and an output, prints any error and returns the result as the exit
 * code.
 */
#include "ui/diagram/DiagramExport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cstdio>
#include <string>
#include <vector>

#include "core/document/DocumentCore.h"
#include "core/layout/Diagram.h"
#include "ui/diagram/DiagramPainter.h"
#include "ui/platform/CoreText.h"

namespace kestrel::ui {

namespace {

// The reader's messages, kept for the error text.
class CCollectingSink final : public kestrel::IMessageSink {
  public:
    void ShowMessage(const std::string& text, long line) override {
        m_texts.push_back(line > 0 ? std::to_string(line) + ": " + text : text);
    }
    // A tolerant read's warnings go to standard error as FILE:LINE: warning: TEXT.
    void ShowWarning(const std::string& text, long line) override {
        // m_strFile is set by ExportDiagram before the read, so each warning names the input file.
        std::fprintf(stderr, "%s:%ld: warning: %s\n", qPrintable(m_strFile), line,
                     qPrintable(FromCore(text)));
    }
    QString m_strFile;
    std::vector<std::string> m_texts;
};

// Largest picture written as PNG, in bytes of its pixels.
constexpr qint64 kMaxImageBytes = qint64{1} << 30;

// Paints at scale 1 over the whole canvas from the origin, so every export shows the complete
// diagram.
void Paint(QPainter& painter, const kestrel::CDBCFileOperate& db,
           const kestrel::CDiagramLayout& layout, const QSize& canvas) {
    CDiagramPaintOptions options;
    options.m_fScale = 1.0;
    PaintDiagram(painter, db, layout, QRect(QPoint(0, 0), canvas), options);
}

}  // namespace

EExportResult ExportDiagram(const QString& input, const QString& output, QString* error,
                            bool tolerant) {
    // Writes the text only when the caller passed an error string, then hands back the given code.
    auto fail = [error](EExportResult result, const QString& text) {
        if (error != nullptr) *error = text;
        return result;
    };
    // The suffix is lowercased, so "OUT.PNG" is accepted, and it is checked before reading so a
    // bad output name costs no parse.
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg") &&
        suffix != QLatin1String("pdf")) {
        return fail(kExportUsage,
                    QStringLiteral("%1: unknown picture format; name a .png, .svg or .pdf file")
                        .arg(output));
    }

    kestrel::CDBCFileOperate db;
    CCollectingSink sink;
    sink.m_strFile = input;
    std::string ioError;
    kestrel::CReadOptions options;
    options.m_bTolerant = tolerant;
    const kestrel::EOpenResult opened =
        kestrel::OpenDatabase(QFile::encodeName(input).toStdString(), db, sink, &ioError, options);
    // An input that cannot be opened is a usage error (code 2), reported with OpenDatabase's own
    // text.
    if (opened == kestrel::EOpenResult::kIoError) {
        return fail(kExportUsage, QString::fromLocal8Bit(ioError.c_str()));
    }
    // A refused read is code 1, with each collected reader message on its own indented line.
    if (opened == kestrel::EOpenResult::kRefused) {
        QString text = QStringLiteral("%1: the file cannot be read").arg(input);
        for (const std::string& message : sink.m_texts) {
            text += QStringLiteral("\n  ") + FromCore(message);
        }
        return fail(kExportFailed, text);
    }

    kestrel::CDiagramLayout layout;
    // A nonzero flag gets a full layout pass; otherwise only the bus is placed, in an 800 by 600
    // client area.
    if (db.m_bHasNodes != 0) {
        layout.RunLayoutPass(db);
    } else {
        layout.PlaceBusInClient(800, 600);  // only the bus
    }
    const QSize canvas(layout.m_metrics.m_nCanvasWidth, layout.m_metrics.m_nCanvasHeight);

    if (suffix == QLatin1String("png")) {
        // Four bytes per pixel for RGB32, computed in 64 bits to avoid int overflow; e.g. 20000 x
        // 15000 needs 1.2e9 bytes, above the 1 GiB limit, so it is refused, while 16384 x 16384
        // lands exactly on the limit and passes.
        if (qint64{canvas.width()} * canvas.height() * 4 > kMaxImageBytes) {
            return fail(kExportFailed,
                        QStringLiteral("%1: the diagram (%2 x %3) is too large for a PNG picture; "
                                       "export it as .svg or .pdf")
                            .arg(output)
                            .arg(canvas.width())
                            .arg(canvas.height()));
        }
        QImage image(canvas, QImage::Format_RGB32);
        // A null image means the pixel buffer could not be allocated.
        if (image.isNull()) {
            return fail(kExportFailed,
                        QStringLiteral("%1: not enough memory for the picture").arg(output));
        }
        {
            // The inner scope ends the painter before the writer reads the image, so all drawing
            // is finished.
            QPainter painter(&image);
            Paint(painter, db, layout, canvas);
        }
        QImageWriter writer(output, "png");
        if (!writer.write(image)) {
            return fail(kExportFailed, QStringLiteral("%1: %2").arg(output, writer.errorString()));
        }
        return kExportDone;
    }

    // SVG and PDF: one logical unit is one point.
    QFile probe(output);
    // Opening the file for writing first (which creates or truncates it) yields the system's
    // reason on failure, which the SVG and PDF paint devices would report only as "cannot write
    // the picture".
    if (!probe.open(QIODevice::WriteOnly)) {
        return fail(kExportFailed, QStringLiteral("%1: %2").arg(output, probe.errorString()));
    }
    probe.close();
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(output);
        // Size and view box both equal the canvas, and 72 dpi makes one logical unit one point.
        svg.setSize(canvas);
        svg.setViewBox(QRect(QPoint(0, 0), canvas));
        svg.setResolution(72);
        svg.setTitle(QFileInfo(input).fileName());
        QPainter painter;
        if (!painter.begin(&svg)) {
            return fail(kExportFailed, QStringLiteral("%1: cannot write the picture").arg(output));
        }
        Paint(painter, db, layout, canvas);
        painter.end();
    } else {
        QPdfWriter pdf(output);
        pdf.setResolution(72);
        // ExactMatch keeps the page exactly the canvas size in points instead of snapping to a
        // standard paper size; zero margins put the drawing origin at the page's top-left.
        pdf.setPageSize(
            QPageSize(QSizeF(canvas), QPageSize::Point, QString(), QPageSize::ExactMatch));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setTitle(QFileInfo(input).fileName());
        QPainter painter;
        if (!painter.begin(&pdf)) {
            return fail(kExportFailed, QStringLiteral("%1: cannot write the picture").arg(output));
        }
        Paint(painter, db, layout, canvas);
        painter.end();
    }
    // An empty or missing file after painting catches devices that failed without reporting it.
    if (QFileInfo(output).size() <= 0) {
        return fail(kExportFailed, QStringLiteral("%1: nothing was written").arg(output));
    }
    return kExportDone;
}

int RunExportCommand(const QStringList& given) {
    QStringList arguments = given;
    // Every "--tolerant", wherever it appears, is removed; the remaining arguments must be exactly
    // input and output.
    const bool tolerant = arguments.removeAll(QStringLiteral("--tolerant")) > 0;
    if (arguments.size() != 2) {
        std::fprintf(stderr,
                     "usage: kestrel --export-diagram [--tolerant] IN.dbc "
                     "OUT.png|OUT.svg|OUT.pdf\n");
        return kExportUsage;
    }
    QString error;
    const EExportResult result = ExportDiagram(arguments.at(0), arguments.at(1), &error, tolerant);
    if (result != kExportDone) {
        std::fprintf(stderr, "kestrel: %s\n", qPrintable(error));
    }
    // The enum's values are the exit codes: 0 done, 1 failed, 2 usage.
    return result;
}

}  // namespace kestrel::ui
