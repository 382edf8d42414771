/*
 * Fills the card tables with a small set of rows that refer to each other by name, then opens two
 * reports on them and saves pictures. AddCardShotRows() has to run before TakeCardReportShots()
 * for the reports to have these rows to show. A card reaches a door through several tables, so a
 * name changed in one of them must be changed in the others as well.
 */
#include "tools/report-screenshots/card_shots.h"

#include "common/pxmanager.h"
#include "common/pxtables/pxtables.h"
#include "platform/ini/ini.h"
#include "platform/ui/print_dialogs.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_table.h"
#include "reports/print_view.h"
#include "tools/screenshot-kit/shot_kit.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QTest>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace orvessa::reports {


void AddCardShotRows() {
    // Declared ahead of the table objects, so it is destroyed after all of them.
    pxManager manager("Commander");
    struct Card {
        const char *number, *name, *status;
    } cards[] = {{"1001", "Maria Lindqvist", "A"}, {"1002", "Tomas Berg", "A"},   {"1003", "Anna Kowalska", "L"},
                 {"1004", "James Okafor", "A"},    {"1005", "Lena Fischer", "S"}, {"1010", "Night Cleaner", "A"}};
    pxCard cardTable;
    for (const Card &c : cards) {
        pxCardRecord row;
        row.SetText("Number", c.number);
        row.SetText("Name", c.name);
        row.SetText("Status", c.status);
        cardTable.Insert(row);
    }
    pxCardGroupName groupNames;
    pxCardGroups members;
    // Each entry gives one group name row and one member row per card number, here two names and
    // five members. Card 1010 is left out of both groups on purpose of the direct link made
    // further down.
    for (const auto &[group, numbers] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"Security", {"1001", "1002"}}, {"Office", {"1003", "1004", "1005"}}}) {
        pxCardGroupNameRecord name;
        name.SetText("Name", group);
        groupNames.Insert(name);
        for (const std::string &number : numbers) {
            pxCardGroupsRecord member;
            member.SetText("Name", group);
            member.SetText("Number", number);
            members.Insert(member);
        }
    }
    pxAccessGroup accessGroups;
    pxAGCG links;
    pxAccessSchedule schedules;
    pxCardAG individual;
    // Each entry is a whole chain: the access group, its link to a card group, and its door with a
    // time schedule. Card 1001 is in Security, Security is linked to All Hours, and All Hours
    // opens Main Entrance on the schedule Always.
    for (const auto &[group, cardGroup, door, schedule] :
         std::vector<std::tuple<std::string, std::string, std::string, std::string>>{
             {"All Hours", "Security", "Main Entrance", "Always"}, {"Office Hours", "Office", "Main Entrance", "Weekdays"}}) {
        pxAccessGroupRecord row;
        row.SetText("Name", group);
        accessGroups.Insert(row);
        pxAGCGRecord link;
        link.SetText("AGName", group);
        link.SetText("CGName", cardGroup);
        links.Insert(link);
        pxAccessScheduleRecord s;
        s.SetText("Access Group", group);
        s.SetText("Door", door);
        s.SetText("Hash Number", "1");
        s.SetText("Time Schedule", schedule);
        schedules.Insert(s);
    }
    // Card 1010 gets Office Hours directly, without a card group, so the data holds both ways a
    // card can be given access.
    pxCardAGRecord alone;
    alone.SetText("Card", "1010");
    alone.SetText("Access Group", "Office Hours");
    individual.Insert(alone);
    pxAccessPoint doors;
    pxAccessPointRecord door;
    door.SetText("Name", "Main Entrance");
    door.SetText("Network", "Site");
    door.SetText("APM", "Lobby APM");
    doors.Insert(door);
    pxTimeInterval intervals;
    // Weekdays appears twice because a time schedule can have several intervals, one row for each.
    for (const auto &[schedule, interval] : std::vector<std::pair<std::string, std::string>>{
             {"Always", "All Day"}, {"Weekdays", "Mon-Fri 07:00-18:00"}, {"Weekdays", "Sat 08:00-12:00"}}) {
        pxTimeIntervalRecord row;
        row.SetText("Name", interval);
        row.SetText("Time Schedule Name", schedule);
        intervals.Insert(row);
    }
    ini::writeProfileString("Cardholder Report", "X", "24");
    ini::writeProfileString("Cardholder Report", "Y", "18");
    ini::writeProfileString("Access Report", "X", "60");
    ini::writeProfileString("Access Report", "Y", "40");
}

bool TakeCardReportShots(CMainFrame &frame, const QDir &dir) {
    bool ok = true;
    frame.command(kReports[RptCardholder].commandId);
    shots::settle();
    // The picture is taken before ok is looked at, so one failure does not keep the later pictures
    // from being tried.
    ok = shots::savePicture(frame.grab(), dir, "kindrel-cardholder.png") && ok;
    // The Access report is opened last because the preview command below is meant for it.
    frame.command(kReports[RptAccess].commandId);
    shots::settle();
    ok = shots::savePicture(frame.grab(), dir, "kindrel-access.png") && ok;
    // The driver has to be queued before the preview command, which opens the window it works on.
    // It holds ok and dir by reference, so both must still exist when it runs.
    ui::queuePreviewDriver([&](QPrintPreviewDialog &preview) {
        preview.resize(820, 740);
        shots::settle();
        ok = shots::savePicture(preview.grab(), dir, "kindrel-access-preview.png") && ok;
    });
    frame.command(ID_FILE_PRINT_PREVIEW);
    shots::settle();
    return ok;
}

} // namespace orvessa::reports
