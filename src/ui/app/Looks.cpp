/*
 * Turns a look's command number into a Qt style key and a palette, and installs both on the whole
 * application. SchemeFor gives ten base colours per look, MakePalette derives the remaining
 * palette roles from them, and LookFor combines the two. The last of the four _2007_ schemes
 * chosen is kept in g_nOffice2007Scheme, and any other number reuses it. While no event loop runs,
 * ApplyLookToApplication pushes the change to existing widgets itself.
 */
#include "ui/app/Looks.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QWidget>

#include "ui/platform/Commands.h"

namespace kestrel::ui {

namespace {

// SchemeFor fills these fields by position, so its brace lists must keep this order: window, base,
// alternate, text, button, highlight, highlightedText, light, mid, dark.
struct CScheme {
    QColor window;     // frames, bars, dialogs
    QColor base;       // lists, edits, documents
    QColor alternate;  // alternate rows
    QColor text;       // text on window
    QColor button;     // buttons and tabs
    QColor highlight;  // selection
    QColor highlightedText;
    QColor light;  // bevel light
    QColor mid;    // bevel middle
    QColor dark;   // bevel dark
};

QPalette MakePalette(const CScheme& s) {
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.alternate);
    // Text on base is black in every look, even where the window text is light.
    p.setColor(QPalette::Text, QColor(0, 0, 0));
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::BrightText, QColor(255, 255, 255));
    p.setColor(QPalette::Highlight, s.highlight);
    p.setColor(QPalette::HighlightedText, s.highlightedText);
    p.setColor(QPalette::Light, s.light);
    // Midlight is light darkened by a factor of 1.1, and Shadow is dark darkened by 1.5.
    p.setColor(QPalette::Midlight, s.light.darker(110));
    p.setColor(QPalette::Mid, s.mid);
    p.setColor(QPalette::Dark, s.dark);
    p.setColor(QPalette::Shadow, s.dark.darker(150));
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, QColor(0, 0, 0));
    p.setColor(QPalette::PlaceholderText, s.mid);
    p.setColor(QPalette::Link, QColor(0, 102, 204));
    // Light text is darkened by a factor of 1.7: the BLACK scheme's white text, lightness 255,
    // becomes grey 150. Darker text, such as the blue default's (21, 66, 139) with lightness 80,
    // gets grey 128 instead.
    const QColor disabled = s.text.lightness() > 128 ? s.text.darker(170) : QColor(128, 128, 128);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return p;
}

// Colour schemes of the looks, keyed by command number.
CScheme SchemeFor(int id) {
    // The default branch shares the blue scheme, so any number without a case of its own gets that
    // palette.
    switch (id) {
        case ID_VIEW_APPLOOK_WIN_2000:  // classic grey
            return {{212, 208, 200}, {255, 255, 255}, {242, 240, 236}, {0, 0, 0},
                    {212, 208, 200}, {10, 36, 106},   {255, 255, 255}, {255, 255, 255},
                    {128, 128, 128}, {64, 64, 64}};
        case ID_VIEW_APPLOOK_OFF_XP:  // light grey with a lilac selection
            return {{239, 237, 222}, {255, 255, 255}, {246, 245, 238}, {0, 0, 0},
                    {236, 233, 216}, {182, 189, 210}, {0, 0, 0},       {255, 255, 255},
                    {166, 166, 166}, {106, 106, 106}};
        case ID_VIEW_APPLOOK_WIN_XP:  // beige with the XP blue selection
            return {{236, 233, 216}, {255, 255, 255}, {245, 244, 236}, {0, 0, 0},
                    {240, 238, 226}, {49, 106, 197},  {255, 255, 255}, {255, 255, 255},
                    {172, 168, 153}, {113, 111, 100}};
        case ID_VIEW_APPLOOK_OFF_2003:  // Office 2003 blue with an orange selection
            return {{196, 218, 250}, {255, 255, 255}, {232, 241, 253}, {0, 0, 0},
                    {213, 228, 252}, {255, 192, 111}, {0, 0, 0},       {247, 250, 255},
                    {123, 164, 224}, {0, 45, 150}};
        case ID_VIEW_APPLOOK_VS_2005:  // warm grey
            return {{238, 237, 229}, {255, 255, 255}, {247, 246, 241}, {0, 0, 0},
                    {241, 240, 233}, {193, 210, 238}, {0, 0, 0},       {255, 255, 255},
                    {172, 168, 153}, {113, 111, 100}};
        case ID_VIEW_APPLOOK_VS_2008:  // cool blue-grey
            return {{233, 236, 242}, {255, 255, 255}, {244, 246, 250}, {0, 0, 0},
                    {222, 228, 238}, {51, 153, 255},  {255, 255, 255}, {255, 255, 255},
                    {160, 170, 190}, {100, 110, 130}};
        case ID_VIEW_APPLOOK_OFF_2007_BLACK:
            return {{83, 83, 83},    {250, 250, 250}, {236, 236, 236}, {255, 255, 255},
                    {104, 104, 104}, {255, 213, 77},  {0, 0, 0},       {140, 140, 140},
                    {60, 60, 60},    {30, 30, 30}};
        case ID_VIEW_APPLOOK_OFF_2007_SILVER:
            return {{208, 212, 221}, {255, 255, 255}, {238, 240, 244}, {0, 0, 0},
                    {222, 225, 232}, {255, 226, 148}, {0, 0, 0},       {250, 250, 252},
                    {160, 164, 175}, {101, 107, 120}};
        case ID_VIEW_APPLOOK_OFF_2007_AQUA:
            return {{196, 208, 222}, {255, 255, 255}, {232, 238, 245}, {0, 0, 0},
                    {210, 222, 235}, {255, 219, 117}, {0, 0, 0},       {246, 250, 253},
                    {137, 158, 184}, {72, 96, 124}};
        case ID_VIEW_APPLOOK_WINDOWS_7:  // plain light grey with a pale-blue selection
            return {{240, 240, 240}, {255, 255, 255}, {247, 247, 247}, {0, 0, 0},
                    {240, 240, 240}, {51, 153, 255},  {255, 255, 255}, {255, 255, 255},
                    {160, 160, 160}, {105, 105, 105}};
        case ID_VIEW_APPLOOK_OFF_2007_BLUE:
        default:
            return {{191, 219, 255}, {255, 255, 255}, {227, 239, 255}, {21, 66, 139},
                    {208, 227, 252}, {255, 225, 148}, {0, 0, 0},       {244, 249, 255},
                    {101, 147, 207}, {21, 66, 139}};
    }
}

