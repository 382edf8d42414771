// The 4420p and 4420k editors: module lists and point totals, supervision, forgiveness, the
// keypad rule and the keypad schedule's zones, new-APM defaults, the 4420k's card capacity,
// floors and elevator save, its own boxes, the typed parts of the combos, and the floor groups.
#include "tests/hardware/apm/apm_fixture.h"

#include "custlib/tab_sheet.h"
#include "hardware/apm/apm_edit_4420k.h"
#include "hardware/point_groups/point_group_dialog.h"
#include "tests/support/refused_table.h"

#include <QLineEdit>

using namespace orvessa;
using namespace orvessa::test;

namespace {

using P = Edit4420pAPM;
using K = Edit4420kAPM;

// Fixture for both editors. Tests seed rows directly through addApm and addSchedule, drive an
// editor through editApm or newApm, then read the tables back with stored and zones. What a test
// expects of a save is therefore checked against the database and not against the form.
class Apm4420pTest : public ApmTest {
protected:
    void openNorth() {
        openShell();
        addNetwork("North", {{"Protocol", "4420p"}});
        openList();
        selectNetwork("North");
    }
    // The model row that addApm starts from, a door with no modules, no supervision and the keypad
    // off. A test names just the fields in which it differs from this, so changing a value here
    // shifts the starting point of the tests that seed through addApm.
    static Fields settled() {
        return {{"Event Buffer Size", "100"}, {"Duplicate Timeout", "0"}, {"Egress", "N"},
                {"Exit Keypad", "N"},         {"Max Occupancy", "0"},     {"Max Occupancy Output", "2"},
                {"Current Occupancy", "0"},   {"Disable Entry Head", "N"}, {"Egress Message", "N"},
                {"Input Modules", "0"},       {"Output Modules", "0"},     {"Has Battery", "Y"},
                {"Supervised", "0"},          {"Keypad Enabled", "N"},     {"Open Door On Egress", "Y"}};
    }
    // Seeds the APM in network North, the network that stored and zones look in. The caller's
    // fields are laid over the defaults by name, so a field given in modelFields replaces the
    // settled value and a new one is added.
    static void addApm(const std::string &model, const std::string &name, const Fields &apmFields = {},
                       const Fields &modelFields = {}) {
        Fields row = settled();
        for (const auto &[k, v] : modelFields)
            row[k] = v;
        Fields apmRow = {{"Card Capacity", "8500"}};
        for (const auto &[k, v] : apmFields)
            apmRow[k] = v;
        addModelApm(model, name, "North", apmRow, row);
    }
    // The model row's field by its name, as stored.
    static std::string stored(const std::string &model, const std::string &name, const std::string &field) {
        // Opens its own tables and reads the row afresh, so the answer is what was written and not
        // what an editor still holds. The bracketed texts stand in for a missing row or field. The
        // rename test also relies on "<no row>" as an expected result.
        APMTables tables;
        const int code = ApmModelCode(model.c_str());
        auto row = NewModelRow(code);
        if (!tables.ModelTable(code)->FindWhere(*row, {{0, name}, {1, "North"}}))
            return "<no row>";
        // The field's position is looked up in the 4420k layout even for a 4420p row. This holds
        // only for fields that sit at the same position in both records.
        const int at = schema::fieldIndex(pxAPM4420kRecord::Layout.fields, field);
        return at < 0 ? "<no field>" : pxText(*row, at);
    }
    // Gives the schedule one interval. Zones are recorded under the interval's name, not the
    // schedule's, which is why the tests give the two different names: schedule "Nights" shows up
    // in zones as "Nights 1".
    static void addSchedule(const std::string &name, const std::string &number, const std::string &interval) {
        addRow<pxTimeSchedule, pxTimeScheduleRecord>({{"Name", name}, {"Number", number}});
        addRow<pxTimeInterval, pxTimeIntervalRecord>({{"Name", interval},
                                                      {"Time Schedule Name", name},
                                                      {"Start Time", "08:00"},
                                                      {"Stop Time", "17:00"}});
    }
    // The APM's zone rows as "interval count".
    static std::string zones(const std::string &apmName) {
        // Rows with an empty interval are skipped, so a zone row that is kept but holds nothing
        // does not count. An interval "Nights 1" used once comes out as "Nights 1 1", where the
        // last digit is the count. No zones in use gives an empty string.
        std::string out;
        pxAPMZone table;
        pxAPMZoneRecord row;
        const pxConditions where{{pxAPMZoneRecord::Index("Name"), apmName}, {pxAPMZoneRecord::Index("Network"), "North"}};
        for (bool f = table.SelectWhere(row, where); f; f = table.SelectNext(row, where))
            if (*row.Text("Interval"))
                out += (out.empty() ? "" : ", ") + std::string(row.Text("Interval")) + " " + row.Text("Count");
        // Ends the selection begun by SelectWhere once the loop has run out of rows.
        table.SelectEnd();
        return out;
    }

