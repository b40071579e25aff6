#include "shell/menu_item_style.h"

#include <QStyleOptionMenuItem>
#include <QWidget>

namespace kopa {

QSize MenuItemStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
    QSize measured = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) measured.rwidth() += ExtraWidth;
    return measured;
}

void MenuItemStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // In keyboard mode the menu bar has the focus and its current title is
    // selected; under the mouse it is selected without the focus.
    if (element == CE_MenuBarItem && item != nullptr && (item->state & State_Selected) &&
        !(item->state & State_Sunken) && widget != nullptr && widget->hasFocus()) {
        QStyleOptionMenuItem current = *item;
        current.state |= State_Sunken;
        QProxyStyle::drawControl(element, &current, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

}  // namespace kopa
