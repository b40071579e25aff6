#pragma once

#include <QProxyStyle>

namespace kopa {

// The application's style with menu items a few pixels wider: the default
// measure comes out a pixel or two short for the proportional Japanese
// Gothic, which would elide the longer item texts.
class MenuItemStyle : public QProxyStyle {
    Q_OBJECT

  public:
    static constexpr int ExtraWidth = 6;

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

}  // namespace kopa
