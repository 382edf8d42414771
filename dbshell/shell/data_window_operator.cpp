// DataWindow: who the operator is. The commander station's "Operator" topic tells (asked at
// set-up, then followed through a hot link on "UserId"); without a station, or with a
// networked station that has nobody logged on, the program's own logon box asks. The frame's
// geometry is kept per operator.
#include "dbshell/shell/data_window.h"

#include "common/dde/dde_conversation.h"
#include "common/names.h"
#include "common/pxtables/pxtables.h"
#include "custlib/general_options.h"
#include "custlib/logon_dialog.h"
#include "custlib/operator_accounts.h"
#include "dbshell/shell/data_frame.h"
#include "dbshell/dialogs/dialog_work.h"
#include "dbshell/shell/shell_program.h"

#include <QApplication>
#include <QDialog>
#include <cmath>
#include <cstdio>
#include <limits>

namespace orvessa {

namespace {

constexpr const char *OperatorTopicName = "Operator";
constexpr const char *UserIdItem = "UserId";

// Whether the dialog is one of this window's frame (its owner chain reaches it).
bool isOver(const QWidget *dialog, const QWidget *frame) {
    for (const QWidget *p = dialog->parentWidget(); p; p = p->parentWidget())
        if (p == frame)
            return true;
    return false;
}

} // namespace

std::int32_t OperatorPrivilegeMask(const pxOperatorRecord &row) {
    // A stored mask outside 32 bits (or not a number) is held to the range.
    const double mask = row.Number("Privilege Mask");
    if (std::isnan(mask))
        return 0;
    const double low = std::numeric_limits<std::int32_t>::min(), high = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::trunc(std::clamp(mask, low, high)));
}

std::string DataWindow::UserId() const { return operator_ ? operator_->Text("UserId") : ""; }

std::int32_t DataWindow::PrivilegeMask() const { return operator_ ? OperatorPrivilegeMask(*operator_) : 0; }

void DataWindow::LinkOperatorAtStart() {
    if (DDEApplication *dde = DDEApplication::Current(); dde && dde->DdeInstance())
        operatorLink_ = new DDEAdviseNotify(this);
    bool taken = false;
    if (operatorLink_ && operatorLink_->Connect(ProgramTable[PT_DdeCommander], OperatorTopicName)) {
        nstring userId;
        operatorLink_->Request(UserIdItem, userId);
        if (*userId.Text() == '\0' && networkedFlag_ != 0) {
            taken = CmLogon();
        } else {
            TakeOperator(userId.Text());
            taken = true;
        }
    } else {
        taken = CmLogon();
    }
    if (taken)
        OperatorTaken(true);
    if (operatorLink_ && operatorLink_->IsConnected())
        operatorLink_->Advise(UserIdItem, true, false);
}

// A commander station that appeared after this program: linked now. What it says of its
// operator counts from its next change.
bool DataWindow::ReconnectOperator() {
    if (!operatorLink_ || operatorLink_->IsConnected())
        return operatorLink_ != nullptr;
    if (!operatorLink_->Connect(ProgramTable[PT_DdeCommander], OperatorTopicName))
        return false;
    nstring ignored;
    operatorLink_->Request(UserIdItem, ignored);
    if (operatorLink_->IsConnected())
        operatorLink_->Advise(UserIdItem, true, false);
    std::fprintf(stderr, "orvessa: %s linked to the commander station\n", RunningShellProgram().title);
    return operatorLink_->IsConnected();
}

bool DataWindow::CmLogon() {
    if (!operators_)
        return false;
    OperatorTableAccounts accounts(*operators_);
    OperatorAccount row;
    LogonDialog dialog(this, {accounts, row});
    if (dialog.execute() != ui::IdOk) {
        ui::postMessage(this, ui::MsgClose);
        return false;
    }
    TakeOperator(row.userId);
    return true;
}

// The operator's row, options and frame geometry; an empty user id is nobody.
void DataWindow::TakeOperator(const std::string &userId) {
    if (!operator_)
        return;
    *operator_ = pxOperatorRecord();
    operator_->SetText("UserId", userId);
    if (!userId.empty() && operators_ && !operators_->Find(*operator_)) {
        std::fprintf(stderr, "orvessa: operator \"%s\" is not in the operator table; no rights\n", userId.c_str());
        *operator_ = pxOperatorRecord();
        operator_->SetText("UserId", userId);
    }
    if (TGeneralOptions *options = ProgramOptions())
        options->SetOperator(userId.empty() ? nullptr : userId.c_str());
    RestoreOperatorGeometry();
}

void DataWindow::EvOperatorChanged(const std::optional<std::string> &userId) {
    if (!userId)
        return; // a warm link's notice carries no text
    if (userId->empty()) {
        LogOperatorOff();
    } else {
        TakeOperator(*userId);
        OperatorTaken(false);
    }
    UpdateTitle("");
    UpdateMenus();
}

// The commander's operator logged off: his geometry is kept, the dialogs close, and the
// program goes on with nobody.
void DataWindow::LogOperatorOff() {
    SaveCurrentPosition();
    CloseChildDialogs();
    if (operator_)
        *operator_ = pxOperatorRecord();
    if (TGeneralOptions *options = ProgramOptions())
        options->SetOperator(nullptr);
}

// As by their close boxes. A dialog whose work runs is left to finish it and closes then: its
// work pumps messages, and a close in the middle would leave it half done.
void DataWindow::CloseChildDialogs() {
    const QWidget *frame = window();
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (!dialog || !dialog->isVisible() || !isOver(dialog, frame))
            continue;
        CloseDialogWhenIdle(dialog);
    }
}

void DataWindow::LoadWindowPosition(int &x, int &y, int &w, int &h) const {
    const TGeneralOptions *options = ProgramOptions();
    const auto value = [options](int key, int fallback) {
        const std::int32_t v = options ? options->GetDWord(IniVocabulary[key]) : -1;
        return v == -1 ? fallback : static_cast<int>(v);
    };
    x = value(IV_X, DefaultX);
    y = value(IV_Y, DefaultY);
    w = value(IV_W, DefaultW);
    h = value(IV_H, DefaultH);
}

void DataWindow::SaveWindowPosition(int x, int y, int w, int h) {
    TGeneralOptions *options = ProgramOptions();
    if (!options)
        return;
    options->SetDWord(IniVocabulary[IV_X], static_cast<std::uint32_t>(x));
    options->SetDWord(IniVocabulary[IV_Y], static_cast<std::uint32_t>(y));
    options->SetDWord(IniVocabulary[IV_H], static_cast<std::uint32_t>(h));
    options->SetDWord(IniVocabulary[IV_W], static_cast<std::uint32_t>(w));
}

void DataWindow::SaveCurrentPosition() {
    if (const QWidget *frame = window(); frame != this)
        SaveWindowPosition(frame->x(), frame->y(), frame->width(), frame->height());
}

void DataWindow::RestoreOperatorGeometry() {
    int x = 0, y = 0, w = 0, h = 0;
    LoadWindowPosition(x, y, w, h);
    QWidget *frame = window();
    if (frame == this || QRect(frame->pos(), frame->size()) == QRect(x, y, w, h))
        return;
    frame->move(x, y);
    frame->resize(w, h);
}

} // namespace orvessa
