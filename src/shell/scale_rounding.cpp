/*
 * Makes display scale factors whole: Apply hands the screens' own ratio to Qt's rounding policy
 * and passes the user's variable through Rounded.
 */
#include "shell/scale_rounding.h"

#include <QGuiApplication>
#include <algorithm>
#include <cmath>

namespace kopa {

QByteArray ScaleRounding::Rounded(const QByteArray& factor) {
    bool ok = false;
    const double value = factor.trimmed().toDouble(&ok);
    // Written as a negation so that NaN is turned away too.
    if (!ok || !(value > 0) || value > 1000) return factor;
    return QByteArray::number(std::max(1, static_cast<int>(std::lround(value))));
}

void ScaleRounding::Apply() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Round);
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", Rounded(qgetenv("QT_SCALE_FACTOR")));
}

}  // namespace kopa