    // Queues the driver for the next dialog that opens, so it has to be called before the action
    // that opens the editor. The cast fails when another model's editor comes up. The ASSERT then
    // leaves just this lambda, so act is skipped and the failure recorded.
    template <typename Editor> static void nextOf(std::function<void(Editor &)> act) {
        ui::queueDialogDriver([act](ui::Dialog &d) {
            auto *editor = dynamic_cast<Editor *>(&d);
            ASSERT_NE(editor, nullptr) << "the editor of the model opened";
            act(*editor);
        });
    }
    // The driver is queued before Edit is pressed, because the editor runs and closes within the
    // press. That is also why tests can capture locals by reference in act and read the tables on
    // the next line.
    template <typename Editor> void editApm(const std::string &name, std::function<void(Editor &)> act) {
        selectApm(name);
        nextOf<Editor>(std::move(act));
        press(ExamDialog::EditId);
    }
    // The model and door kind are arranged first, since they decide which editor New opens. Only
    // then is that editor's driver queued and the button pressed.
    template <typename Editor> void newApm(const std::string &model, int doorKind, std::function<void(Editor &)> act) {
        nextType(model, doorKind);
        nextOf<Editor>(std::move(act));
        press(ExamDialog::NewId);
    }
    static ui::ComboBox &combo(ui::Dialog &e, int id) { return *e.control<ui::ComboBox>(id); }
    static QStringList items(ui::Dialog &e, int id) {
        QStringList out;
        for (int i = 0; i < combo(e, id).GetCount(); ++i)
            out << combo(e, id).GetString(i);
        return out;
    }
    static std::string selected(ui::Dialog &e, int id) { return combo(e, id).GetSelString().toStdString(); }
    // Puts text straight into the edit part, so it may be a value that the list does not hold.
    // QLineEdit::setText does not run a validator but does cut to the maximum length. Tests of
    // dropped letters therefore use QTest::keyClicks instead.
    static void type(ui::Dialog &e, int id, const std::string &text) {
        combo(e, id).lineEdit()->setText(QString::fromStdString(text));
    }
    // Used for 4420k editors as well, as in the floor-group rename, so the name box must keep the
    // same id in both editors.
    static void name(ui::Dialog &e, const std::string &text) {
        e.control<QLineEdit>(P::NameId)->setText(QString::fromStdString(text));
    }
    // An editor that refuses the save stays open, so having stopped running after Ok is taken as
    // the sign of success. The callers then check the stored values themselves.
    static void okSaved(ui::Dialog &e) {
        e.closeWindow(ui::IdOk);
        EXPECT_FALSE(e.isRunning()) << "saved";
    }
};

// Both ends are included: numbers(0, 8) has nine entries. Used for the expected contents of the
// module and floor combos.
QStringList numbers(int first, int last) {
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QString::number(n);
    return out;
}

} // namespace

TEST_P(Apm4420pTest, ModuleListsKeepEveryDefinedPointAndTheTotalsFollowThem) {
    openNorth();
    addApm("4420p", "In117", {{"Address", "2"}}, {{"Input Modules", "1"}});
    // The point at 117 lies on the second input module, while the row claims just one. The editor
    // has to raise the count to 2 and leave out the smaller choices.
    addInput("Far", "North", "In117", "117");
    addApm("4420p", "Out305", {{"Address", "3"}});
    addOutput("Mod", "North", "Out305", "305");
    selectNetwork("North");
    editApm<P>("In117", [&](P &e) {
        EXPECT_EQ(items(e, P::InputModulesId), numbers(2, 8));
        EXPECT_EQ(selected(e, P::InputModulesId), "2") << "a stored 1 would drop the point at 117";
        EXPECT_EQ(items(e, P::OutputModulesId), numbers(0, 16)) << "no module outputs";
        // Total over defined: two modules of eight inputs give 16, and the one defined point is
        // "Far".
        EXPECT_EQ(shownText(e, P::InputsModuleId) + "/" + shownText(e, P::InputsModuleDefinedId), "16/1");
        // The module count is not touched, only the battery box. The 2 found in the table
        // afterwards thus comes from the editor's correction on opening.
        tick(e, P::BatteryId);
        okSaved(e);
    });
    EXPECT_EQ(stored("4420p", "In117", "Input Modules"), "2");
    editApm<P>("Out305", [&](P &e) {
        // The output at 305 needs the first output module, so 0 is missing from this list. The
        // input list still starts at 0 because no input is defined.
        EXPECT_EQ(items(e, P::OutputModulesId), numbers(1, 16));
        EXPECT_EQ(items(e, P::InputModulesId), numbers(0, 8));
        e.closeWindow(ui::IdCancel);
    });

    // A single door with egress and its tamper point: the door takes two inputs.
    addApm("4420p", "Single", {{"Address", "5"}}, {{"Egress", "Y"}});
    addInput("<Tamper>", "North", "Single", "9");
    addDoor("Front", "North", "Single", "20");
    // A dual door with both doors: each takes an output.
    addApm("4420p", "Dual", {{"Address", "7"}, {"Dual Door", "Y"}});
    addDoor("D1", "North", "Dual", "20");
    addDoor("D2", "North", "Dual", "21");
    selectNetwork("North");
    // One module count tried on one APM. The limit is the built-in points plus the modules'
    // points, less what the doors take.
    struct Case {
        const char *apm, *modules;
        int list, kind, newId, most; // New allowed while the list holds fewer than most (+ tamper)
    };
    // Single has 8 built-in inputs less 2 for its door, so 6, and two modules add 2 x 8 for 22.
    // Dual has 4 outputs less one for each of its two doors, so 2, and one module adds 4 for 6.
    for (const Case &c : {Case{"Single", "0", P::InputModulesId, P::InputKind, P::NewInputId, 6},
                          Case{"Single", "2", P::InputModulesId, P::InputKind, P::NewInputId, 22},
                          Case{"Dual", "0", P::OutputModulesId, P::OutputKind, P::NewOutputId, 2},
                          Case{"Dual", "1", P::OutputModulesId, P::OutputKind, P::NewOutputId, 6}}) {
        const std::string what = std::string(c.apm) + " with " + c.modules + " modules";
        editApm<P>(c.apm, [&](P &e) {
            chooseBox(e, c.list, c.modules);
            // The tamper point is listed among the inputs but does not use up the limit, so it is
            // taken off before comparing. Output lists have no such entry.
            const int tamper = c.kind == P::InputKind ? 1 : 0;
            const int entries = e.PointList(c.kind)->GetCount() - tamper;
            EXPECT_EQ(on(e, c.newId), entries < c.most) << what << ", " << entries << " entries";
            // Entries up to the limit, as the lists would hold them.
            for (int i = entries; i < c.most + 1; ++i) {
                // The loop runs one step past the last allowed entry. With most at 6, New must be
                // on for 0 to 5 entries and off at 6.
                EXPECT_EQ(on(e, c.newId), i < c.most) << what << ", " << i << " entries";
                e.PointList(c.kind)->AddString(QString("X%1").arg(i));
                // The entries go straight into the list control, so the editor has to be asked to
                // count again before the next pass looks at the New button.
                e.RefreshPointCounts();
            }
            // Cancelled so that the made-up entries are not saved. The next case opens the same
            // APM again and must find its real points.
            e.closeWindow(ui::IdCancel);
        });
    }
}

