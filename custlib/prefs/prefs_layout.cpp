/*
 * Builds the widgets of the preferences dialog: a small table describes the frame, and one
 * function per page creates that page's controls and layout. BuildPrefsPanels drives the page
 * functions, handing each a PageBuilder that registers controls with the dialog and records their
 * ids in that page's list. The finished panels share a single grid cell, so showing a page is a
 * matter of which panel is visible. FinishPrefsPanels comes last, because it looks controls up by
 * id and walks the widgets that exist by then.
 */
#include "custlib/prefs/prefs_layout.h"

#include "custlib/prefs/prefs_ids.h"
#include "platform/ui/dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvessa {

using namespace prefs_ids;
using ui::ControlKind;
using ui::ControlDef;

namespace {

constexpr int Gap = 10;

// Makes the controls of one page, each a control of the dialog, and notes their ids.
class PageBuilder {
public:
    // Keeps references only, so the dialog and the id list must outlive the builder. Each page
    // gets its own builder, which keeps the id lists apart.
    PageBuilder(ui::Dialog &dialog, std::vector<int> &ids) : dialog_(dialog), ids_(ids) {}

    // The other control helpers come through here, so a control made by them cannot miss its
    // page's list. A negative id is not recorded.
    QWidget *make(const ControlDef &desc) {
        QWidget *w = dialog_.addControl(desc);
        if (desc.id >= 0)
            ids_.push_back(desc.id);
        return w;
    }
    QWidget *edit(int id, int limit, int width = 0) { return make({id, ControlKind::Edit, "", ui::StyleNone, limit, width}); }
    QWidget *check(int id, const char *text) { return make({id, ControlKind::CheckBox, text}); }
    QWidget *radio(int id, const char *text) { return make({id, ControlKind::RadioButton, text}); }
    QWidget *text(int id, const char *text) { return make({id, ControlKind::Text, text}); }
    QWidget *dropDown(int id, int width) { return make({id, ControlKind::DropDownList, "", ui::StyleNone, 0, width}); }
    // Unlike text(), this makes a label the dialog does not know: it has no id, is not in the
    // page's list, and so disappears only along with a widget that contains it.
    static QLabel *label(const char *text, QWidget *buddy = nullptr) {
        auto *l = new QLabel(QString::fromUtf8(text));
        if (buddy)
            l->setBuddy(buddy);
        return l;
    }
    // A framed section; an id makes it a control of the dialog too.
    QGroupBox *group(const char *title, int id = ui::IdNone) {
        // Created without a parent; the layout it is later added to gives it one.
        auto *box = new QGroupBox(QString::fromUtf8(title));
        if (id >= 0) {
            dialog_.adoptControl(id, box);
            ids_.push_back(id);
        }
        return box;
    }

private:
    ui::Dialog &dialog_;
    std::vector<int> &ids_;
};

// The returned layout has no parent, so the caller must add it to another layout, which then owns
// it. The trailing stretch keeps the widgets at their own width on the left; pass false where a
// widget should use the whole row.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets, bool stretch = true) {
    auto *r = new QHBoxLayout;
    r->setSpacing(8);
    for (QWidget *w : widgets)
        r->addWidget(w);
    if (stretch)
        r->addStretch();
    return r;
}

QFormLayout *form() {
    auto *f = new QFormLayout;
    // Set explicitly because the default label alignment of a QFormLayout depends on the
    // platform's style.
    f->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    f->setHorizontalSpacing(Gap);
    f->setVerticalSpacing(8);
    return f;
}

