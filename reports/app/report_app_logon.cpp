// CReportApp: the operator's logon, at start-up and when a station tells of a new operator.
#include "common/names.h"
#include "common/pxtables/operator_password.h"
#include "platform/ipc/shared_mapping.h"
#include "platform/paths/paths.h"
#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_app.h"
#include "reports/app/report_dialogs.h"
#include "reports/app/report_ids.h"
#include "reports/app/station_vouch.h"

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orvessa::reports {

namespace {

constexpr std::size_t kUserIdWidth = 15;
constexpr std::size_t kMessageBuffer = 79;
constexpr const char *kCaption = "Report Manager";

// Set while a logon runs: it may wait for the stations' answers, and what arrives meanwhile
// must not start another one.
class Running {
public:
    explicit Running(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Running() { flag_ = was_; }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    bool &flag_;
    bool was_;
};

} // namespace

bool CReportApp::OperatorTableExists(const pxOperator &table) const {
    if (table.UsesSql())
        return true;
    std::error_code ec;
    return std::filesystem::exists(paths::hostPath(table.FullPath()), ec);
}

bool CReportApp::Logon(const std::string &userId, const char *password) {
    Running running(m_bLogonRunning);
    m_nLogonError = 0;
    m_bUnvouched = false;
    if (!password && !StationVouchesFor(userId)) {
        m_bUnvouched = true;
        return false;
    }
    auto fail = [this](int reason) {
        m_nLogonError = static_cast<std::uint16_t>(reason);
        return false;
    };
    // The live operator table decides, also while the reports read an archive: an archive's
    // rights may be ones the operator no longer has.
    const std::string &folder = m_settings.dataBaseDir;
    pxOperator table(folder.empty() ? nullptr : folder.c_str());
    if (!OperatorTableExists(table))
        return fail(IDS_NO_OPERATOR_TABLE);
    if (table.RecordCount() <= 0)
        return fail(IDS_NO_OPERATORS);
    if (userId.empty() || userId.size() > kUserIdWidth)
        return fail(IDS_BAD_ACCOUNT);
    pxOperatorRecord row;
    row.SetText("UserId", userId);
    if (!table.Find(row) || userId != row.Text("UserId"))
        return fail(IDS_BAD_ACCOUNT);
    if (password &&
        (std::strlen(password) > OperatorPasswordMaxLength || !pxOperatorPasswordMatches(row, password)))
        return fail(IDS_BAD_ACCOUNT);
    const long mask = MaskOf(row.Number("Privilege Mask"));
    if ((mask & kPrivilegeViewReports) == 0)
        return fail(IDS_NO_VIEW_RIGHT);
    m_pOperator = row;
    m_nPrivilegeMask = mask;
    m_bLoggedOn = true;
    SetMainTitle();
    std::fprintf(stderr, "kindrel: %s logged on\n", userId.c_str());
    return true;
}

void CReportApp::SetMainTitle() {
    if (CMainFrame *frame = MainFrame())
        frame->setWindowTitle(QString::fromStdString(m_strTitleText + m_pOperator.Text("UserId")));
}

void CReportApp::ShowErrorMessage(int stringId) {
    if (stringId == 0 || !res::hasString(stringId))
        return;
    std::string text = res::loadString(stringId);
    if (text.size() > kMessageBuffer)
        text.resize(kMessageBuffer);
    std::fprintf(stderr, "kindrel: %s\n", text.c_str());
    QPointer<QWidget> focus = QApplication::focusWidget();
    ui::messageBox(QApplication::activeWindow(), text, kCaption, ui::BoxOk | ui::BoxIconExclamation);
    if (focus)
        focus->setFocus();
}

// An empty command line asks in the Logon dialog; a user id on it is taken when a station
// vouches for it, else the dialog asks for its password. Cancel ends the program.
bool CReportApp::LogonAtStart() {
    bool loggedOn = false;
    if (m_strCmdLine.empty()) {
        loggedOn = RunLogonDialog("");
    } else {
        if (m_strCmdLine.size() >= 3) {
            const std::string userId = m_strCmdLine.substr(2);
            loggedOn = Logon(userId, nullptr) || (m_bUnvouched && RunLogonDialog(userId));
        } else {
            loggedOn = RunLogonDialog("");
        }
        if (!loggedOn)
            ShowErrorMessage(m_nLogonError);
    }
    if (!loggedOn)
        std::fprintf(stderr, "kindrel: no operator logged on; ending\n");
    return loggedOn;
}

bool CReportApp::RunLogonDialog(const std::string &userId) {
    Running running(m_bLogonRunning);
    CLogonDlg dialog(MainFrame(), *this);
    dialog.SetUserId(userId);
    return dialog.execute() == ui::IdOk;
}

// The new user id is the text at the start of the mapping "wm_kindrel"; a mapping that cannot
// be opened counts as an empty id.
std::string CReportApp::ReadOperatorMapping() const {
    ipc::SharedMapping mapping;
    if (!mapping.open(IniVocabulary[IV_FileMappingReports]))
        return {};
    return std::string(mapping.data(), strnlen(mapping.data(), mapping.size()));
}

// A new operator at the station: logged on in place, or the program ends.
std::int64_t CReportApp::OnOperatorChange() {
    const std::string userId = ReadOperatorMapping();
    if (Logon(userId, nullptr)) {
        ApplyOperatorRights();
    } else {
        std::fprintf(stderr, "kindrel: the new operator \"%s\" cannot log on; closing\n", userId.c_str());
        if (CMainFrame *frame = MainFrame())
            ui::postMessage(frame, ui::MsgClose);
    }
    return 0;
}

} // namespace orvessa::reports