TEST_P(Apm4420pTest, SupervisionForgivenessAndTheKeypadRule) {
    openNorth();
    // A stored pair and what the form should show for it: the two supervision boxes and the text
    // of the forgiveness hour.
    struct Case {
        const char *supervised, *forgiveness;
        bool module, apm;
        const char *shown;
    };
    // Supervised is a sum, 1 for the module box and 2 for the APM box, so 3 ticks both.
    // Forgiveness is an hour from 0 to 23. A stored 0 is midnight and differs from an empty field,
    // while 30 is out of range and shows as none.
    const Case cases[] = {{"3", "0", true, true, "12:00 am"},
                          {"2", "12", false, true, "12:00 pm"},
                          {"1", "23", true, false, "11:00 pm"},
                          {"0", "30", false, false, "<none>"},
                          {"0", "", false, false, "<none>"}};
    // Each APM gets an address of its own. The names are unique too, being built from the stored
    // pair, for example S2F12.
    int address = 1;
    for (const Case &c : cases)
        addApm("4420p", std::string("S") + c.supervised + "F" + c.forgiveness, {{"Address", std::to_string(address++)}, {"Anti Passback", "Y"}},
               {{"Supervised", c.supervised}, {"Passback Forgiveness", c.forgiveness}});
    selectNetwork("North");
    for (const Case &c : cases) {
        const std::string name = std::string("S") + c.supervised + "F" + c.forgiveness;
        editApm<P>(name, [&](P &e) {
            EXPECT_EQ(ticked(e, P::SupervisedModuleId), c.module) << name;
            EXPECT_EQ(ticked(e, P::SupervisedApmId), c.apm) << name;
            EXPECT_EQ(selected(e, P::ForgiveId), c.shown) << name;
            EXPECT_TRUE(on(e, P::ForgiveId)) << name << ": anti-passback is on";
            tick(e, P::BatteryId);
            okSaved(e);
        });
        const bool hour = std::string(c.shown) != "<none>";
        EXPECT_EQ(stored("4420p", name, "Passback Forgiveness"), hour ? c.forgiveness : "") << name;
    }
    // Both boxes unticked store 0; anti-passback off greys the hour and shows none.
    editApm<P>("S3F0", [&](P &e) {
        // tick flips a box. This APM was stored with 3, so both boxes start ticked and these two
        // calls clear them, which takes the sum down to 0.
        tick(e, P::SupervisedModuleId);
        tick(e, P::SupervisedApmId);
        tick(e, P::AntiPassbackId);
        EXPECT_FALSE(on(e, P::ForgiveId));
        EXPECT_EQ(selected(e, P::ForgiveId), "<none>");
        // The keypad: off takes the exit keypad with it and greys index and schedule.
        tick(e, P::KeypadId);
        // The exit keypad box is usable only while the keypad is on, hence the order: keypad on,
        // exit keypad on, then keypad off again to see it take the other with it.
        tick(e, P::ExitKeypadId);
        EXPECT_TRUE(ticked(e, P::ExitKeypadId));
        tick(e, P::KeypadId);
        EXPECT_FALSE(ticked(e, P::ExitKeypadId));
        for (int id : std::initializer_list<int>{P::ExitKeypadId, P::KeypadIndexId, P::KeypadScheduleId})
            EXPECT_FALSE(on(e, id)) << id;
        okSaved(e);
    });
    EXPECT_EQ(stored("4420p", "S3F0", "Supervised"), "0");
    EXPECT_EQ(stored("4420p", "S3F0", "Passback Forgiveness"), "");
    EXPECT_EQ(stored("4420p", "S3F0", "Exit Keypad"), "N");
    EXPECT_EQ(stored("4420p", "S3F0", "Keypad Enabled"), "N");
}

// Follows one APM's use of a keypad schedule through its zone rows: taken when new, left alone by
// an unrelated save, and moved when another schedule is chosen.
TEST_P(Apm4420pTest, TheKeypadScheduleTakesAndGivesBackItsZones) {
    openNorth();
    addSchedule("Nights", "1", "Nights 1");
    addSchedule("Weekend", "2", "Weekend 1");
    addSchedule("Doors", "7", "Doors 1"); // not a keypad schedule
    openList();
    selectNetwork("North");
    newApm<P>("4420p", APMType::SingleId, [&](P &e) {
        // The two fixed choices come first, then the schedules numbered 1 and 2. The one numbered
        // 7 is not offered.
        EXPECT_EQ(items(e, P::KeypadScheduleId), (QStringList{"<Always>", "<Never>", "Nights", "Weekend"}));
        EXPECT_EQ(selected(e, P::KeypadScheduleId), "<Never>");
        name(e, "K");
        tick(e, P::KeypadId);
        chooseBox(e, P::KeypadScheduleId, "Nights");
        okSaved(e);
    });
    EXPECT_EQ(zones("K"), "Nights 1 1") << "a new APM adds its use";
    editApm<P>("K", [&](P &e) {
        // Only the battery changes here. A save that attached the schedule again would raise the
        // count and show "Nights 1 2".
        tick(e, P::BatteryId);
        okSaved(e);
    });
    EXPECT_EQ(zones("K"), "Nights 1 1") << "unchanged: neither";
    editApm<P>("K", [&](P &e) {
        chooseBox(e, P::KeypadScheduleId, "Weekend");
        okSaved(e);
    });
    // Looks for the entry with a count of 1, so the check holds whether the old zone row is
    // emptied or its count goes down.
    EXPECT_EQ(zones("K").find("Nights 1 1"), std::string::npos) << zones("K");
    EXPECT_NE(zones("K").find("Weekend 1 1"), std::string::npos) << zones("K");
    EXPECT_EQ(stored("4420p", "K", "Keypad Time Schedule"), "Weekend");
}

