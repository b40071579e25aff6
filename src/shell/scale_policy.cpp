/*
 * Apply reads the environment once into a flag that UserAsked hands back, false until Apply has
 * run.
 */
#include "shell/scale_policy.h"

#include <QGuiApplication>

namespace kopa {

namespace {

bool userAsked = false;

}  // namespace

void ScalePolicy::Apply() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // A variable that is set but empty counts as not asked.
    userAsked = !qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") ||
                !qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS");
}

bool ScalePolicy::UserAsked() {
    return userAsked;
}

}  // namespace kopa
