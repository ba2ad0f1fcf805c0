#include "ui/app/CompareCommands.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>

#include "ui/app/MainFrame.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/compare/ComparePane.h"
#include "ui/platform/FileDialogs.h"

namespace kestrel::ui {

namespace {

// The compare pane of doc in frame, or null.
CComparePane* PaneOf(CMainFrame* frame, CKestrel2Doc* doc) {
    for (CComparePane* pane : frame->findChildren<CComparePane*>()) {
        if (pane->Document() == doc) return pane;
    }
    return nullptr;
}

}  // namespace

CComparePane* CompareDocument(CMainFrame* frame, CKestrel2Doc* doc, bool againstSaved,
                              const QString& path) {
    if (!frame || !doc) return nullptr;
    QString other = againstSaved ? doc->PathName() : path;
    if (other.isEmpty() && againstSaved) return nullptr;
    if (other.isEmpty()) {
        CFileDialogRequest request;
        request.m_strTitle = QStringLiteral("Compare With");
        request.m_strFilter = DocumentOpenFilters();
        if (!doc->PathName().isEmpty()) {
            request.m_strInitial = QFileInfo(doc->PathName()).absolutePath();
        }
        other = PromptFileName(frame, request);
        if (other.isEmpty()) return nullptr;
    }
    CComparePane* pane = PaneOf(frame, doc);
    QDockWidget* dock = pane ? qobject_cast<QDockWidget*>(pane->parentWidget()) : nullptr;
    const bool created = pane == nullptr;
    if (created) {
        dock = new QDockWidget(frame);
        dock->setObjectName(QStringLiteral("CompareDock"));
        dock->setAttribute(Qt::WA_DeleteOnClose);
        pane = new CComparePane(doc, dock);
        dock->setWidget(pane);
        QObject::connect(pane, &CComparePane::CaptionChanged, dock, &QWidget::setWindowTitle);
        // The pane closes with its document.
        QObject::connect(doc, &QObject::destroyed, dock, &QObject::deleteLater);
    }
    if (!pane->CompareWith(other, againstSaved)) {
        if (created) delete dock;
        return nullptr;
    }
    dock->setWindowTitle(pane->Caption());
    if (created) frame->addDockWidget(Qt::BottomDockWidgetArea, dock);
    dock->show();
    dock->raise();
    return pane;
}

void AddCompareCommands(CMainFrame* frame, QMenu* menu) {
    QAction* with = menu->addAction(QStringLiteral("Compare With..."));
    with->setObjectName(QStringLiteral("CompareWithAction"));
    with->setStatusTip(QStringLiteral("Compare the active document with a DBC file"));
    QObject::connect(with, &QAction::triggered, frame,
                     [frame] { CompareDocument(frame, frame->ActiveDocument(), false); });
    QAction* saved = menu->addAction(QStringLiteral("Compare With Saved"));
    saved->setObjectName(QStringLiteral("CompareWithSavedAction"));
    saved->setStatusTip(QStringLiteral("Show what the unsaved edits change"));
    QObject::connect(saved, &QAction::triggered, frame,
                     [frame] { CompareDocument(frame, frame->ActiveDocument(), true); });
    // Only a document read from a file has a saved state to compare with.
    QObject::connect(menu, &QMenu::aboutToShow, saved, [frame, saved] {
        CKestrel2Doc* doc = frame->ActiveDocument();
        saved->setEnabled(doc && !doc->PathName().isEmpty());
    });
}

}  // namespace kestrel::ui
