/*
 * Supplies the card group editor's dialog template and the picture for the group list, and
 * registers both under the ids from the header. The template is built at registration, while the
 * picture is handed over as a function that paints it.
 */
#include "card/cards/card_group_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QPainter>
#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;

// The members over the cards to choose from, each with its count.
ui::DialogResource cardGroupEdit() {
    // The ids written as plain numbers below repeat the constants in CardGroupEdit, and the 30
    // repeats its NameLength, so both sides must change together. The placeholders 117 and 113 are
    // the ids CreateControls gives its two ListWindow objects.
    const unsigned list = ui::StyleMultiSelect | ui::StyleFramed;
    return {kCardGroupEditDialog,
            "Edit Card Groups",
            {
                {ui::IdNone, ControlKind::Label, "Name :"},
                {110, ControlKind::Edit, "", ui::StyleBeside, 30},
                {704, ControlKind::CheckBox, "&Use Search Fields"},
                {196, ControlKind::PushButton, "&Search Fields...", ui::StyleBeside},
                {ui::IdNone, ControlKind::Text, "CARDS IN THIS GROUP"},
                {117, ControlKind::Placeholder, "", list, 0, 420, 150},
                {ui::IdNone, ControlKind::Label, "Cards Listed :"},
                {507, ControlKind::Text, "", ui::StyleBeside, 6, 60},
                {111, ControlKind::PushButton, "Add"},
                {112, ControlKind::PushButton, "Remove", ui::StyleBeside},
                {ui::IdNone, ControlKind::Text, "CARDS AVAILABLE"},
                {113, ControlKind::Placeholder, "", list, 0, 420, 150},
                {ui::IdNone, ControlKind::Label, "Cards Listed :"},
                {133, ControlKind::Text, "", ui::StyleBeside, 6, 60},
                {ui::IdNone, ControlKind::Separator},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
                {9, ControlKind::PushButton, "&Help"},
            }};
}

// Three cards fanned out under a ring: a group of cards.
QPixmap cardGroupPicture() {
    constexpr int size = 40;
    QPixmap px(size, size);
    px.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0x1F, 0x3A, 0x5F);
    p.setPen(QPen(navy, 1.2));
    const QColor faces[] = {QColor(0xDD, 0xEB, 0xF5), QColor(0xE8, 0xF0, 0xE0), QColor(0xF4, 0xF6, 0xF8)};
    // Each card is shifted 5 right and 3 down and covers part of the one before. The last starts
    // at 14.5, 18.5 and ends at 36.5, 33.5, inside the 40 pixel square.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(faces[i]);
        p.drawRoundedRect(QRectF(4.5 + 5 * i, 12.5 + 3 * i, 22, 15), 2.5, 2.5);
    }
    p.setBrush(QColor(0xE8, 0xA3, 0x3D));
    p.drawRect(QRectF(17.5, 22.5, 6, 7));
    // Without a brush the ring stays hollow and the grey shows through.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(navy, 1.6));
    p.drawEllipse(QRectF(15, 4, 10, 10));
    return px;
}

} // namespace

// Each CardGroupEdit calls this while it is being constructed, so repeated calls must cost nothing
// and register nothing twice.
void RegisterCardGroupResources() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(cardGroupEdit());
        ui::registerBitmap(kCardGroupListPicture, cardGroupPicture);
    });
}

} // namespace orvessa
