// ZandrelWindow: construction, set-up, layout and destruction.
#include "client/shell/zandrel_window.h"

#include "client/shell/client_ids.h"
#include "client/events/ev_list_box.h"
#include "client/events/ev_log.h"
#include "client/events/ev_response.h"
#include "client/link/io_debug_window.h"
#include "client/link/pipe_read_thread.h"
#include "client/shell/zandrel_frame.h"
#include "common/auto_archive_prefs.h"
#include "common/dde/dde_station_conversations.h"
#include "common/dde/dde_stations.h"
#include "common/event_prefs.h"
#include "common/ex_command.h"
#include "common/iodispatch.h"
#include "common/names.h"
#include "common/pxmanager.h"
#include "common/pxtables/badge.h"
#include "common/pxtables/daily_tables.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/pxtables.h"
#include "common/timedate.h"
#include "custlib/colored_list_box.h"
#include "custlib/list_wind_box.h"
#include "platform/autologoff/autologoff.h"
#include "platform/ini/ini.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"

#include <QItemSelectionModel>
#include <QResizeEvent>

namespace orvessa {

using namespace client;

namespace {

const char *title() { return ProgramTable[PT_TitleClient]; }

// Any of [Badge] "Enabled", "Picture Only" or "Exists" on.
bool BadgePresent() {
    const std::string badge = IniVocabulary[IV_Badge];
    return ini::profileFlag(badge, IniVocabulary[IV_Enabled]) || ini::profileFlag(badge, "Picture Only") ||
           ini::profileFlag(badge, "Exists");
}

std::int64_t nowSeconds() { return timedate().GetSeconds(); }

} // namespace

void ShowWarningString(int stringId) {
    std::string text = res::loadString(stringId);
    if (text.size() > 79)
        text.resize(79);
    if (!text.empty())
        ui::messageBox(nullptr, text, title(), ui::BoxOk | ui::BoxIconExclamation);
}

// manager_ is made before the tables and declared ahead of them, so it also outlives them.
// ReadDisplayGeometry must run before CreateControls, which sizes the list and status row from
// displayW_ and displayH_.
ZandrelWindow::ZandrelWindow() : TAccessWindow(title()) {
    manager_ = std::make_unique<pxManager>(title());
    LoadEventPrefs();
    OpenTables();
    ReadDisplayGeometry();
    CreateControls();
    debug_ = ini::profileFlag(title(), "Debug");
    sounds_.Read();
    lastKeepAlive_ = nowSeconds() - 20;
    // Counts as a message heard just now: under the 60-second rule of NoteServerAlive, a first
    // message 40 seconds after start already finds the server present.
    lastServerMessage_ = nowSeconds();
    clientName_ = ini::profileString(IniVocabulary[IV_Network], IniVocabulary[IV_ClientName], "CLIENT", 31);
    RespondToCommands();
    RespondToMessages();
}

// The stop message goes out first, while the link still stands, and the link is stopped last. The
// timer dies before the log and tables, so no tick meets them half released.
ZandrelWindow::~ZandrelWindow() {
    TellEventManager(ExClientStop);
    killTimer(TimerId);
    if (eventLog_)
        eventLog_->EndPrinting();
    eventLog_.reset();
    // The DDE application owns the conversation, so it is deleted here only while that application
    // exists; otherwise the pointer is just dropped.
    if (eventConv_ && DDEApplication::Current())
        delete eventConv_;
    eventConv_ = nullptr;
    autoLogoffHandle_ = DisableAutoLogoff(autoLogoffHandle_);
    CloseTables();
    // Set in setupWindow: a window destroyed before its set-up has no global tables to destroy.
    if (globalTables_)
        DestroyGlobalTables();
    StopEventManagerLink();
}

void ZandrelWindow::OpenTables() {
    exceptions_ = std::make_unique<pxException>();
    accessPoints_ = std::make_unique<pxAccessPoint>();
    inputPoints_ = std::make_unique<pxInputPoint>();
    outputPoints_ = std::make_unique<pxOutputPoint>();
    points_ = std::make_unique<pxPoint>();
    graphics_ = std::make_unique<pxGraphic>();
    instructions_ = std::make_unique<pxInstruction>();
    cards_ = std::make_unique<pxCard>();
    cardNumbers_ = std::make_unique<pxCardByNumber>();
    alerts_ = std::make_unique<pxEvAlert>();
    timedate day;
    const timedate::Seconds today = day.StartOfDay();
    ini::writeProfileString(title(), IniVocabulary[IV_Today], std::to_string(today));
    const timedate::Seconds days[3] = {today - timedate::kSecondsPerDay, today, today + timedate::kSecondsPerDay};
    for (std::size_t i = 0; i < history_.size(); ++i)
        history_[i] = std::make_unique<pxEvHistory>(days[i]);
    if (BadgePresent())
        badges_ = std::make_unique<pxBadge>();
}

// Tables move down a slot without being reopened: with the 9th, 10th and 11th held and newToday
// the 11th, the slots end as 10th, 11th and a new 12th. So newToday must be the day after the
// present one, and the tables must not be closed by CloseDayTables, or empty slots would move
// along.
void ZandrelWindow::ShiftDayTables(timedate::Seconds newToday) {
    history_[0] = std::move(history_[1]);
    history_[1] = std::move(history_[2]);
    history_[2] = std::make_unique<pxEvHistory>(newToday + timedate::kSecondsPerDay);
    history_[2]->Create();
    ini::writeProfileString(title(), IniVocabulary[IV_Today], std::to_string(newToday));
}

// HistoryTable answers null from here until ReopenDayTables.
void ZandrelWindow::CloseDayTables() {
    for (auto &day : history_)
        day.reset();
}

void ZandrelWindow::ReopenDayTables(timedate::Seconds today) {
    for (std::size_t i = 0; i < history_.size(); ++i) {
        // Slots 0, 1 and 2 give the day before, today and the day after. The cast keeps the
        // subtraction out of size_t, where 0 - 1 would wrap.
        history_[i] = std::make_unique<pxEvHistory>(today + (static_cast<timedate::Seconds>(i) - 1) * timedate::kSecondsPerDay);
        history_[i]->CreateWhenMissing(); // the run made them, mostly
    }
}

void ZandrelWindow::CloseTables() {
    for (auto &day : history_)
        day.reset();
    badges_.reset();
    alerts_.reset();
    cardNumbers_.reset();
    cards_.reset();
    instructions_.reset();
    graphics_.reset();
    points_.reset();
    outputPoints_.reset();
    inputPoints_.reset();
    accessPoints_.reset();
    exceptions_.reset();
}

// The default operator's stored frame is the event display's size: at least 638 wide, and a
// height of 326 or less, or of 1200 or more, counts as 326.
void ZandrelWindow::ReadDisplayGeometry() {
    int x = 0, y = 0;
    // Height comes before width here, unlike in WriteFrameGeometry. The position is read and
    // dropped.
    ReadFrameGeometry(x, y, displayH_, displayW_);
    if (displayW_ < MinDisplayWidth)
        displayW_ = MinDisplayWidth;
    if (displayH_ <= DefaultDisplayHeight || displayH_ >= TallestDisplay)
        displayH_ = DefaultDisplayHeight;
}

void ZandrelWindow::CreateControls() {
    // One object serves as both listBox_ and eventList_. At 638 by 326 the list is 150 high from y
    // 22 and ends at 172, where the status row starts (326 - 154), so the two offsets change
    // together.
    auto *events = new EvClientListBox(this, this, EventListId, 5, 22, displayW_ - 18, displayH_ - 176);
    listBox_ = events;
    SetEventList(events);
    QPalette grey = listBox_->palette();
    grey.setColor(QPalette::Base, QColor(192, 192, 192));
    listBox_->setPalette(grey);
    countStatic_ = new TSmallStatic(this, -1, "0", 600, 2, 30, 20, 10);
    countLabel_ = new TSmallStatic(this, -1, "UnAcked Events :", 500, 2, 100, 20, 20);
    const int y = displayH_ - 154;
    statusFields_[0] = new TSmallStatic(this, -1, "", 5, y, 190, 20, TSmallStatic::CaptionLength);
    statusFields_[1] = new TSmallStatic(this, -1, "", 200, y, 200, 20, TSmallStatic::CaptionLength);
    statusFields_[2] = new TSmallStatic(this, -1, "", 400, y, 200, 20, TSmallStatic::CaptionLength);
}

void ZandrelWindow::setupWindow() {
    TAccessWindow::setupWindow();
    ConstructGlobalTables();
    globalTables_ = true;
    PrepareDatabase();
    operator_ = {};
    if (DDEApplication *app = DDEApplication::Current())
        app->InitializeDDE();
    std::array<int, 6> widths{};
    const int defaults[6] = {10, 100, 100, 100, 100, 100};
    for (int i = 0; i < 6; ++i)
        widths[static_cast<std::size_t>(i)] = ini::profileInt(title(), "EvCol" + std::to_string(i + 1), defaults[i]);
    listBox_->Create();
    listBox_->SetColumnWidths(widths);
    // Qt gives a view a new selection model with each setModel, so this connection holds only for
    // the model in place now.
    connect(listBox_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateEventButtons(); });
    connect(listBox_, &QAbstractItemView::doubleClicked, this, [this] { RunDoubleClickAction(); });
    StartEventSource();
    // Zero means load on the next tick: StepAlertLoading then starts the load and sets -1, the
    // idle value.
    alertLoadCountdown_ = 0;
    setTimer(TimerId, 1000);
    // Starting from the clock's second puts the once-a-minute work near the full minute: from 42,
    // the counter wraps after 18 ticks.
    seconds_ = timedate().Second();
    StartServerProgram();
    service_ = new ZandrelService(title());
    // The lambda reads operator_ when called, so a later logon or logoff shows without the service
    // being told.
    service_->Operator()->SetOperatorSource([this] {
        return StationOperator{operator_.userId, operator_.name, operator_.privilegeMask};
    });
    dispatch_ = std::make_unique<IODispatch>();
    eventLog_ = std::make_unique<EvLog>();
    SetCurrentEvLog(eventLog_.get());
    eventLog_->BeginPrinting();
    CreateEventConversations();
    TellEventManager(ExClientStart);
    CheckDiskSpace(0);
    badgePresent_ = BadgePresent();
    SetEvBadgingAvailable(badgePresent_);
    LoadAutoArchivePrefs();
    ConnectSessionEnd();
    EnableCommands();
    // Posted, not called, so the rest of set-up, the caption included, is done before the logon
    // box opens.
    ui::postMessage(this, ui::MsgCommand, CmLogonId);
    SetCaption(std::string(title()) + " - Please Logon...");
}

