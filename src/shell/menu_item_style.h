#pragma once

#include <QProxyStyle>

namespace kopa {

// The style of the menu bar and its menus: menu items a few pixels wider (the
// default measure comes out a pixel or two short for the proportional
// Japanese Gothic, which would elide the longer item texts), and the menu
// bar's keyboard mode in sight. A lone Alt press takes the keys to the menu
// bar, as on Windows; the default style shows nothing of it until a menu
// opens, so the game's keys would seem dead. The title that has the keyboard
// is drawn highlighted, as an open one is, until Esc or a click gives the
// keys back.
class MenuItemStyle : public QProxyStyle {
    Q_OBJECT

  public:
    static constexpr int ExtraWidth = 6;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

}  // namespace kopa