void buildGeneral(PageBuilder &b, QWidget *page) {
    auto *grid = new QGridLayout(page);
    grid->setSpacing(Gap + 6);
    // The list is made before its label, since the label needs it as buddy; the form rows below
    // follow the same order.
    QWidget *loops = b.make({ConnectedLoopsList, ControlKind::ListBox, "", ui::StyleMultiSelect | ui::StyleSorted, 0, 220, 200});
    auto *left = new QVBoxLayout;
    left->addWidget(PageBuilder::label("Default Connected Loops:", loops));
    left->addWidget(loops);
    left->addStretch();
    grid->addLayout(left, 0, 0);

    auto *f = form();
    QWidget *host = b.edit(HostNameEdit, 40);
    f->addRow(PageBuilder::label("Host Name:", host), row({host, b.text(HostNote, "")}, false));
    QWidget *client = b.edit(ClientNameEdit, 40);
    f->addRow(PageBuilder::label("Client Name:", client), row({client, b.text(ThisComputerNote, "(This Computer)")}, false));
    QWidget *logoff = b.edit(LogoffEdit, 5, 64);
    f->addRow(PageBuilder::label("Auto-Logoff:", logoff), row({logoff, PageBuilder::label("minutes")}));
    QWidget *retry = b.edit(DialupRetryEdit, 10, 64);
    f->addRow(PageBuilder::label("Dialup Retry:", retry), row({retry}));
    grid->addLayout(f, 0, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
}

QGroupBox *checkGroup(PageBuilder &b, const char *title, std::initializer_list<std::pair<int, const char *>> boxes,
                      int id = ui::IdNone) {
    // The parameter id belongs to the group itself. Inside the loop below, id is the binding for
    // each box and hides the parameter, so the group has to be made first.
    QGroupBox *g = b.group(title, id);
    auto *v = new QVBoxLayout(g);
    for (const auto &[id, text] : boxes)
        v->addWidget(b.check(id, text));
    v->addStretch();
    return g;
}

// Stacks the page in a grid three columns wide: the colour, beep and display groups share row 0,
// and the later rows span all three columns.
void buildEvents(PageBuilder &b, QWidget *page) {
    auto *grid = new QGridLayout(page);
    grid->setSpacing(Gap);

    QGroupBox *colors = b.group("&Colors:");
    auto *cg = new QGridLayout(colors);
    cg->addWidget(b.dropDown(ColorCombo, 130), 0, 0, 1, 3);
    const std::pair<int, const char *> colorRadios[] = {
        {RedRadio, "Red"}, {BlueRadio, "Blue"}, {GreenRadio, "Green"}, {YellowRadio, "Yellow"}, {BlackRadio, "Black"}};
    // Three radios to a row, starting under the combo box in row 0: Black, with i = 4, lands in
    // row 1 + 4 / 3 = 2, column 4 % 3 = 1.
    for (int i = 0; i < 5; ++i)
        cg->addWidget(b.radio(colorRadios[i].first, colorRadios[i].second), 1 + i / 3, i % 3);
    // Row 3 holds nothing and takes the spare height, so the rows above stay together at the top.
    cg->setRowStretch(3, 1);
    grid->addWidget(colors, 0, 0);
    grid->addWidget(checkGroup(b, "&Beep On:", {{BeepUrgent, "Urgent"}, {BeepHigh, "High"}, {BeepMedium, "Medium"}, {BeepLow, "Low"}}), 0, 1);
    grid->addWidget(checkGroup(b, "&Display", {{DisplayUrgent, "Urgent"}, {DisplayHigh, "High"}, {DisplayMedium, "Medium"}, {DisplayLow, "Low"}}, DisplayGroup), 0, 2);

    // Qt makes radio buttons exclusive among those with the same parent, so these need a box apart
    // from the colour radios. Otherwise choosing an action would clear the colour.
    QGroupBox *click = b.group("&Double-click:");
    auto *dg = new QGridLayout(click);
    const std::pair<int, const char *> actions[] = {{DcNoAction, "No action"},   {DcAckClear, "Ack / Clear"},
                                                    {DcComment, "Comment"},      {DcInstructions, "Instructions"},
                                                    {DcGraphic, "Event Graphic"}, {DcCardGraphic, "Card Graphic"}};
    for (int i = 0; i < 6; ++i)
        dg->addWidget(b.radio(actions[i].first, actions[i].second), i / 3, i % 3);
    grid->addWidget(click, 1, 0, 1, 3);

    grid->addWidget(b.check(MinimizeCheck, "Minimize event window when empty"), 2, 0, 1, 3);
    grid->addWidget(b.check(AutoCardGraphicCheck, "Auto-display card graphic"), 3, 0, 1, 3);
    QWidget *autoAck = b.edit(AutoAckEdit, 5, 64);
    auto *last = row({PageBuilder::label("Auto-acknowledge events after", autoAck), autoAck, PageBuilder::label("minutes")});
    // Added after the row's stretch, which pushes the button to the right end.
    last->addWidget(b.make({PrintSetupButton, ControlKind::PushButton, "P&rint Setup..."}));
    grid->addLayout(last, 4, 0, 1, 3);
    grid->setRowStretch(5, 1);
}

// Only the template list is given a vertical stretch factor, so it takes the extra height when the
// page is taller than its contents need.
void buildBadging(PageBuilder &b, QWidget *page) {
    auto *v = new QVBoxLayout(page);
    v->setSpacing(Gap);
    v->addWidget(b.check(ExistsCheck, "Enable Badging"));

    QGroupBox *video = b.group("&Video Capture");
    auto *vg = new QGridLayout(video);
    vg->addWidget(b.check(VideoEnableCheck, "Enable"), 0, 0);
    vg->addWidget(b.check(ShowPictureCheck, "Show Picture"), 0, 1);
    vg->addWidget(b.radio(VideoCameraRadio, "Video Camera"), 1, 0);
    vg->addWidget(b.radio(TwainRadio, "TWAIN"), 1, 1);
    vg->addWidget(b.radio(BitmapRadio, "Bitmap"), 1, 2);
    vg->setColumnStretch(3, 1);
    v->addWidget(video);

    auto *f = form();
    QWidget *designer = b.edit(DesignerPathEdit, 128, 340);
    f->addRow(PageBuilder::label("Program Path:", designer), designer);
    QWidget *badge = b.edit(BadgePathEdit, 128, 340);
    f->addRow(PageBuilder::label("Badge Path:", badge), badge);
    v->addLayout(f);

    v->addWidget(b.make({TemplateList, ControlKind::ListBox, "", ui::StyleNone, 0, 340, 150}), 1);
    // Starts with the same text that EvTemplateSelChange shows when no line is selected.
    QWidget *label = b.text(TemplateLabel, "Template 00 : ");
    QWidget *text = b.edit(TemplateEdit, 260);
    auto *templ = row({label, text}, false);
    // Item 1 is the edit. It takes the spare width, which is why the row was made without a
    // trailing stretch.
    templ->setStretch(1, 1);
    v->addLayout(templ);
}

// The captions are made with text(), not label(), so they have ids and are recorded with the page,
// and can be reached like the fields they describe.
void buildDaylight(PageBuilder &b, QWidget *page) {
    auto *v = new QVBoxLayout(page);
    QGroupBox *change = b.group("Time Change", DstGroup);
    auto *g = new QGridLayout(change);
    g->addWidget(b.radio(DstAheadRadio, "One Hour Ahead (DST)"), 0, 0, 1, 2);
    g->addWidget(b.radio(DstBackRadio, "One Hour Back (Standard)"), 1, 0, 1, 2);
    g->addWidget(b.radio(DstNoneRadio, "None"), 2, 0, 1, 2);
    g->addWidget(b.text(DstDateLabel, "Date:"), 3, 0);
    g->addWidget(b.edit(DstDateEdit, 11, 100), 3, 1);
    g->addWidget(b.text(DstTimeLabel, "Time:"), 4, 0);
    g->addWidget(b.edit(DstTimeEdit, 6, 100), 4, 1);
    g->addWidget(b.text(DstNote, ""), 5, 0, 1, 3);
    // The empty third column absorbs the spare width, keeping the edits beside their captions; the
    // note spans into it and has more room.
    g->setColumnStretch(2, 1);
    v->addWidget(change);
    v->addStretch();
}

// The day of week and the day of month share a place: one shows for weekly, the other for
// monthly archives.
void buildArchive(PageBuilder &b, QWidget *page) {
    auto *v = new QVBoxLayout(page);
    QGroupBox *archive = b.group("Auto Archiving", ArchiveGroup);
    auto *g = new QGridLayout(archive);
    g->setHorizontalSpacing(8);
    g->addWidget(b.text(FrequencyLabel, "Archive:"), 0, 0);
    g->addWidget(b.dropDown(FrequencyCombo, 110), 0, 1);
    g->addWidget(b.text(OnLabel, "on"), 0, 2);
    g->addWidget(b.dropDown(DayOfWeekCombo, 110), 0, 3);
    g->addWidget(b.dropDown(DayOfMonthCombo, 110), 0, 3);
    g->addWidget(b.text(AtLabel, "at"), 0, 4);
    g->addWidget(b.dropDown(HourCombo, 100), 0, 5);
    g->addWidget(b.text(NextLabel, "Next archive:"), 1, 0);
    // Starts empty and spans columns 1 to 6, including the stretched last one, so a long text does
    // not widen the combo columns.
    g->addWidget(b.text(NextArchiveText, ""), 1, 1, 1, 6);
    g->setColumnStretch(6, 1);
    v->addWidget(archive);
    v->addStretch();
}

// Hidden controls keep their room, as in a dialog resource.
void keepRoomWhenHidden(QWidget *w) {
    // sizePolicy() returns a copy, so the changed policy has to be set back on the widget.
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

} // namespace

// An id with no control is passed over. The name fields were built with no width of their own and
// get theirs here.
void FinishPrefsPanels(ui::Dialog &dialog, QWidget *area) {
    // Short numbers get short fields.
    for (int id : {LogoffEdit, DialupRetryEdit, AutoAckEdit})
        if (QWidget *edit = dialog.control(id))
            edit->setFixedWidth(64);
    for (int id : {HostNameEdit, ClientNameEdit})
        if (QWidget *edit = dialog.control(id))
            edit->setFixedWidth(220);
    // The search is recursive, so it also reaches panels, group boxes and labels that have no id.
    // The panels matter most: a hidden one without this policy would no longer count towards the
    // size of the shared cell.
    for (QWidget *w : area->findChildren<QWidget *>())
        keepRoomWhenHidden(w);
}

// Built on the first call and shared afterwards, so callers may keep the reference. The page area
// is listed between the tab control and the end of its tabs; BuildPrefsPanels later adopts the
// panels under that same id.
const ui::DialogResource &PrefsFrameResource() {
    static const ui::DialogResource resource{
        PrefsDialogId,
        "Preferences",
        {
            {TabControl, ControlKind::TabControl},
            {PageArea, ControlKind::Placeholder},
            {ui::IdNone, ControlKind::EndTabs},
            {ui::IdOk, ControlKind::DefaultButton, "OK"},
            {ui::IdCancel, ControlKind::PushButton, "Cancel"},
            {HelpButton, ControlKind::PushButton, "Help"},
        }};
    return resource;
}

// Ids are appended to the lists, never cleared, so the lists should arrive empty.
QWidget *BuildPrefsPanels(ui::Dialog &dialog, std::array<std::vector<int>, PageCount> &pageIds) {
    using BuildPage = void (*)(PageBuilder &, QWidget *);
    // The order must match the Page enumeration, because both the panel id and the id list follow
    // from the index: builders[2] makes Badging, page 3, with panel 1581 + 2 = 1583.
    static constexpr BuildPage builders[PageCount] = {buildGeneral, buildEvents, buildBadging, buildDaylight,
                                                      buildArchive};
    auto *panels = new QWidget;
    auto *stack = new QGridLayout(panels);
    stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < PageCount; ++i) {
        auto *page = new QWidget;
        const int panelId = FirstPagePanel + i;
        dialog.adoptControl(panelId, page);
        pageIds[static_cast<std::size_t>(i)].push_back(panelId);
        PageBuilder builder(dialog, pageIds[static_cast<std::size_t>(i)]);
        builders[i](builder, page);
        // Relies on the builder having installed a layout on the page; a new page function must do
        // so too, or layout() is null here.
        page->layout()->setContentsMargins(0, 0, 0, 0);
        // All panels go into cell (0, 0), which makes the cell as large as the largest of them
        // requires.
        stack->addWidget(page, 0, 0);
    }
    dialog.adoptControl(PageArea, panels);
    // The placeholder only marks the place: the panels take the size their pages need.
    panels->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    panels->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    return panels;
}

} // namespace orvessa