void ZandrelWindow::StartEventSource() {
    StartEventManagerLink();
    CreateDebugWindows();
    StartPipeReader();
}

void ZandrelWindow::CreateEventConversations() { eventConv_ = new EvEventConv(); }

ZandrelFrame *ZandrelWindow::Frame() const { return qobject_cast<ZandrelFrame *>(window()); }

void ZandrelWindow::SetCaption(const std::string &caption) {
    if (QWidget *frame = window())
        frame->setWindowTitle(QString::fromStdString(caption));
}

void ZandrelWindow::resizeEvent(QResizeEvent *event) {
    TAccessWindow::resizeEvent(event);
    const int cx = event->size().width(), cy = event->size().height();
    // The list ends at 22 + cy - 36 = cy - 14, where the status row begins.
    listBox_->setGeometry(5, 22, cx - 8, cy - 36);
    const int x[3] = {5, 200, 400};
    for (std::size_t i = 0; i < statusFields_.size(); ++i)
        statusFields_[i]->move(x[i], cy - 14);
    displayW_ = cx;
    // Kept only while the list has rows, so folding an empty display leaves the remembered height
    // alone. A client height of 188 is kept as 326.
    if (listBox_->GetCount() > 0)
        displayH_ = cy + 138;
}

// delta is signed and the total is not clamped, so callers must balance additions and removals;
// the commands are enabled anew because unackedExist_ may have changed.
void ZandrelWindow::AdjustUnackedCount(int delta) {
    unackedCount_ += delta;
    unackedExist_ = unackedCount_ != 0;
    countStatic_->setText(QString::number(unackedCount_));
    EnableCommands();
}

// An empty event list folds the frame to 100 pixels when the preferences ask for it.
void ZandrelWindow::ShrinkIfEmpty() {
    const bool empty = !eventList_ || eventList_->Count() == 0;
    QWidget *frame = window();
    // A window that is its own top level has no frame to fold.
    if (!empty || !ClientEventPrefs().GetMinimize() || frame == this)
        return;
    QRect r = frame->geometry();
    AdjustShrunkRect(r, 1);
    frame->resize(r.size());
}

// Modes other than 1 leave the rectangle as it is. The width comes from displayW_, so folding
// changes the height and restores the remembered width.
void ZandrelWindow::AdjustShrunkRect(QRect &frame, int mode) {
    if (mode != 1)
        return;
    frame.setHeight(100);
    frame.setWidth(displayW_);
}

void ZandrelWindow::CmAbout() { TAccessWindow::CmAbout(); }

} // namespace orvessa
