#include "board/zog_dialogs.h"

#include "board/zog_frame.h"
#include "platform/ui/scroll_bar.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QMoveEvent>

namespace orvessa::zog {

// A gap of 2 pixels between the main window and a dialog placed beside it.
constexpr int kBesideGap = 2;

ZogSetupDialog::ZogSetupDialog(ZogSession &session, int resourceId)
    : ui::Dialog(&session.Frame(), resourceId), session_(session), settings_(session.settings) {}

void ZogSetupDialog::SetCheck(int id, bool on) {
    if (auto *b = control<QAbstractButton>(id))
        b->setChecked(on);
}

bool ZogSetupDialog::IsChecked(int id) const {
    const auto *b = control<QAbstractButton>(id);
    return b && b->isChecked();
}

void ZogSetupDialog::SetText(int id, const std::string &text) {
    if (auto *label = control<QLabel>(id))
        label->setText(QString::fromStdString(text));
    else if (auto *b = control<QAbstractButton>(id))
        b->setText(QString::fromStdString(text));
}

void ZogSetupDialog::EnableControl(int id, bool on) {
    if (QWidget *w = control(id))
        w->setEnabled(on);
}

void ZogSetupDialog::CheckOne(int first, int last, int index) {
    for (int id = first; id <= last; ++id)
        SetCheck(id, id - first == index);
}

void ZogSetupDialog::AddBar(int bar, int value, int minimum, int maximum, std::uint16_t &setting,
                            std::function<void(int)> action) {
    bars_.push_back({bar, value, minimum, maximum, &setting});
    respond(bar, ui::Notify::Scrolled, [this, bar, value, &setting, action] {
        const int position = control<ui::ScrollBar>(bar)->GetPosition();
        setting = static_cast<std::uint16_t>(position);
        SetText(value, std::to_string(position));
        if (action)
            action(position);
    });
}

void ZogSetupDialog::FillBars() {
    for (const Bar &b : bars_) {
        if (auto *bar = control<ui::ScrollBar>(b.bar)) {
            bar->SetRange(b.minimum, b.maximum);
            bar->SetPosition(*b.setting);
        }
        SetText(b.value, std::to_string(*b.setting));
    }
}

void ZogSetupDialog::setupWindow() {
    ui::Dialog::setupWindow();
    HideWhatDoesNotApply();
    Fill();
    PlaceBesideMainWindow();
    session_.StartLive();
}

// Right of the main window when the screen has room there, else left of it, else the main
// window goes to the top-left corner (at 320 x 240 when even then there is no room) and the
// dialog to its right.
void ZogSetupDialog::PlaceBesideMainWindow() {
    FinalSize(this);
    const int width = frameGeometry().width(), screen = session_.display.width;
    ZogRect main = session_.Frame().OuterRect();
    placing_ = true;
    if (main.x + main.width + kBesideGap + width <= screen) {
        move(main.x + main.width + kBesideGap, main.y);
    } else if (main.x - kBesideGap - width >= 0) {
        move(main.x - kBesideGap - width, main.y);
    } else {
        if (main.width + kBesideGap + width <= screen)
            session_.MoveWindow(0, 0, 0, 0, 1);
        else
            session_.MoveWindow(0, 0, 320, 240, 0);
        main = session_.Frame().OuterRect();
        move(main.x + main.width + kBesideGap, main.y);
    }
    accepted_ = pos();
    placing_ = false;
}

// The window system puts its frame round the dialog as it shows it: placed again with it.
void ZogSetupDialog::showEvent(QShowEvent *event) {
    ui::Dialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        PlaceBesideMainWindow();
    }
}

// Qt moves first and tells after: a move onto the main window is put back.
void ZogSetupDialog::moveEvent(QMoveEvent *event) {
    ui::Dialog::moveEvent(event);
    if (placing_)
        return;
    if (!frameGeometry().intersects(session_.Frame().frameGeometry())) {
        accepted_ = pos();
        return;
    }
    placing_ = true;
    move(accepted_);
    placing_ = false;
}

// The size the dialog will show at: its style's polish can still change it.
void FinalSize(QWidget *dialog) {
    dialog->ensurePolished();
    for (QWidget *child : dialog->findChildren<QWidget *>())
        child->ensurePolished();
    if (QLayout *layout = dialog->layout())
        layout->activate();
    dialog->adjustSize();
}

void CentreOver(QWidget *dialog, const ZogRect &area) {
    FinalSize(dialog);
    const QSize size = dialog->frameGeometry().size();
    dialog->move(area.x + (area.width - size.width()) / 2, area.y + (area.height - size.height()) / 2);
}

} // namespace orvessa::zog