// Starts at the blue scheme; only LookFor changes it.
int g_nOffice2007Scheme = ID_VIEW_APPLOOK_OFF_2007_BLUE;

}  // namespace

// m_nId is always the number asked for, while the palette may come from another look. After
// LookFor with the BLACK number, LookFor(999) gives number 999 with the black palette and the
// Fusion style. Only WIN_2000 and OFF_XP use the classic style key.
CLook LookFor(int id) {
    int scheme = id;
    switch (id) {
        case ID_VIEW_APPLOOK_WIN_2000:
        case ID_VIEW_APPLOOK_OFF_XP:
        case ID_VIEW_APPLOOK_WIN_XP:
        case ID_VIEW_APPLOOK_OFF_2003:
        case ID_VIEW_APPLOOK_VS_2005:
        case ID_VIEW_APPLOOK_VS_2008:
        case ID_VIEW_APPLOOK_WINDOWS_7:
            break;
        case ID_VIEW_APPLOOK_OFF_2007_BLUE:
        case ID_VIEW_APPLOOK_OFF_2007_BLACK:
        case ID_VIEW_APPLOOK_OFF_2007_SILVER:
        case ID_VIEW_APPLOOK_OFF_2007_AQUA:
            g_nOffice2007Scheme = id;
            break;
        default:
            scheme = g_nOffice2007Scheme;
            break;
    }
    const bool classic = id == ID_VIEW_APPLOOK_WIN_2000 || id == ID_VIEW_APPLOOK_OFF_XP;
    return {id, classic ? QStringLiteral("Windows") : QStringLiteral("Fusion"),
            MakePalette(SchemeFor(scheme))};
}

void ApplyLookToApplication(int id) {
    const CLook look = LookFor(id);
    bool styleChanged = false;
    // Style names are compared without regard to case, since QStyle::name reports the key in lower
    // case; the style is rebuilt only when it differs.
    if (QApplication::style()->name().compare(look.m_strStyle, Qt::CaseInsensitive) != 0) {
        // An unknown key gives no style; the current style then stays and only the palette
        // changes.
        if (QStyle* style = QStyleFactory::create(look.m_strStyle)) {
            QApplication::setStyle(style);
            styleChanged = true;
        }
    }
    QApplication::setPalette(look.m_palette);
    // Qt passes a new style and palette on to existing widgets only while the
    // event loop runs; before it starts (at start-up, in tests) pass them on here.
    if (QThread::currentThread()->loopLevel() == 0) {
        QEvent paletteChange(QEvent::ApplicationPaletteChange);
        QEvent styleChange(QEvent::StyleChange);
        // Covers every widget, hidden ones included. Polish and StyleChange follow only a real
        // change of style.
        for (QWidget* widget : QApplication::allWidgets()) {
            if (styleChanged) {
                QApplication::style()->unpolish(widget);
                QApplication::style()->polish(widget);
                QCoreApplication::sendEvent(widget, &styleChange);
            }
            QCoreApplication::sendEvent(widget, &paletteChange);
            widget->update();
        }
    }
}

}  // namespace kestrel::ui
