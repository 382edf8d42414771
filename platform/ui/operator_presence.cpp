/*
 * Judges whether someone can answer a box: the unattended flag overrides the rest, then a GUI
 * application on a visible platform is required.
 */
#include "platform/ui/operator_presence.h"

#include <QGuiApplication>
#include <QString>
#include <atomic>

namespace orvessa::ui {

namespace {
std::atomic<bool> unattendedFlag{false};
}

bool hasOperator() {
    if (unattendedFlag.load())
        return false;
    // No application object and a plain QCoreApplication both fail this cast.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void setUnattended(bool unattended) { unattendedFlag.store(unattended); }

} // namespace orvessa::ui
