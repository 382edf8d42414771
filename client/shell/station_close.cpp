// ZandrelWindow: closing the station, and the desktop session's end.
#include "client/shell/zandrel_window.h"

#include "common/names.h"
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "custlib/list_wind_box.h"
#include "platform/autologoff/autologoff.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_messages.h"
#include "platform/ui/message_box.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace orvessa {

namespace {

const char *title() { return ProgramTable[PT_TitleClient]; }

void closeProgram(const char *windowClass) {
    if (const auto window = ipc::findWindow(windowClass, ""))
        ipc::postWindowMessage(*window, {ui::MsgClose, 0, 0});
}

} // namespace

bool ZandrelWindow::canClose() {
    if (!closeWithoutAsking_ && !AskToQuit())
        return false;
    ClosePartnerPrograms();
    autoLogoffHandle_ = DisableAutoLogoff(autoLogoffHandle_);
    manager_.reset();
    if (globalTables_)
        DestroyGlobalTables();
    globalTables_ = false;
    SaveColumnWidths();
    return true;
}

bool ZandrelWindow::AskToQuit() {
    if (!IsLoggedOn()) {
        ui::messageBox(this, "You must be logged in to quit.", title(), ui::BoxOk | ui::BoxIconExclamation);
        return false;
    }
    return ui::messageBox(this, "Are you sure you want to quit Velcor Access?", title(),
                          ui::BoxYesNo | ui::BoxIconQuestion) == ui::AnswerYes;
}

void ZandrelWindow::ClosePartnerPrograms() {
    closeProgram(ProgramTable[PT_ClassCard]);
    closeProgram(ProgramTable[PT_ClassHardware]);
    CloseServerProgram();
    client::ReportManagerLink::Close(ini::profileString("Report Manager", IniVocabulary[IV_ClassName], "", 100));
}

void ZandrelWindow::SaveColumnWidths() {
    std::array<int, 6> widths{};
    if (!listBox_->GetColumnWidths(widths))
        return;
    for (std::size_t i = 0; i < widths.size(); ++i)
        ini::writeProfileString(title(), "EvCol" + std::to_string(i + 1), std::to_string(widths[i]));
}

// A dialog open over the station (the logon box, say) would hold the close until someone
// answered it: it goes first, and the close is posted so that it runs once the dialog's own
// loop has ended.
void ZandrelWindow::CloseWithoutQuestions() {
    SetCloseWithoutAsking();
    CloseChildDialogs();
    ui::postMessage(this, ui::MsgClose);
}

bool ZandrelWindow::EvQueryEndSession() {
    ui::messageBox(this, "You must exit Access before exiting Windows.", title(), ui::BoxOk | ui::BoxIconExclamation);
    return false;
}

// The desktop asks every program before it logs the user out: the station refuses.
void ZandrelWindow::ConnectSessionEnd() {
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui)
        return;
    connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &session) {
        const bool mayAsk = session.allowsInteraction();
        if (!mayAsk || !EvQueryEndSession())
            session.cancel();
        if (mayAsk)
            session.release();
    });
}

} // namespace orvessa
