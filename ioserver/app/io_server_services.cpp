/*
 * Gives the panel links one place to reach the server's services, with a stand-alone default
 * behind it. ServerServices picks the installed object or the built-in one at each call, so
 * callers should not keep the reference across an installation.
 */
#include "ioserver/app/io_server_services.h"

#include "ioserver/publishing/services.h"
#include "platform/ini/ini.h"
#include "platform/ui/message_box.h"

#include <QApplication>

#include <cstdio>

namespace orvessa {

namespace {

IOServerServices *installedServices = nullptr;

} // namespace

// The time is ignored: "Shift A" is active exactly while activeSchedules contains it.
bool DefaultServerServices::IsTimeScheduleActive(const std::string &schedule, timedate::Seconds) {
    if (schedule == "<Always>")
        return true;
    if (schedule.empty() || schedule == "<Never>")
        return false;
    return activeSchedules.count(schedule) != 0;
}

void DefaultServerServices::OpenApmStateDialog(IOApm &apm) { OpenApmDialog(apm, ApmDialog::State); }

void DefaultServerServices::OpenApmDialog(IOApm &apm, ApmDialog dialog) {
    ++stateDialogs;
    if (onDialog)
        onDialog(apm, dialog);
}

void DefaultServerServices::ShowNotice(const std::string &text, const std::string &caption) {
    ui::noticeBox(nullptr, text, caption, ui::BoxOk | ui::BoxIconExclamation);
}

// The count rises even without a QApplication, where no sound can be made.
void DefaultServerServices::Beep() {
    ++beeps;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

void DefaultServerServices::DebugOutput(const std::string &text) {
    if (DebugMode())
        std::fputs(text.c_str(), stderr);
}

// A debugMode set to false still overrides the profile; only an unset one reads it.
bool DefaultServerServices::DebugMode() const { return debugMode ? *debugMode : ini::profileFlag("IOServer", "Debug"); }

void SetIOServerServices(IOServerServices *services) { installedServices = services; }

IOServerServices &ServerServices() {
    static DefaultServerServices builtIn;
    return installedServices ? *installedServices : builtIn;
}

} // namespace orvessa