// Every general zone of the APM in use: the keypad schedule is saved, and the operator is told
// it has no zone rather than the save passing as if the panel would keep it.
TEST_P(Apm4420pTest, AKeypadScheduleThatFindsNoFreeZoneIsTold) {
    openNorth();
    addSchedule("Weekend", "2", "Weekend 1");
    addApm("4420p", "K");
    // Fills 22 zones, the letters A to Z without I, J, K and S. Each holds a different interval
    // with one use, so no row can be shared with "Weekend 1" and none is empty.
    for (char zone = 'A'; zone <= 'Z'; ++zone)
        if (!std::strchr("IJKS", zone))
            addRow<pxAPMZone, pxAPMZoneRecord>({{"Name", "K"}, {"Network", "North"}, {"Door", "1"},
                                               {"Zone", std::string(1, zone)},
                                               {"Interval", std::string("Other ") + zone},
                                               {"Count", "1"}, {"Modified", "N"}});
    openList();
    selectNetwork("North");
    // Records the message boxes raised from here on. It has to exist before the editor saves, as
    // the notice comes during Ok.
    ui::BoxRecorder boxes;
    editApm<P>("K", [&](P &e) {
        tick(e, P::KeypadId);
        chooseBox(e, P::KeypadScheduleId, "Weekend");
        // The save must go through even though the zone is missing. The notice informs the
        // operator and does not keep the editor open.
        okSaved(e);
    });
    EXPECT_EQ(stored("4420p", "K", "Keypad Time Schedule"), "Weekend");
    EXPECT_EQ(zones("K").find("Weekend"), std::string::npos) << zones("K");
    ASSERT_EQ(boxes.boxes.size(), 1u) << "the missing zone is told";
    EXPECT_NE(boxes.boxes[0].text.find("\"Weekend\" is saved without a zone: no zone is free"), std::string::npos)
        << boxes.boxes[0].text;
}

// A zone write the table refuses, detaching the old keypad schedule or attaching the new one,
// undoes the whole save: the APM's rows and zones stay as they were, the operator gets the
// database error and the editor stays open. Without the refusal the same save goes through.
TEST_P(Apm4420pTest, ARefusedKeypadZoneWriteLeavesTheApmAsItWasAndIsTold) {
    openNorth();
    addSchedule("Nights", "1", "Nights 1");
    addSchedule("Weekend", "2", "Weekend 1");
    openList();
    selectNetwork("North");
    newApm<P>("4420p", APMType::SingleId, [&](P &e) {
        name(e, "K");
        tick(e, P::KeypadId);
        chooseBox(e, P::KeypadScheduleId, "Nights");
        okSaved(e);
    });
    ASSERT_EQ(zones("K"), "Nights 1 1");
    // Remembered so that a second, unrelated field can show whether the model row was written. The
    // schedule alone would not reveal a save that was half undone.
    const std::string battery = stored("4420p", "K", "Has Battery");
    {
        ui::BoxRecorder boxes;
        editApm<P>("K", [&](P &e) {
            tick(e, P::BatteryId);
            chooseBox(e, P::KeypadScheduleId, "Weekend");
            {
                // Zone writes are refused only within this block, around the Ok. The table accepts
                // them again before the editor is cancelled and for the later save.
                RefusedTable refused{pxAPMZone()};
                // Checks that the refusal is really in force. Without it the save would succeed
                // and the checks below would blame the editor.
                ASSERT_TRUE(refused.refuses());
                e.closeWindow(ui::IdOk);
            }
            EXPECT_TRUE(e.isRunning()) << "the editor stays open";
            // The failed save left the editor running, so it has to be closed for the press in
            // editApm to return.
            e.closeWindow(ui::IdCancel);
        });
        ASSERT_FALSE(boxes.boxes.empty()) << "the refused zone is told";
        // rfind with position 0 tests for a prefix: the last box must begin with this text,
        // whatever number and wording follow.
        EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
    }
    EXPECT_EQ(stored("4420p", "K", "Keypad Time Schedule"), "Nights") << "the model row as it was";
    EXPECT_EQ(stored("4420p", "K", "Has Battery"), battery);
    EXPECT_EQ(zones("K"), "Nights 1 1") << "no use given back or taken";
    // Repeats the very same edit with the table accepting writes. This shows that the refusal, and
    // not the edit, was what stopped the first attempt.
    editApm<P>("K", [&](P &e) {
        tick(e, P::BatteryId);
        chooseBox(e, P::KeypadScheduleId, "Weekend");
        okSaved(e);
    });
    EXPECT_EQ(stored("4420p", "K", "Keypad Time Schedule"), "Weekend");
    EXPECT_NE(stored("4420p", "K", "Has Battery"), battery);
    EXPECT_EQ(zones("K").find("Nights 1 1"), std::string::npos) << zones("K");
    EXPECT_NE(zones("K").find("Weekend 1 1"), std::string::npos) << zones("K");
}

