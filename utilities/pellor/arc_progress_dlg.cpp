/*
 * Builds the window that shows how a restore is getting on, from a list of controls addressed by
 * id. Text reads the labels back by the same ids, and setupWindow places the window once the base
 * class has set it up.
 */
#include "utilities/pellor/arc_progress_dlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

using namespace orvessa;

ui::DialogResource TArcProgressDlg::Resource() {
    using ui::ControlKind;
    return {ResourceId,
            "",
            {
                {ui::IdNone, ControlKind::Icon, "ARCHIVEICON"},
                {IdOperation, ControlKind::Text, "", ui::StyleCentred, 0, 320},
                {IdFile, ControlKind::Text, "", ui::StyleCentred, 0, 320},
                {ui::IdNone, ControlKind::Label, "Percent complete:"},
                {IdPercent, ControlKind::Text, "", ui::StyleBeside, 0, 48},
            }};
}

TArcProgressDlg::TArcProgressDlg(QWidget *parent, const std::string &caption)
    : TModeDialog(parent, Resource(), caption) {
    if (auto *percent = control<QLabel>(IdPercent))
        percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

std::string TArcProgressDlg::Text(int id) const {
    auto *label = control<QLabel>(id);
    // A null label gives an empty string, which a caller cannot tell from a blank label.
    return label ? label->text().toStdString() : std::string();
}

void TArcProgressDlg::setupWindow() {
    TModeDialog::setupWindow();
    // Sizing comes before the move, since the position is worked out from the width and height: a
    // desktop 1024 wide and a window 400 wide give x = 512 - 200 = 312.
    adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        move(desk.width() / 2 - width() / 2, desk.height() / 2 - height() / 2);
    }
}
