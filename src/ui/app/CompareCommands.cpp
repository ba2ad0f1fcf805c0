/*
 * Opens compare panes for documents. CompareDocument settles which file to compare with: the
 * document's own file, the given path, or one picked in a file dialog. It then reuses the
 * document's pane or builds a new one in its own dock, runs the comparison, and shows the dock. A
 * new dock is tabbed with a docked, visible compare dock, or else put at the bottom.
 * AddCompareCommands wires the two menu actions to it.
 */
#include "ui/app/CompareCommands.h"

#include <QAction>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "ui/app/ChildFrame.h"
#include "ui/app/MainFrame.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/compare/ComparePane.h"
#include "ui/platform/FileDialogs.h"

namespace kestrel::ui {

namespace {

// The compare pane of doc in frame, or null.
CComparePane* PaneOf(CMainFrame* frame, CKestrel2Doc* doc) {
    // Searches the frame's whole child tree, so the result is the first pane found for doc.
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
    // Comparing with the saved file needs a path, so a document never saved gives null without
    // asking for a file.
    if (other.isEmpty() && againstSaved) return nullptr;
    if (other.isEmpty()) {
        CFileDialogRequest request;
        request.m_strTitle = QStringLiteral("Compare With");
        request.m_strFilter = DocumentOpenFilters();
        // The dialog starts in the document's folder when it has one.
        if (!doc->PathName().isEmpty()) {
            request.m_strInitial = QFileInfo(doc->PathName()).absolutePath();
        }
        other = PromptFileName(frame, request);
        if (other.isEmpty()) return nullptr;
    }
    CComparePane* pane = PaneOf(frame, doc);
    QDockWidget* dock = pane ? qobject_cast<QDockWidget*>(pane->parentWidget()) : nullptr;
    // Only a new pane gets a dock and connections, so comparing the same document again reuses
    // them and replaces the pane's content.
    const bool created = pane == nullptr;
    if (created) {
        dock = new QDockWidget(frame);
        dock->setObjectName(QStringLiteral("CompareDock"));
        // Closing the dock deletes it and its pane, so the next compare of that document finds no
        // pane and builds a fresh one.
        dock->setAttribute(Qt::WA_DeleteOnClose);
        pane = new CComparePane(doc, dock);
        dock->setWidget(pane);
        QObject::connect(pane, &CComparePane::CaptionChanged, dock, &QWidget::setWindowTitle);
        // Before the pane selects something in a document, brings forward the first window showing
        // that document; nothing happens if it is already the active one.
        QObject::connect(pane, &CComparePane::AboutToSelect, frame, [frame](CKestrel2Doc* shown) {
            if (frame->ActiveDocument() == shown) return;
            for (QMdiSubWindow* window : frame->MdiArea()->subWindowList()) {
                auto* child = qobject_cast<CChildFrame*>(window);
                if (child && child->GetActiveDocument() == shown) {
                    frame->ActivateChildFrame(child);
                    return;
                }
            }
        });
        // The pane closes with its document.
        QObject::connect(doc, &QObject::destroyed, dock, &QObject::deleteLater);
    }
    // A failed comparison deletes only a dock made by this call; a reused pane keeps its earlier
    // content.
    if (!pane->CompareWith(other, againstSaved)) {
        if (created) delete dock;
        return nullptr;
    }
    dock->setWindowTitle(pane->Caption());
    if (created) {
        // The panes of several documents share one place, as tabs.
        QDockWidget* sibling = nullptr;
        // The last docked, visible compare dock found becomes the tab partner.
        for (QDockWidget* existing :
             frame->findChildren<QDockWidget*>(QStringLiteral("CompareDock"))) {
            if (existing != dock && !existing->isFloating() && existing->isVisible())
                sibling = existing;
        }
        if (sibling) {
            frame->tabifyDockWidget(sibling, dock);
        } else {
            frame->addDockWidget(Qt::BottomDockWidgetArea, dock);
            // Beside the output pane, with room for its three columns.
            frame->resizeDocks({dock}, {frame->width() / 2}, Qt::Horizontal);
        }
    }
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