// Another station changes the APM while its editor is open: a rename from that editor would
// overwrite the change, so it is refused with the database error and the editor stays open;
// a rename of an unchanged APM goes through.
TEST_P(Apm4420pTest, ARenameOfAnApmChangedMeanwhileIsRefused) {
    openNorth();
    addApm("4420p", "K");
    openList();
    selectNetwork("North");
    {
        ui::BoxRecorder boxes;
        boxes.answers = {ui::AnswerYes, ui::AnswerYes}; // the two rename questions
        editApm<P>("K", [&](P &e) {
            // Plays the other station: its own table objects change the row after the editor has
            // read it. Only name and network are filled in to find the row, and the change itself
            // is made in the callback.
            APMTables tables;
            auto row = NewModelRow(ApmModelCode("4420p"));
            pxSetText(*row, apmfield::Name, "K");
            pxSetText(*row, apmfield::Network, "North");
            ASSERT_TRUE(tables.ModelTable(ApmModelCode("4420p"))->Modify(*row, [](pxRecord &r) {
                pxSetText(r, apmfield::SiteCodes, "77");
                return true;
            }));
            // The rename starts from what the editor read earlier, where Site Codes is not yet 77.
            // Letting it through would carry the old value to the new name.
            name(e, "L");
            e.closeWindow(ui::IdOk);
            EXPECT_TRUE(e.isRunning()) << "the editor stays open";
            e.closeWindow(ui::IdCancel);
        });
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text.rfind("Database error #: ", 0), 0u) << boxes.boxes.back().text;
    }
    EXPECT_EQ(stored("4420p", "K", "Site Codes"), "77") << "the other station's change is kept";
    // No copy may be left behind under the new name, so a refused rename must not stop halfway
    // between the two rows.
    EXPECT_EQ(stored("4420p", "L", "Site Codes"), "<no row>");
    pxAPMRecord apm;
    EXPECT_TRUE(pxAPM().FindWhere(apm, {{pxAPMRecord::Index("Name"), "K"}, {pxAPMRecord::Index("Network"), "North"}}))
        << "the apm row keeps its name";
    ui::BoxRecorder boxes;
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    // The list is opened again and the editor after it, so this attempt starts from the row that
    // already holds 77. The value must then move along with the name.
    openList();
    selectNetwork("North");
    editApm<P>("K", [&](P &e) {
        name(e, "L");
        okSaved(e);
    });
    EXPECT_EQ(stored("4420p", "L", "Site Codes"), "77");
    EXPECT_EQ(stored("4420p", "K", "Site Codes"), "<no row>");
}

TEST_P(Apm4420pTest, ANewApmWithoutDefaultsAndWithThem) {
    openNorth();
    // There is no defaults section here, so the form shows its built-in values. Only the keypad
    // index is set, as it comes from the database preferences.
    writeIni("[Database Prefs]\nKPIndex=42\n");
    openList();
    selectNetwork("North");
    newApm<P>("4420p", APMType::SingleId, [&](P &e) {
        EXPECT_TRUE(e.windowTitle().endsWith("New 4420p Single Door")) << e.windowTitle().toStdString();
        EXPECT_EQ(e.control<QLineEdit>(P::NameId)->text(), "Name");
        EXPECT_EQ(selected(e, P::AddressId), "1");
        EXPECT_EQ(selected(e, P::BufferedId), "100");
        EXPECT_EQ(selected(e, P::TimeoutId), "0");
        EXPECT_EQ(selected(e, P::InputModulesId) + "/" + selected(e, P::OutputModulesId), "0/0");
        EXPECT_TRUE(ticked(e, P::BatteryId));
        EXPECT_EQ(e.control<QLineEdit>(P::KeypadIndexId)->text(), "42");
        EXPECT_FALSE(ticked(e, P::KeypadId));
        // These depend on boxes that are off in a fresh form: the exit keypad, index and schedule
        // on the keypad, and the forgiveness hour on anti-passback.
        for (int id : std::initializer_list<int>{P::ExitKeypadId, P::KeypadIndexId, P::KeypadScheduleId, P::ForgiveId, P::OccupancyId})
            EXPECT_FALSE(on(e, id)) << id;
        EXPECT_EQ(selected(e, P::PanicOnId) + "/" + selected(e, P::PanicTimeoutId), "0/0");
        EXPECT_EQ(selected(e, P::KeypadScheduleId), "<Never>");
        EXPECT_EQ(selected(e, P::ForgiveId), "<none>");
        // Accepts either the standard Wiegand flag or no format flag at all. What it rules out is
        // a new APM that starts as magnetic stripe or custom Wiegand.
        EXPECT_TRUE(e.CardFormat().standardWiegand || (!e.CardFormat().magStripe && !e.CardFormat().customWiegand));
        EXPECT_EQ(e.Occupancy().outputRelay, 2);
        for (int id : std::initializer_list<int>{P::NoStrikeId, P::LimitedUseId, P::TimedId, P::SentinelId, P::NoSiteCodeId})
            EXPECT_FALSE(on(e, id)) << id << " is a 4420k's";
        e.closeWindow(ui::IdCancel);
    });
    // The totals and the capacity of the empty form follow its defaults.
    writeIni("[APM Defaults]\nInput Modules=2\nOutput Modules=3\nKeypad Enabled=Y\nCard Format=B,2-5,6-15,;,D16,F17\n"
             "Site Codes=*\n[Database Prefs]\n");
    ui::BoxRecorder boxes;
    newApm<P>("4420p", APMType::SingleId, [&](P &e) {
        // Two input modules of eight give 16 and three output modules of four give 12. Both
        // figures must be right on opening, without the operator touching a combo.
        EXPECT_EQ(shownText(e, P::InputsModuleId), "16");
        EXPECT_EQ(shownText(e, P::OutputsModuleId), "12");
        EXPECT_EQ(shownText(e, P::CapacityId), "8192");
        // The preferences section no longer has a KPIndex, so the index falls back to 0.
        EXPECT_EQ(e.control<QLineEdit>(P::KeypadIndexId)->text(), "0");
        EXPECT_TRUE(ticked(e, P::NoSiteCodeId));
        for (int id : std::initializer_list<int>{P::ExitKeypadId, P::KeypadIndexId, P::KeypadScheduleId})
            EXPECT_TRUE(on(e, id)) << id;
        e.closeWindow(ui::IdCancel);
    });
    // The text after << is evaluated only when the check fails, so boxes[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(boxes.boxes.empty()) << "no report: " << boxes.boxes[0].text;
}

