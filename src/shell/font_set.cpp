#include "shell/font_set.h"

#include <QFontInfo>
#include <QRawFont>
#include <QStringList>

namespace kopa {

FontSet::FontSet()
    : user(MakeFont(DefaultFamily, DefaultPixelSize)),
      title(MakeFont(TitleFamily, TitlePixelSize)),
      userMetrics(user),
      titleMetrics(title) {}

QFont FontSet::MakeFont(const char* family, int pixelSize) {
    QFont font{QString::fromLatin1(family)};
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

bool FontSet::HasFace(const char* family) {
    const QString name = QString::fromLatin1(family);
    const QFont font = MakeFont(family, DefaultPixelSize);
    const QString resolved = QFontInfo(font).family();
    if (resolved.isEmpty()) return false;  // no font at all
    if (resolved.compare(name, Qt::CaseInsensitive) == 0) return true;
    // fontconfig names a family in the user's language where the font has
    // such a name ("IPA Pゴシック" under a Japanese locale); the font file's
    // own family name tells which face Qt really took.
    const QRawFont face = QRawFont::fromFont(font);
    return face.isValid() && face.familyName().compare(name, Qt::CaseInsensitive) == 0;
}

QString FontSet::MissingFacesMessage() {
    QStringList missing;
    for (const char* family : {DefaultFamily, TitleFamily})
        if (!HasFace(family)) missing << QString::fromLatin1(family);
    if (missing.isEmpty()) return {};
    return QStringLiteral(
               "kopa: Japanese font %1 not found, texts will show as boxes "
               "(install fonts-ipafont-gothic and fonts-ipafont-mincho)")
        .arg(missing.join(QStringLiteral(" and ")));
}

}  // namespace kopa
