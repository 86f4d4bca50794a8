// The game's windows keep the style and light palette of a default desktop, whatever theme is set.
#include "support/palette.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QToolTip>

namespace {

// Fusion with the buttons of a box in the order of a default desktop (Yes before No, OK at
// the right), not in the order a platform theme gives (GTK's puts No before Yes).
class DefaultLookStyle : public QProxyStyle {
public:
    DefaultLookStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

QPalette defaultLightPalette() {
    const QColor face(239, 239, 239);
    const QColor dark = face.darker(150);
    const QColor mid = face.darker(130);
    const QColor shadow = dark.darker(135);
    QPalette pal(Qt::black, face, face.lighter(150), dark, mid, Qt::black, Qt::white);
    pal.setColor(QPalette::Midlight, mid.lighter(110));
    pal.setColor(QPalette::Button, face);
    pal.setColor(QPalette::Shadow, shadow);
    pal.setColor(QPalette::Highlight, QColor(48, 140, 198));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    QColor placeholder(Qt::black);
    placeholder.setAlpha(128);
    pal.setColor(QPalette::PlaceholderText, placeholder);
    const QColor greyed(190, 190, 190);
    pal.setColor(QPalette::Disabled, QPalette::Text, greyed);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, greyed);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, greyed);
    pal.setColor(QPalette::Disabled, QPalette::Base, face);
    pal.setColor(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    pal.setColor(QPalette::Disabled, QPalette::Shadow, shadow.lighter(150));
    pal.setColor(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // The accent (a role since Qt 6.6) is the selection's colour in each group, as in Fusion's
    // own palette; left unset, it would be black.
    for (int g = 0; g < QPalette::NColorGroups; ++g) {
        const auto group = QPalette::ColorGroup(g);
        pal.setColor(group, QPalette::Accent, pal.color(group, QPalette::Highlight));
    }
#endif
    return pal;
}

void useDefaultLook() {
    // The style too: a desktop's style may draw with colours of its own and not the palette's
    // (Adwaita-Dark draws the text of a label that sets no colour light, whatever the palette
    // says, and the spin box dark). Fusion, Qt's style where a desktop names none, draws with
    // the palette alone.
    QApplication::setStyle(new DefaultLookStyle);
    const QPalette light = defaultLightPalette();
    // Every role set: the style's and the platform theme's colours fill in none of them.
    QApplication::setPalette(light);
    // Set for the whole application, it takes the place of the palettes a platform theme gives
    // classes of its own (menus, message texts, edits...); the tooltips keep one of their own.
    QToolTip::setPalette(light);
}