TEST_P(Apm4420pTest, TheFourTwentyKCapacity) {
    openNorth();
    struct Case {
        const char *what;
        int doorKind;
        bool elevator;
        std::vector<int> ticks;
        const char *timed, *buffered, *custom, *capacity;
    };
    // Capacity is 57344 divided by the bytes per card, rounded down. Five bytes give 11468, and
    // anti-passback adds one for 9557, for a single and a dual door alike. The elevator's options
    // come to 16 bytes and give 3584, the custom format's 4 give 14336. With 1700 buffered events
    // 8192 goes off first: 49152 / 5 = 9830.
    const Case cases[] = {
        {"Wiegand single 100", APMType::SingleId, false, {}, "<none>", "100", "", "11468"},
        {"Wiegand single 1700", APMType::SingleId, false, {}, "<none>", "1700", "", "9830"},
        {"anti-passback single", APMType::SingleId, false, {K::AntiPassbackId}, "<none>", "100", "", "9557"},
        {"anti-passback dual", APMType::DualId, false, {K::AntiPassbackId}, "<none>", "100", "", "9557"},
        {"elevator", APMType::SingleId, true, {K::AntiPassbackId, K::LimitedUseId}, "5", "100", "", "3584"},
        {"custom single", APMType::SingleId, false, {}, "<none>", "100",
         "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25", "14336"},
    };
    int address = 1;
    for (const Case &c : cases) {
        // A floor count above 0 is what makes the APM an elevator. The door cases store 0.
        addApm("4420k", c.what, {{"Address", std::to_string(address++)}, {"Dual Door", c.doorKind == APMType::DualId ? "Y" : "N"}},
               {{"Floors", c.elevator ? "4" : "0"}, {"Custom Wiegand", c.custom}, {"Event Buffer Size", c.buffered}});
    }
    selectNetwork("North");
    ui::BoxRecorder boxes;
    for (const Case &c : cases)
        editApm<K>(c.what, [&](K &e) {
            // The anti-passback box is on no page of an elevator: set as the row would.
            for (int id : c.ticks)
                e.control<QCheckBox>(id)->setChecked(true);
            chooseBox(e, K::TimedId, c.timed);
            // QCheckBox::setChecked emits toggled but not clicked, so the capacity is worked out
            // by an explicit call and does not depend on which signal the editor listens to.
            e.RefreshCardCapacity(false);
            EXPECT_EQ(shownText(e, K::CapacityId), c.capacity) << c.what;
            e.closeWindow(ui::IdCancel);
        });
}

TEST_P(Apm4420pTest, FloorsFollowTheOutputsAndAnElevatorSavesItsResponses) {
    openNorth();
    // Nine floors at four outputs a module need three modules, although the row says 0. The editor
    // must show and save the 3.
    addApm("4420k", "Lift", {{"Address", "1"}}, {{"Floors", "9"}, {"Floor Pulse Time", "5"}});
    addApm("4420k", "High", {{"Address", "2"}}, {{"Floors", "4"}});
    // Floor 1 sits at output 305, so 310 is floor 6. That is more than the 4 floors stored.
    addOutput("F6", "North", "High", "310");
    addApm("4420k", "Door", {{"Address", "3"}},
           {{"Floors", "0"}, {"Valid Access Exception", "Own"}, {"Floor Pulse Time", "9"}});
    selectNetwork("North");
    editApm<K>("Lift", [&](K &e) {
        EXPECT_EQ(items(e, K::FloorsId), numbers(1, 32));
        EXPECT_EQ(selected(e, K::FloorsId), "9");
        EXPECT_EQ(selected(e, K::OutputModulesId), "3");
        // An elevator's output modules follow its floor count, so the operator cannot set them
        // separately.
        EXPECT_FALSE(on(e, K::OutputModulesId));
        EXPECT_FALSE(on(e, K::InputModulesId));
        const std::vector<TTabPage> &pages = e.Tabs()->Pages();
        EXPECT_EQ(e.Tabs()->count(), 3);
        EXPECT_EQ(e.Tabs()->tabText(2), "Elevator");
        EXPECT_EQ(shownText(e, K::OutputListLabelId), "Floors");
        // Five pages exist but only three tabs are shown, so the pages that an elevator does not
        // use are kept and merely left out of the tab bar.
        EXPECT_EQ(pages.size(), 5u);
        okSaved(e);
    });
    EXPECT_EQ(stored("4420k", "Lift", "Output Modules"), "3");
    // These names were not in the seeded row. Saving an elevator fills them in, whereas the door
    // further down keeps its own "Own".
    EXPECT_EQ(stored("4420k", "Lift", "Valid Access Exception"), "Elevator Valid");
    EXPECT_EQ(stored("4420k", "Lift", "InValid Access Exception"), "Elevator Invalid");
    EXPECT_EQ(stored("4420k", "Lift", "Duress Exception"), "Elevator Duress");
    EXPECT_EQ(stored("4420k", "Lift", "Floor Pulse Time"), "5");
    editApm<K>("Lift", [&](K &e) {
        // 32 floors need 32 / 4 = 8 modules, and the module combo must follow at once, before the
        // save.
        chooseBox(e, K::FloorsId, "32");
        EXPECT_EQ(selected(e, K::OutputModulesId), "8");
        okSaved(e);
    });
    EXPECT_EQ(stored("4420k", "Lift", "Output Modules"), "8");
    EXPECT_EQ(stored("4420k", "Lift", "Floors"), "32");
    editApm<K>("High", [&](K &e) {
        EXPECT_EQ(items(e, K::FloorsId), numbers(6, 32));
        EXPECT_EQ(selected(e, K::FloorsId), "6") << "a stored 4 would drop the floor at 310";
        e.closeWindow(ui::IdCancel);
    });
    editApm<K>("Door", [&](K &e) {
        EXPECT_EQ(e.Tabs()->count(), 5);
        tick(e, K::SentinelId);
        okSaved(e);
    });
    // A door has no floors, so saving it resets the seeded pulse time of 9 to 0.
    EXPECT_EQ(stored("4420k", "Door", "Floors") + "/" + stored("4420k", "Door", "Floor Pulse Time"), "0/0");
    EXPECT_EQ(stored("4420k", "Door", "Valid Access Exception"), "Own") << "left as it was";
    EXPECT_EQ(stored("4420k", "Door", "Sentinel Message"), "Y");
}

