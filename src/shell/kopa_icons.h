#pragma once

#include <QIcon>
#include <QPixmap>

namespace kopa {

// The program's two pictures, built into the binary: the game piece on blue
// (the window and the About box) and the document page (the file choosers).
class KopaIcons {
  public:
    static QIcon App();
    static QIcon Document();
    // The game piece at exactly `size` pixels, from the nearest stored picture.
    static QPixmap AppPixmap(int size);
};

}  // namespace kopa
