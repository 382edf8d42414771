#pragma once
// The APMs command as the operator runs it: the hardware-setup program's windows with an
// operator logged on, the list over its twelve tables, and the editors driven as they open.
// Commands the queue sends arrive at the I/O server's slot, read as "verb path". A case
// starts the program (openShell) before it adds rows.
#include "dbshell/zones/apm_model.h"
#include "hardware/apm/apm_dialog.h"
#include "hardware/apm/apm_edit_old.h"
#include "platform/ui/list_controls.h"
#include "tests/hardware/networks/network_fixture.h"

#include <QAbstractButton>
#include <QRadioButton>

namespace orvessa::test {

// Each case runs on table files and on the SQL server; rows are added once the program runs,
// through its own connection.
class ApmTest : public NetworkTest, public ::testing::WithParamInterface<bool> {
protected:
    bool onSqlServer() const override { return GetParam(); }
    void TearDown() override {
        list_.reset();
        apmTables_.reset();
        NetworkTest::TearDown();
    }

    APMDialog &openList(const std::string &user = "CHANGER") {
        if (!tables_)
            openShell(user);
        apmTables_ = std::make_unique<APMTables>();
        list_ = std::make_unique<APMDialog>(&window(), *apmTables_);
        list_->create();
        QTest::qWait(10);
        return *list_;
    }
    APMDialog &list() { return *list_; }

    // Fields by their display names, found in the row's layout (the SQL server's column
    // names differ).
    template <typename Row> static void setByName(pxRecord &row, const Fields &fields) {
        for (const auto &[field, value] : fields) {
            const int at = schema::fieldIndex(Row::Layout.fields, field);
            ASSERT_GE(at, 0) << field;
            pxSetText(row, at, value);
        }
    }
    static void addNetwork(const std::string &name, const Fields &fields = {}) {
        pxNetworkRecord row;
        setByName<pxNetworkRecord>(row, {{"Name", name}, {"Type", "Direct"}, {"Protocol", "4420e"},
                                         {"Comm Port", "COM1:"}, {"In Use", "N"}});
        setByName<pxNetworkRecord>(row, fields);
        ASSERT_TRUE(pxNetwork().Insert(row)) << name;
    }
    // An APM as an earlier run left it: its apm row and its model's row.
    static void addModelApm(const std::string &model, const std::string &name, const std::string &network,
                            const Fields &apmFields = {}, const Fields &modelFields = {}) {
        pxAPMRecord row;
        setByName<pxAPMRecord>(row, {{"Name", name}, {"Network", network}, {"Address", "1"}, {"Type", model},
                                     {"Dual Door", "N"}, {"Enabled", "Y"}, {"Anti Passback", "N"},
                                     {"Initialized", "Y"}, {"Modified", "N"}});
        setByName<pxAPMRecord>(row, apmFields);
        ASSERT_TRUE(pxAPM().Insert(row)) << name;
        APMTables tables;
        const int code = ApmModelCode(model.c_str());
        auto modelRow = NewModelRow(code);
        pxSetText(*modelRow, 0, name);
        pxSetText(*modelRow, 1, network);
        setByName<pxAPM4420kRecord>(*modelRow, modelFields);
        ASSERT_TRUE(tables.ModelTable(code)->Insert(*modelRow)) << name;
    }
    static void addPointAt(const std::string &name, const std::string &network, const std::string &apmName,
                           const std::string &address, const std::string &type, const std::string &enabled = "Y") {
        pxPointRecord row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        row.SetText("APM", apmName);
        row.SetText("Address", address);
        row.SetText("Type", type);
        row.SetText("Enabled", enabled);
        ASSERT_TRUE(pxPoint().Insert(row)) << name;
    }
    static std::optional<pxAPM4420Record> model4420(const std::string &name, const std::string &network) {
        pxAPM4420Record row;
        row.SetText("Name", name);
        row.SetText("Network", network);
        return pxAPM4420().Find(row) ? std::optional(row) : std::nullopt;
    }

    // A 4420's settings as its editor stores them.
    static Fields settled4420() {
        return {{"Event Buffer Size", "100"}, {"Duplicate Timeout", "0"}, {"Max Occupancy", "0"},
                {"Current Occupancy", "0"},   {"Disable Entry Head", "N"}, {"Max Occupancy Output", "2"},
                {"Egress", "N"},              {"Exit Keypad", "N"}};
    }

    // A row of any table by its field names.
    template <typename Table, typename Row> static void addRow(const Fields &fields) {
        Row row;
        setByName<Row>(row, fields);
        ASSERT_TRUE(Table().Insert(row)) << Table().TableName();
    }
    static void addDoor(const std::string &name, const std::string &network, const std::string &apmName,
                        const std::string &address, const std::string &hash = "") {
        addRow<pxPoint, pxPointRecord>({{"Name", name}, {"Network", network}, {"APM", apmName}, {"Address", address},
                                        {"Type", "Access"}, {"Hash Number", hash}, {"Enabled", "Y"}});
        addRow<pxAccessPoint, pxAccessPointRecord>(
            {{"Name", name}, {"Network", network}, {"APM", apmName}, {"Strike Point", address == "20" ? "301" : "303"}});
    }
    static void addInput(const std::string &name, const std::string &network, const std::string &apmName,
                         const std::string &address) {
        addRow<pxPoint, pxPointRecord>({{"Name", name}, {"Network", network}, {"APM", apmName}, {"Address", address},
                                        {"Type", "Input"}, {"Enabled", "Y"}});
        addRow<pxInputPoint, pxInputPointRecord>({{"Name", name}, {"Network", network}, {"APM", apmName}});
    }
    static void addOutput(const std::string &name, const std::string &network, const std::string &apmName,
                          const std::string &address) {
        addRow<pxPoint, pxPointRecord>({{"Name", name}, {"Network", network}, {"APM", apmName}, {"Address", address},
                                        {"Type", "Output"}, {"Enabled", "Y"}});
        addRow<pxOutputPoint, pxOutputPointRecord>({{"Name", name}, {"Network", network}, {"APM", apmName}});
    }