TEST_P(Apm4420pTest, TheFourTwentyKsOwnBoxes) {
    openNorth();
    // The row holds both a magnetic stripe Card Format and a Custom Wiegand text, so the editor
    // has to pick one of them.
    addApm("4420k", "K", {{"Address", "1"}},
           {{"Floors", "0"}, {"Egress", "Y"}, {"Timed Antipassback", "0"}, {"Site Codes", "12"},
            {"Card Format", "B,2-5,6-15,;,D16,F17"}, {"Custom Wiegand", "A,1,8,9,16,255,0,255,0,F"}});
    selectNetwork("North");
    editApm<K>("K", [&](K &e) {
        EXPECT_TRUE(e.CardFormat().magStripe) << "Card Format comes first";
        EXPECT_EQ(selected(e, K::TimedId), "<none>");
        EXPECT_TRUE(on(e, K::NoStrikeId));
        EXPECT_FALSE(ticked(e, K::NoStrikeId));
        // The box is the reverse of the stored field: ticked is saved as "N" in Open Door On
        // Egress, and unticked as "Y".
        tick(e, K::NoStrikeId);
        // Ticking this replaces the 12 with a * and locks the field. Unticking it later leaves the
        // field empty, as the 12 is not brought back.
        tick(e, K::NoSiteCodeId);
        EXPECT_EQ(e.control<QLineEdit>(K::SiteCodesId)->text(), "*");
        EXPECT_FALSE(on(e, K::SiteCodesId));
        okSaved(e);
    });
    EXPECT_EQ(stored("4420k", "K", "Timed Antipassback"), "0");
    EXPECT_EQ(stored("4420k", "K", "Site Codes"), "*");
    EXPECT_EQ(stored("4420k", "K", "Open Door On Egress"), "N");
    editApm<K>("K", [&](K &e) {
        EXPECT_TRUE(ticked(e, K::NoSiteCodeId));
        tick(e, K::NoSiteCodeId);
        EXPECT_EQ(e.control<QLineEdit>(K::SiteCodesId)->text(), "") << "the * goes";
        EXPECT_TRUE(ticked(e, K::NoStrikeId));
        // Egress was on, so this turns it off. The no-strike box depends on it and must be cleared
        // as well as greyed, which puts Open Door On Egress back to "Y".
        tick(e, K::EgressId);
        EXPECT_FALSE(ticked(e, K::NoStrikeId));
        EXPECT_FALSE(on(e, K::NoStrikeId));
        chooseBox(e, K::TimedId, "15");
        okSaved(e);
    });
    EXPECT_EQ(stored("4420k", "K", "Open Door On Egress"), "Y");
    EXPECT_EQ(stored("4420k", "K", "Site Codes"), "");
    EXPECT_EQ(stored("4420k", "K", "Timed Antipassback"), "15");

    // A new 4420k takes the keys the defaults dialog writes for it.
    writeIni("[APM Defaults]\nEgress=Y\nOpen Door On Egress=Y\nSentinel Message=Y\nTimed Antipassback=10\n"
             "Limited Use Enabled=Y\nSite Codes=*\n");
    openList();
    selectNetwork("North");
    newApm<K>("4420k", APMType::SingleId, [&](K &e) {
        EXPECT_TRUE(e.windowTitle().endsWith("New 4420k Single Door")) << e.windowTitle().toStdString();
        // In the defaults the key works the other way round from the row: Open Door On Egress=Y
        // ticks the box here, while a stored "Y" leaves it unticked.
        EXPECT_TRUE(ticked(e, K::NoStrikeId));
        EXPECT_TRUE(ticked(e, K::SentinelId));
        EXPECT_TRUE(ticked(e, K::LimitedUseId));
        EXPECT_EQ(selected(e, K::TimedId), "10");
        EXPECT_TRUE(ticked(e, K::NoSiteCodeId));
        EXPECT_FALSE(ticked(e, K::BatteryId)) << "a 4420k's battery default is N";
        // 3 + 2 + 4 limited use + 2 timed
        EXPECT_EQ(shownText(e, K::CapacityId), std::to_string(57344 / 11));
        e.closeWindow(ui::IdCancel);
    });
}

