#include "commander/commander_window.h"

#include "client/shell/client_ids.h"
#include "client/events/ev_list_box.h"
#include "commander/commander_events.h"
#include "common/dde/dde_application.h"
#include "common/dde/dde_station_conversations.h"
#include "common/names.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "custlib/program_window.h"
#include "platform/ini/ini.h"
#include "platform/ipc/window_messages.h"

#include <QKeySequence>
#include <QShortcut>

namespace orvessa::commander {

namespace {

const char *title() { return ProgramTable[PT_TitleClient]; }

} // namespace

ZandrelWindow::ZandrelWindow() {
    CreateDayTables();
    events_ = std::make_unique<CommanderEvents>(*this);
    client::SetEvEventKeeper(events_.get());
    if (client::EvClientListBox *list = EventListControl()) {
        list->SetListLimit(EventListLimit);
        list->SetDisplayFilter(false);
    }
}

// The listed events go with the list, their alert rows staying for the next start.
ZandrelWindow::~ZandrelWindow() {
    if (client::CurrentEvEventKeeper() == events_.get())
        client::SetEvEventKeeper(nullptr);
    events_.reset();
    EvEventConv::SetReceiver({}); // it held this window
    ForgetEventConversations();
    if (testEventConv_ && DDEApplication::Current())
        delete testEventConv_;
    testEventConv_ = nullptr;
}

// Yesterday's, today's and tomorrow's history and the alert table exist from the start, so
// that an event of any of those days has its table.
void ZandrelWindow::CreateDayTables() {
    for (std::size_t day = 0; day < 3; ++day)
        if (pxEvHistory *history = HistoryTable(day))
            history->Create();
    if (pxEvAlert *alerts = AlertTable())
        alerts->Create();
}

// The station keeps the database itself: missing tables are made and the built-in rows
// ("<Logon>", "<Logoff>" and the others) put in.
void ZandrelWindow::PrepareDatabase() {
    DestroyGlobalTables();
    ConstructGlobalTables();
    InitializeDatabase();
}

void ZandrelWindow::StartServerProgram() {
    StartIOServer();
    RegisterHotKeys();
}

void ZandrelWindow::StartIOServer() {
    int show = 0;
    switch (ini::profileInt(title(), NoLoadIOServerKey, StartServerNormal)) {
    case StartServerNormal: show = ShowNoActivate; break;
    case StartServerMinimized: show = ShowMinNoActive; break;
    default: return;
    }
    StartProgram(ProgramTable[PT_ClassIOServer], ProgramTable[PT_ExeIOServer], ProgramTable[PT_TitleIOServer], 0, show,
                 false, nullptr);
}

// Ctrl+Shift+A acknowledges, Ctrl+Shift+F finds the next new event, from any window of the
// station (no desktop offers keys held for one program system-wide).
void ZandrelWindow::RegisterHotKeys() {
    const std::pair<int, QKeyCombination> keys[] = {
        {client::HotKeyAcknowledge, Qt::CTRL | Qt::SHIFT | Qt::Key_A},
        {client::HotKeyFindNew, Qt::CTRL | Qt::SHIFT | Qt::Key_F},
    };
    for (const auto &[id, key] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(key), window());
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this,
                [this, id = id] { ui::postMessage(this, ui::MsgHotKey, static_cast<std::uint64_t>(id)); });
    }
}

client::EvClientListBox *ZandrelWindow::EventListControl() const {
    return dynamic_cast<client::EvClientListBox *>(EventListBox());
}

void ZandrelWindow::ReceiveEventText(const std::string &text) {
    if (client::EvClientListBox *list = EventListControl())
        list->ReceiveException(text);
}

void ZandrelWindow::OnTimer() {
    KeepLogonDialogInFront();
    const bool minute = StepSeconds();
    StepAlertLoading();
    AutoAcknowledgeDue();
    RelinkServerEvents();
    events_->FlushWaiting();
    if (minute) {
        // Edited responses take effect within a minute.
        ClearResponseCache();
        KeepSecondsInStep();
        CheckAutoArchive();
    }
    SoundAlarm();
    EnableCommands();
}

// Due even while nobody is logged on (the history then names no operator).
void ZandrelWindow::AutoAcknowledgeDue() {
    client::EvClientListBox *list = EventListControl();
    if (!list)
        return;
    const client::EvLTimer &tracker = list->AutoAckTracker();
    if (!tracker.Tracked() || tracker.DueTime() == 0 || timedate().GetSeconds() < tracker.DueTime())
        return;
    EventAcknowledged(tracker.Tracked()->Handle(), false);
}

// The next start starts the I/O server as the operator left it: minimised or not.
void ZandrelWindow::CloseServerProgram() {
    const auto server = ipc::findWindow(ProgramTable[PT_ClassIOServer], "");
    if (!server)
        return;
    const bool minimized = ipc::isWindowMinimized(*server).value_or(false);
    ini::writeProfileString(title(), NoLoadIOServerKey,
                            std::to_string(minimized ? StartServerMinimized : StartServerNormal));
    ipc::postWindowMessage(*server, {ui::MsgClose, 0, CloseServerLParam});
}

} // namespace orvessa::commander
