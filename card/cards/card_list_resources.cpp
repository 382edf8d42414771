/*
 * Builds the control tables of the card list dialog and of three pickers, draws the card list's
 * picture with QPainter, and hands them to the ui registry under their ids. One function makes the
 * three pickers, which differ only in id, title, list style and the extra controls for cards.
 * RegisterCardListResources is the way in, and it registers the configuration resources before its
 * own.
 */
#include "card/cards/card_list_resources.h"

#include "dbshell/shell/config_resources.h"
#include "platform/ui/bitmaps.h"
#include "platform/ui/dialog.h"

#include <QPainter>
#include <mutex>

namespace orvessa {

namespace {

using ui::ControlKind;

ui::DialogResource cardList() {
    return {kCardListDialog,
            "Cards",
            {
                {510, ControlKind::Text, "", ui::StyleNone, 0, 300},
                {512, ControlKind::Placeholder, "", ui::StyleBeside, 0, 40, 40},
                {500, ControlKind::Placeholder, "", ui::StyleNone, 0, 430, 230},
                {506, ControlKind::CheckBox, "Use Search &Fields"},
                {ui::IdNone, ControlKind::Label, "Cards Listed :"},
                {507, ControlKind::Text, "", ui::StyleNone, 6, 80},
                {504, ControlKind::PushButton, "D&uplicate"},
                {505, ControlKind::PushButton, "&Search Fields..."},
                {501, ControlKind::DefaultButton, "&Edit..."},
                {502, ControlKind::PushButton, "&New..."},
                {503, ControlKind::PushButton, "&Delete"},
                {ui::IdOk, ControlKind::PushButton, "&OK"},
            }};
}

// The two lists side by side with the move buttons between them; Add Cards also counts its
// members and carries the search switch.
ui::DialogResource picker(int id, bool sorted, bool cards) {
    // One style serves both lists, so they sort and select alike: 601 gets sorted lists, 625 plain
    // ones and 709 multi-select ones.
    const unsigned listStyle = (sorted ? ui::StyleSorted : ui::StyleNone) | (cards ? ui::StyleMultiSelect : ui::StyleNone);
    std::vector<ui::ControlDef> controls{
        {103, ControlKind::Text, "Just do it:"},
        {104, ControlKind::Text, "Just do it:", ui::StyleBeside},
        {102, ControlKind::ListBox, "", listStyle, 0, 220, 220},
        {509, ControlKind::PushButton, "<- &ADD", ui::StyleBeside},
        {101, ControlKind::PushButton, "&REMOVE ->", ui::StyleBeside},
        {215, ControlKind::ListBox, "", listStyle | ui::StyleBeside, 0, 220, 220},
    };
    // Pushed at this point so that OK, Cancel and Help still end the table in both kinds of
    // picker.
    if (cards) {
        controls.push_back({ui::IdNone, ControlKind::Label, "Cards Listed :"});
        controls.push_back({507, ControlKind::Text, "", ui::StyleNone, 6, 60});
        controls.push_back({614, ControlKind::CheckBox, "&Use Search Fields"});
        controls.push_back({613, ControlKind::PushButton, "&Search Fields..."});
    }
    controls.push_back({ui::IdOk, ControlKind::DefaultButton, "&OK"});
    controls.push_back({ui::IdCancel, ControlKind::PushButton, "&Cancel"});
    controls.push_back({9, ControlKind::PushButton, "&Help"});
    return {id, cards ? "Add Cards" : "Edit Card Groups", controls};
}

// A stack of two cards, the front one with a photo square and text lines.
QPixmap cardListPicture() {
    constexpr int size = 40;
    QPixmap px(size, size);
    // A new QPixmap holds undefined pixels until it is filled.
    px.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor navy(0x1F, 0x3A, 0x5F);
    p.setPen(QPen(navy, 1.2));
    p.setBrush(QColor(0xDD, 0xEB, 0xF5));
    // The back card goes first, since the front one, 5 pixels to the left and 8 down, paints over
    // part of it. Coordinates ending in .5 centre the pen on a pixel, which keeps the antialiased
    // edges sharp.
    p.drawRoundedRect(QRectF(8.5, 5.5, 28, 19), 3, 3);
    p.setBrush(QColor(0xF4, 0xF6, 0xF8));
    p.drawRoundedRect(QRectF(3.5, 13.5, 28, 19), 3, 3);
    p.setBrush(QColor(0xE8, 0xA3, 0x3D));
    p.drawRect(QRectF(6.5, 17.5, 8, 10));
    p.setPen(QPen(navy, 1.5));
    p.drawLine(QPointF(17, 19.5), QPointF(28, 19.5));
    p.drawLine(QPointF(17, 23.5), QPointF(26, 23.5));
    p.drawLine(QPointF(17, 27.5), QPointF(24, 27.5));
    return px;
}

} // namespace

void RegisterCardListResources() {
    static std::once_flag once;
    // A second call does nothing, and a caller on another thread waits until the first has
    // finished, so callers need no order among themselves.
    std::call_once(once, [] {
        RegisterConfigResources();
        ui::registerDialogResource(cardList());
        ui::registerDialogResource(picker(601, true, false));
        ui::registerDialogResource(picker(625, false, false));
        ui::registerDialogResource(picker(709, false, true));
        // The function is registered, not a finished pixmap, so the painting is left to the
        // registry.
        ui::registerBitmap(kCardListPicture, cardListPicture);
    });
}

} // namespace orvessa