TEST_P(Apm4420pTest, TypedPartsTakeDigitsUpToTheirWidthAndFloorsOutsideTheListAreRefused) {
    openNorth();
    addApm("4420p", "P", {{"Address", "1"}});
    addApm("4420k", "Lift", {{"Address", "2"}}, {{"Floors", "8"}});
    addOutput("F6", "North", "Lift", "310");
    selectNetwork("North");
    editApm<P>("P", [&](P &e) {
        // Set as a whole text, so the cut to three characters applies even when nothing is typed
        // key by key.
        type(e, P::PanicOnId, "1234");
        EXPECT_EQ(combo(e, P::PanicOnId).GetText(), "123");
        // Keys as the operator types them: the letters are dropped.
        combo(e, P::PanicTimeoutId).lineEdit()->clear();
        QTest::keyClicks(combo(e, P::PanicTimeoutId).lineEdit(), "4x;5");
        EXPECT_EQ(combo(e, P::PanicTimeoutId).GetText(), "45");
        // The index field is greyed until the keypad is on, so the box has to be ticked before
        // keys can reach it.
        tick(e, P::KeypadId);
        // The letter is dropped and does not use up a place. The digits 1, 2 and 3 fill the field
        // and the 4 no longer fits.
        QTest::keyClicks(e.control<QLineEdit>(P::KeypadIndexId), "12a34");
        EXPECT_EQ(e.control<QLineEdit>(P::KeypadIndexId)->text(), "123") << "three digits at most";
        okSaved(e);
    });
    EXPECT_EQ(stored("4420p", "P", "Panic On Time"), "123");
    EXPECT_EQ(stored("4420p", "P", "Panic Timeout"), "45");
    EXPECT_EQ(stored("4420p", "P", "Keypad Index Number"), "123");
    ui::BoxRecorder boxes;
    editApm<K>("Lift", [&](K &e) {
        // The output at 310 makes 6 the lowest floor count. 0 and 5 are below it, 33 is above the
        // maximum and the empty text is no number. A 5 would be fine for an elevator without that
        // output.
        for (const char *typed : {"0", "5", "33", ""}) {
            // The same editor stays open through the attempts, so the recorder is emptied each
            // time and the count of 1 belongs to this attempt alone.
            boxes.boxes.clear();
            type(e, K::FloorsId, typed);
            e.closeWindow(ui::IdOk);
            EXPECT_TRUE(e.isRunning()) << "floors \"" << typed << "\"";
            ASSERT_EQ(boxes.boxes.size(), 1u) << typed;
            EXPECT_EQ(boxes.boxes[0].caption + ": " + boxes.boxes[0].text,
                      "APM: Floors Controlled must be from 6 to 32.");
        }
        // The letter is dropped on typing, so the pulse time does not stand in the way of the save
        // that follows.
        QTest::keyClicks(combo(e, K::FloorPulseId).lineEdit(), "x");
        type(e, K::FloorsId, "12");
        okSaved(e);
    });
    EXPECT_EQ(stored("4420k", "Lift", "Floors"), "12");
}

TEST_P(Apm4420pTest, FloorGroupsOfAnElevatorAndWhatDeletingAndRenamingDoToThem) {
    openNorth();
    addApm("4420k", "Lift", {{"Address", "1"}}, {{"Floors", "4"}});
    addOutput("Floor 1", "North", "Lift", "305");
    addOutput("Floor 2", "North", "Lift", "306");
    addRow<pxPointGroupType, pxPointGroupTypeRecord>(
        {{"Name", "Upper"}, {"Type", "Floor"}, {"APM", "Lift"}, {"Network", "North"}});
    // Floor 1 belongs to a floor group and to an output group of the same name. Deleting the
    // output must clear both memberships, not just the floor one.
    for (const char *type : {"Floor", "Output"})
        addRow<pxPointGroup, pxPointGroupRecord>(
            {{"Name", "Upper"}, {"Point", "Floor 1"}, {"APM", "Lift"}, {"Network", "North"}, {"Type", type}});
    // Floor 2 is not deleted, so the group still has a member for the rename below to carry along.
    addRow<pxPointGroup, pxPointGroupRecord>(
        {{"Name", "Upper"}, {"Point", "Floor 2"}, {"APM", "Lift"}, {"Network", "North"}, {"Type", "Floor"}});
    selectNetwork("North");
    ui::BoxRecorder boxes;
    bool listed = false;
    editApm<K>("Lift", [&](K &e) {
        // Queued from inside the editor's own driver, before the click, as the group list opens on
        // top of the editor. The result goes into a flag that is checked after the click.
        ui::queueDialogDriver([&](ui::Dialog &groups) {
            auto *list = dynamic_cast<PointGroupDialog *>(&groups);
            listed = list != nullptr;
            groups.closeWindow(ui::IdOk);
        });
        e.notify(K::FloorGroupsId, ui::Notify::Clicked);
        EXPECT_TRUE(listed) << "the floor-group list opened";
        // Answers the question that the delete asks.
        boxes.answers = {ui::AnswerYes};
        e.PointList(K::OutputKind)->SetSelIndex(e.PointList(K::OutputKind)->FindExactString("Floor 1"));
        e.notify(K::DeleteOutputId, ui::Notify::Clicked);
        e.closeWindow(ui::IdOk);
    });
    pxPointGroupRecord member;
    // Searched by point name alone, so a membership of either type left behind would be found.
    EXPECT_FALSE(pxPointGroup().FindWhere(member, {{pxPointGroupRecord::Index("Point"), "Floor 1"}}))
        << "its floor and output memberships went";
    // A rename carries the floor groups' headers and members.
    boxes.answers = {ui::AnswerYes, ui::AnswerYes};
    editApm<K>("Lift", [&](K &e) {
        name(e, "Car");
        okSaved(e);
    });
    pxPointGroupTypeRecord header;
    EXPECT_TRUE(pxPointGroupType().FindWhere(header, {{pxPointGroupTypeRecord::Index("APM"), "Car"}}));
    // Floor 2's membership must now be under the new name, and the next check makes sure that none
    // is left under the old one.
    EXPECT_TRUE(pxPointGroup().FindWhere(member, {{pxPointGroupRecord::Index("APM"), "Car"}}));
    EXPECT_FALSE(pxPointGroup().FindWhere(member, {{pxPointGroupRecord::Index("APM"), "Lift"}}));
}

// Runs every test above twice, once with false and once with true, and engineName turns the value
// into the test's name. Expectations therefore have to hold on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, Apm4420pTest, ::testing::Values(false, true), engineName);
