#pragma once
// Text the user is still typing (a comment box, an editor of the property
// grid) is stored by its widget when it loses the focus, and a grid value a
// moment after that. A command that acts on the whole document (save, save
// as, close, exit, print) calls StorePendingEdits first, so that what it
// writes or asks about is what the user sees.

#include <QObject>
#include <functional>
#include <vector>

namespace kestrel::ui {

// Makes the focused widget store what was typed into it (it loses the focus
// and gets it back when it is still shown), then has every widget that stores
// later do it now. Returns once every such edit has gone through the edit step
// (or was refused with its box).
void StorePendingEdits();

// Widgets that store typed values later than on losing the focus connect to
// StoreNow and store them at once.
class CPendingEdits : public QObject {
    Q_OBJECT
  public:
    static CPendingEdits& Instance();

  signals:
    void StoreNow();
};

// The edits of a widget's item editors, each run once its editor has closed
// (so that a refusal box never stands over the editor): Post keeps an edit
// until the event loop runs again, or until StoreNow asks for it, in order.
class CPendingQueue : public QObject {
    Q_OBJECT
  public:
    explicit CPendingQueue(QObject* parent);
    void Post(std::function<void()> edit);
    // Runs every edit posted so far.
    void RunAll();

  private:
    std::vector<std::function<void()>> m_edits;
};

}  // namespace kestrel::ui