    // Controls of an open editor.
    static std::string shownText(ui::Dialog &e, int id) { return e.control<QLabel>(id)->text().toStdString(); }
    static bool on(ui::Dialog &e, int id) { return e.control(id)->isEnabled(); }
    static bool ticked(ui::Dialog &e, int id) { return e.control<QCheckBox>(id)->isChecked(); }
    static void tick(ui::Dialog &e, int id) {
        auto *b = e.control<QCheckBox>(id);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // As the operator chooses: the box tells the editor.
    static void chooseBox(ui::Dialog &e, int id, const std::string &text) {
        auto *b = e.control<ui::ComboBox>(id);
        b->setCurrentIndex(b->FindExactString(QString::fromStdString(text)));
    }
    // The list's controls.
    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            out << list_->List()->GetString(i);
        return out;
    }
    void selectNetwork(const std::string &name) {
        auto *box = list_->control<ui::ComboBox>(APMDialog::NetworkId);
        box->SetSelIndex(box->FindExactString(QString::fromStdString(name)));
        list_->notify(APMDialog::NetworkId, ui::Notify::SelectionChanged);
    }
    void selectApm(const std::string &name) {
        for (int i = 0; i < list_->List()->GetCount(); ++i)
            if (list_->List()->GetString(i).section('\t', 1, 1).toStdString() == name)
                list_->List()->SetSelIndex(i);
        list_->SelectionChanged();
    }
    void press(int id) { QTest::mouseClick(list_->control<QAbstractButton>(id), Qt::LeftButton); }
    std::string shown(int id) const { return list_->control<QLabel>(id)->text().toStdString(); }

    // The next add question: picks the model and door kind, then OK (or Cancel).
    static void nextType(const std::string &model, int doorKind = APMType::SingleId, bool ok = true) {
        ui::queueDialogDriver([=](ui::Dialog &d) {
            auto *box = d.control<ui::ComboBox>(APMType::ModelId);
            if (!model.empty()) {
                box->SetSelIndex(box->FindExactString(QString::fromStdString(model)));
                d.notify(APMType::ModelId, ui::Notify::SelectionChanged);
            }
            d.control<QRadioButton>(doorKind)->setChecked(true);
            d.closeWindow(ok ? ui::IdOk : ui::IdCancel);
        });
    }
    // The next editor of the two oldest models.
    static void nextEditor(std::function<void(EditOldAPM &)> act) {
        ui::queueDialogDriver([act](ui::Dialog &d) {
            auto *editor = dynamic_cast<EditOldAPM *>(&d);
            ASSERT_NE(editor, nullptr) << "an APM editor opened";
            act(*editor);
        });
    }
    // A new APM of that model through New, the editor filled by act and closed with OK.
    void addThroughList(const std::string &model, int doorKind, std::function<void(EditOldAPM &)> act) {
        nextType(model, doorKind);
        nextEditor([act](EditOldAPM &e) {
            act(e);
            e.closeWindow(ui::IdOk);
            EXPECT_FALSE(e.isRunning()) << "saved";
        });
        press(ExamDialog::NewId);
    }
    void editThroughList(const std::string &name, std::function<void(EditOldAPM &)> act) {
        selectApm(name);
        nextEditor(std::move(act));
        press(ExamDialog::EditId);
    }

    // Editor controls.
    static ui::ComboBox &box(EditOldAPM &e, int id) { return *e.control<ui::ComboBox>(id); }
    static QStringList entries(EditOldAPM &e, int id) {
        QStringList out;
        for (int i = 0; i < box(e, id).GetCount(); ++i)
            out << box(e, id).GetString(i);
        return out;
    }
    static void setBox(EditOldAPM &e, int id, const std::string &text) {
        box(e, id).SetSelIndex(box(e, id).FindExactString(QString::fromStdString(text)));
        e.notify(id, ui::Notify::SelectionChanged);
    }
    static void setName(EditOldAPM &e, const std::string &name) {
        e.control<QLineEdit>(EditOldAPM::NameId)->setText(QString::fromStdString(name));
    }
    // On the button itself: a radio button takes clicks on its circle and label only.
    static void clickRadio(ui::Dialog &d, int id) {
        auto *radio = d.control<QRadioButton>(id);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    static QCheckBox &checkBox(EditOldAPM &e, int id) { return *e.control<QCheckBox>(id); }
    static void click(EditOldAPM &e, int id) {
        QCheckBox &b = checkBox(e, id);
        QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(6, b.height() / 2));
    }

    // What the queue sends now, as "verb path".
    std::vector<std::string> sent() {
        if (TDispatchQueue *queue = ProgramDispatchQueue())
            queue->Send(1000, true);
        return commands();
    }

    std::unique_ptr<APMTables> apmTables_;
    std::unique_ptr<APMDialog> list_;
};

inline std::string engineName(const ::testing::TestParamInfo<bool> &info) {
    return info.param ? "SqlServer" : "TableFiles";
}

} // namespace orvessa::test
