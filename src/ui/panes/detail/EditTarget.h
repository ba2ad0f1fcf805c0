#pragma once
// Where a value typed into a detail page goes. An item editor stores what was
// typed a moment after it closes (so that a refusal box never stands over
// it), and the user may have picked another element or brought another
// document to the front by then: the edit goes to the document and element
// the editor was opened for, taken when it opened.

#include <QPointer>
#include <cstdint>
#include <string>

#include "core/model/Database.h"
#include "ui/document/Kestrel2Doc.h"

class QAbstractItemView;

namespace kestrel::ui {

struct CEditTarget {
    QPointer<CKestrel2Doc> m_pDoc;
    uint32_t m_nKey = 0;               // kBusKey: the network; 0: nothing shown
    const void* m_pElement = nullptr;  // identity only, never followed
    int m_nIndex = -1;                 // a row the edit is for (a value table's index)
    std::string m_szName;              // and its name when it was opened

    // The element in its document now; null when the document is closed or
    // the element is gone (deleted, or renumbered to another one).
    kestrel::CDBCElementBase* Resolve() const;
};

// The text of the box shown when the element of a typed value is gone.
QString TargetGoneText();

// Stores what the open item editor of view holds, as leaving it does, and
// closes it: the list is about to show something else.
void CommitOpenEditor(QAbstractItemView* view);

}  // namespace kestrel::ui
