#include "shell/font_set.h"

#include <QFontInfo>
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

QString FontSet::MissingFacesMessage() {
    QStringList missing;
    for (const char* family : {DefaultFamily, TitleFamily}) {
        const QFontInfo info(MakeFont(family, DefaultPixelSize));
        if (info.family().compare(QString::fromLatin1(family), Qt::CaseInsensitive) != 0)
            missing << QString::fromLatin1(family);
    }
    if (missing.isEmpty()) return {};
    return QStringLiteral(
               "kopa: Japanese font %1 not found, texts will show as boxes "
               "(install fonts-ipafont-gothic and fonts-ipafont-mincho)")
        .arg(missing.join(QStringLiteral(" and ")));
}

}  // namespace kopa
