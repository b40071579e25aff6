/*
 * Builds a fixed-size modal dialog from rectangles given in dialog units. One font is both set on
 * the dialog and measured for the conversion, so text and geometry scale together. The child
 * widgets are parented to the dialog, which deletes them, and OK ends it through QDialog::accept.
 */
#include "shell/about_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "shell/kopa_icons.h"

namespace kopa {

namespace {

// a * b / c rounded to the nearest integer, for non-negative values.
int MulDiv(int a, int b, int c) {
    // Half the divisor goes in before the truncating division: 235 * 6 / 4 is 352.5, and (1410 +
    // 2) / 4 gives 353.
    return (a * b + c / 2) / c;
}

}  // namespace

QFont AboutDialog::DialogFont() {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(9);
    return font;
}

QRect AboutDialog::UnitsToPixels(const QFont& font, const QRect& units) {
    const QFontMetrics metrics(font);
    const int alphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so dividing by 26 gives twice the average width; adding 1 and
    // halving rounds it. 338 pixels give 13, then 14 / 2 = 7, for an average of 6.5.
    const int baseX = (alphabet / 26 + 1) / 2;
    const int baseY = metrics.height();
    return QRect(MulDiv(units.x(), baseX, 4), MulDiv(units.y(), baseY, 8),
                 MulDiv(units.width(), baseX, 4), MulDiv(units.height(), baseY, 8));
}

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    const QFont font = DialogFont();
    setFont(font);
    setWindowTitle(QStringLiteral("Kopaのﾊﾞｰｼﾞｮﾝ情報"));
    setModal(true);
    // The children are placed in pixels once, with no layout to move them, so the size must not
    // change afterwards.
    setFixedSize(UnitsToPixels(font, QRect(0, 0, WidthUnits, HeightUnits)).size());

    // An icon keeps its own size, whatever room the layout gives it.
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(KopaIcons::AppPixmap(32));
    icon->setGeometry(QRect(UnitsToPixels(font, QRect(11, 17, 20, 20)).topLeft(), QSize(32, 32)));

    auto* version = new QLabel(QStringLiteral("Rurupo Version 1.00"), this);
    version->setObjectName(QStringLiteral("version"));
    // Keeps QLabel from guessing whether the text is rich text.
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(UnitsToPixels(font, QRect(40, 10, 119, 8)));

    auto* notice = new QLabel(QStringLiteral("© 2026 The Kopa developers"), this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setGeometry(UnitsToPixels(font, QRect(40, 25, 119, 8)));

    // The game's texts are drawn with glyphs made from the IPA fonts, whose
    // licence goes wherever they do.
    auto* fonts =
        new QLabel(QStringLiteral("文字: IPAフォント (IPA Font License Agreement v1.0)"), this);
    fonts->setObjectName(QStringLiteral("fonts"));
    fonts->setTextFormat(Qt::PlainText);
    fonts->setGeometry(UnitsToPixels(font, QRect(40, 38, 188, 8)));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    // As the default button, OK also answers Enter.
    ok->setDefault(true);
    ok->setGeometry(UnitsToPixels(font, QRect(178, 7, 50, 14)));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

}  // namespace kopa
