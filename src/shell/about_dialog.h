#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>

namespace kopa {

// The About box: the game's icon, name and version, a notice line, a line
// on the fonts its texts are drawn with and an OK button. Laid out in dialog
// units of its own font, 9-point proportional Japanese Gothic, as a dialog
// template is: a horizontal unit is a quarter of the font's average
// character width, a vertical one an eighth of its height.
class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    static constexpr int WidthUnits = 235;
    static constexpr int HeightUnits = 55;

    explicit AboutDialog(QWidget* parent = nullptr);

    static QFont DialogFont();
    // A rectangle in dialog units of `font`, in pixels.
    static QRect UnitsToPixels(const QFont& font, const QRect& units);
};

}  // namespace kopa
