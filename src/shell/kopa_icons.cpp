#include "shell/kopa_icons.h"

#include <QString>

// The resources live in a static library: nothing else refers to them, so
// they must be registered by hand before the first use.
static void RegisterResources() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(kopa);
        return true;
    }();
    (void)registered;
}

namespace kopa {

namespace {

constexpr int Sizes[] = {16, 32, 48, 64, 128, 256};

QIcon Load(const char* name) {
    RegisterResources();
    QIcon icon;
    for (int size : Sizes)
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(name)).arg(size),
                     QSize(size, size));
    return icon;
}

}  // namespace

QIcon KopaIcons::App() {
    return Load("kopa");
}

QIcon KopaIcons::Document() {
    return Load("kopa-document");
}

QPixmap KopaIcons::AppPixmap(int size) {
    return App().pixmap(QSize(size, size));
}

}  // namespace kopa
