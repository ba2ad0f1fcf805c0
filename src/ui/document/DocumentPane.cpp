#include "document/DocumentPane.h"

namespace kestrel::ui {

CPanePlaceholder::CPanePlaceholder(QWidget* parent) : QWidget(parent) {
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    setMinimumSize(40, 40);
}

}  // namespace kestrel::ui
