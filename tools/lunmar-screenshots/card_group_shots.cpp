// The card groups of a site with 50,000 cards: the list, and the editor of a group of 40 cards
// once its lists are filled.
#include "tools/lunmar-screenshots/card_group_shots.h"

#include "card/cards/card_group_dialog.h"
#include "card/shell/card_menus.h"
#include "dbshell/cards/card_number.h"
#include "dbshell/shell/data_frame.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QTest>
#include <string>

namespace orvessa {

namespace {

constexpr int kCards = 50000;

const char *const kFirst[] = {"Adams", "Baker", "Chen", "Diaz", "Evans", "Fischer", "Garcia", "Hughes",
                              "Ito", "Jones", "Khan", "Lopez", "Moreau", "Novak", "Olsen", "Patel"};
const char *const kGiven[] = {"Ann", "Ben", "Carla", "Dev", "Eli", "Fay", "Gus", "Hana", "Ivo", "Jo"};

// Fills the card table and its two index tables in step, one row in each per card, then adds four
// group names and puts forty cards into Day Staff. The inserts into the three card tables run
// between BeginChanges and EndChanges, so the 150,000 rows are handled as one set of changes per
// table.
void addSite() {
    pxCard cards;
    pxCardByNumber numbers;
    pxCardByName names;
    for (_pxClass *t : std::initializer_list<_pxClass *>{&cards, &numbers, &names})
        t->BeginChanges();
    for (int i = 1; i <= kCards; ++i) {
        const std::string number = std::to_string(1000 + i);
        // Surnames change with every card and given names with every sixteenth, so card 50 is
        // number 1050, "Chen, Dev 50". The pairs repeat after 160 cards; the counter at the end
        // keeps each name different.
        const std::string name = std::string(kFirst[i % 16]) + ", " + kGiven[(i / 16) % 10] + " " + std::to_string(i);
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Name", name);
        row.SetText("Status", "A");
        cards.Insert(row);
        pxCardByNumberRecord byNumber;
        // The number is stored both as an integer and as text; both come from the same string, so
        // they agree.
        byNumber.SetNumber("IntNumber", CardIntNumber(number));
        byNumber.SetText("Number", number);
        byNumber.SetText("Name", name);
        numbers.Insert(byNumber);
        pxCardByNameRecord byName;
        byName.SetText("Name", name);
        byName.SetText("Number", number);
        names.Insert(byName);
    }
    for (_pxClass *t : std::initializer_list<_pxClass *>{&cards, &numbers, &names})
        t->EndChanges();
    int hash = 0;
    for (const char *group : {"Contractors", "Day Staff", "Night Shift", "Visitors"}) {
        pxCardGroupNameRecord row;
        row.SetText("Name", group);
        // The groups get 1 to 4 in the order listed, stored as text; Day Staff gets 2.
        row.SetText("CGHash", std::to_string(++hash));
        pxCardGroupName().Insert(row);
    }
    pxCardGroups members;
    for (int i = 1; i <= 40; ++i) {
        pxCardGroupsRecord row;
        row.SetText("Name", "Day Staff");
        // Takes every seventh card, from 1007 to 1280. All of them exist, since the cards run from
        // 1001 to 51000.
        row.SetText("Number", std::to_string(1000 + i * 7));
        members.Insert(row);
    }
}

} // namespace

bool SaveCardGroupScreenshots(DataFrame &frame, const QDir &dir) {
    addSite();
    bool ok = true;
    ui::queueDialogDriver([&](ui::Dialog &d) {
        auto &list = static_cast<CardGroupDialog &>(d);
        d.move(frame.x(), frame.y() + frame.frameGeometry().height() + 10);
        // Counting from 0, this is the second group, Day Staff in the order they were added, and
        // the one that has members.
        list.List()->SetSelIndex(1);
        shots::settle();
        ok = shots::savePicture(d.grab(), dir, "lunmar-card-groups.png") && ok;
        // Queued before CmEdit, so that the driver is waiting when the editor opens.
        ui::queueDialogDriver([&](ui::Dialog &e) {
            auto &editor = static_cast<CardGroupEdit &>(e);
            e.move(frame.x() + 30, frame.y() + 30);
            // Both conditions must clear: no load pending and no list still to be filled. The
            // limit is 60 seconds because the lists draw on 50,000 cards, and running out of time
            // makes the result false.
            ok = QTest::qWaitFor([&] { return !editor.LoadPending() && !editor.ListsToLoad(); }, 60000) && ok;
            editor.AvailableList()->SetSel(2, true);
            editor.MembersList()->SetSel(0, true);
            shots::settle();
            ok = shots::savePicture(e.grab(), dir, "lunmar-card-group-edit.png") && ok;
            e.closeWindow(ui::IdCancel);
        });
        list.CmEdit();
        d.closeWindow(ui::IdOk);
    });
    // The drivers above refer to local variables of this function, so their work has to be done by
    // the time this command returns.
    frame.command(card::CmCardGroups);
    return ok;
}

} // namespace orvessa
