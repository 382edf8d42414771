// ZandrelWindow: logon, logoff and the automatic logout of an idle operator.
#include "client/shell/zandrel_window.h"

#include "client/shell/client_ids.h"
#include "client/shell/client_menus.h"
#include "client/shell/zandrel_frame.h"
#include "common/dde/dde_stations.h"
#include "common/ex_command.h"
#include "common/names.h"
#include "common/pxtables/global_tables.h"
#include "custlib/general_options.h"
#include "custlib/operator_accounts.h"
#include "platform/autologoff/autologoff.h"
#include "platform/ini/ini.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QDialog>
#include <pwd.h>
#include <unistd.h>

namespace orvessa {

using namespace client;

namespace {

constexpr std::size_t UserIdWidth = 15;
constexpr std::size_t AccountNameLength = 200;
constexpr int DefaultLogoffMinutes = 5;

const char *title() { return ProgramTable[PT_TitleClient]; }

// The name of the account this program runs under, from the password database: what the
// environment says ($USER) is the caller's to set and proves nothing.
std::string AccountName() {
    const passwd *entry = getpwuid(getuid());
    std::string name = entry && entry->pw_name ? entry->pw_name : "";
    if (name.size() > AccountNameLength)
        name.resize(AccountNameLength);
    return name;
}

} // namespace

void ZandrelWindow::CmLogon() {
    OperatorAccount row;
    const bool automatic = firstLogon_ && AutomaticLogon(row);
    if (!automatic) {
        WriteCurrentGeometry();
        if (!RunLogonDialog(row)) {
            if (firstLogon_) {
                closeWithoutAsking_ = true;
                ui::postMessage(this, ui::MsgClose);
            }
            return;
        }
    }
    TakeOperator(row);
    if (!NotifyReportManagerLogon()) {
        ui::messageBox(this, "Unable to notify Report Manager of operator change.  Closing Report Manager.",
                       "Velcor Access Logon", ui::BoxOk);
        ReportManagerLink::Close(ProgramTable[PT_ClassReports]);
    }
    StartAutoLogoff();
    SetOperator(PrivilegeMaskOf(operator_.privilegeMask), operator_.userId.c_str());
    if (TGeneralOptions *options = ProgramOptions())
        options->SetOperator(operator_.userId.c_str());
    RestoreOperatorGeometry();
    if (ZandrelFrame *frame = Frame())
        frame->setMenu(ZandrelMenu());
    AnnounceOperator(ExClientLogon);
    ApplyOperatorMenus();
    firstLogon_ = false;
}

// The first logon takes the operator whose user id is the account's name, when there is one.
bool ZandrelWindow::AutomaticLogon(OperatorAccount &row) {
    const std::string name = AccountName();
    if (name.empty() || name.size() > UserIdWidth || !GlobalTables.Operator)
        return false;
    OperatorTableAccounts accounts(*GlobalTables.Operator);
    return accounts.Find(name, row);
}

bool ZandrelWindow::RunLogonDialog(OperatorAccount &row) {
    if (!GlobalTables.Operator)
        return false;
    OperatorTableAccounts accounts(*GlobalTables.Operator);
    LogonDialog dialog(this, {accounts, row});
    logonDialog_ = &dialog;
    const int result = dialog.execute();
    logonDialog_ = nullptr;
    return result == ui::IdOk;
}

void ZandrelWindow::TakeOperator(const OperatorAccount &row) {
    operator_ = row;
    SetCaption(std::string(title()) + " - USER: " + operator_.userId);
    if (service_)
        service_->Operator()->OperatorChanged();
}

// [Commander Prefs] "LogoffTimeout" minutes (default 5); 0 or less: no automatic logout.
void ZandrelWindow::StartAutoLogoff() {
    ArmAutoLogoff(
        ini::profileInt(IniVocabulary[IV_CommanderPrefs], IniVocabulary[IV_LogoffTimeout], DefaultLogoffMinutes));
}

void ZandrelWindow::ArmAutoLogoff(int minutes) {
    autoLogoffHandle_ = DisableAutoLogoff(autoLogoffHandle_);
    autoLogoffHandle_ = minutes > 0 ? EnableAutoLogoff(this, minutes) : 0;
}

void ZandrelWindow::SetOperator(std::int32_t mask, const char *userId) {
    privilegeMask_ = mask;
    if (userId) {
        userId_ = userId;
        std::string caption = std::string(title()) + (CurrentStationBuild() == StationBuild::Commander ? "" : " Client");
        if (!userId_.empty())
            caption += " - USER: " + userId_;
        SetCaption(caption);
    }
    if (mask != -1)
        eventRights_ = EventRightsFor(mask);
    UpdateEventButtons();
}

void ZandrelWindow::CmLogoff() {
    AnnounceOperator(ExClientLogoff);
    operator_ = {};
    if (service_)
        service_->Operator()->OperatorChanged();
    SetCaption(std::string(title()) + " - Please Logon...");
    WriteCurrentGeometry();
    if (TGeneralOptions *options = ProgramOptions())
        options->SetOperator(nullptr);
    ReportManagerLink::Close(ProgramTable[PT_ClassReports]);
    autoLogoffHandle_ = DisableAutoLogoff(autoLogoffHandle_);
    // The rights leave with the operator: the tool bar's commands must not stay open to
    // whoever sits down next. The remembered user id stays.
    SetOperator(0, nullptr);
    if (ZandrelFrame *frame = Frame())
        frame->setMenu(StartMenu());
    ApplyOperatorMenus();
}

void ZandrelWindow::AnnounceOperator(int verb) { TellEventManager(verb); }

void ZandrelWindow::EvAutoLogout() {
    CloseChildDialogs();
    CmLogoff();
    SetCaption(std::string(title()) + " - AUTOLOGOUT");
}

// Every dialog open over the station, modal or not, is closed as by its close box.
void ZandrelWindow::CloseChildDialogs() {
    const QWidget *frame = window();
    const auto overStation = [frame](const QWidget *dialog) {
        for (const QWidget *p = dialog->parentWidget(); p; p = p->parentWidget())
            if (p == frame)
                return true;
        return false;
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (!dialog || !dialog->isVisible() || !overStation(dialog))
            continue;
        if (auto *own = qobject_cast<ui::Dialog *>(dialog))
            own->closeWindow(ui::IdCancel);
        else
            dialog->reject();
    }
}

} // namespace orvessa
