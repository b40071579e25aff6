#include "shell/menu_item_style.h"

namespace kopa {

QSize MenuItemStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                      const QSize& size, const QWidget* widget) const {
    QSize measured = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) measured.rwidth() += ExtraWidth;
    return measured;
}

}  // namespace kopa
