#include "shell/menu_face.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>

namespace kopa {

bool MenuFace::HasFace(const char* family) {
    const QString name = QString::fromLatin1(family);
    QFont font(name);
    font.setPixelSize(16);
    const QString resolved = QFontInfo(font).family();
    if (resolved.isEmpty()) return false;  // no font at all
    if (resolved.compare(name, Qt::CaseInsensitive) == 0) return true;
    // fontconfig names a family in the user's language where the font has
    // such a name ("IPA Pゴシック" under a Japanese locale); the font file's
    // own family name tells which face Qt really took.
    const QRawFont face = QRawFont::fromFont(font);
    return face.isValid() && face.familyName().compare(name, Qt::CaseInsensitive) == 0;
}

QString MenuFace::MissingMessage() {
    if (HasFace(Family)) return {};
    return QStringLiteral(
               "kopa: Japanese font %1 not found, the menus and dialogs will show boxes "
               "(install fonts-ipafont-gothic)")
        .arg(QString::fromLatin1(Family));
}

}  // namespace kopa
