// The stored settings in SYSTEM.INI and the configuration dialog "ZOVCFG" that edits them.
#include "programs/MCIZOV32/config_dialog_resource.h"
#include "programs/MCIZOV32/driver.h"
#include "programs/MCIZOV32/exports.h"

#include "platform/board/zov.h"
#include "platform/mci/mci_driver.h"
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace orvessa::mcizov {

DriverSettings StoredSettings;

namespace {

constexpr const char *kSection = "SparvelMCI";
constexpr const char *kKey = "Config";
constexpr const char *kFile = "SYSTEM.INI";
constexpr int kFirstControlBit = 110, kLastControlBit = 125;
constexpr int kFreezeOnOverlap = 110, kClipOnOverlap = 111;

struct RadioGroup {
    int first, last;
    std::uint16_t DriverSettings::*value;
};

constexpr RadioGroup kGroups[] = {
    {104, 105, &DriverSettings::standard},  {106, 108, &DriverSettings::type},
    {100, 101, &DriverSettings::source},    {160, 162, &DriverSettings::flashType},
    {130, 134, &DriverSettings::flashDelay}, {140, 142, &DriverSettings::grabAlign},
    {150, 151, &DriverSettings::fieldRep},
};

QAbstractButton *Button(ui::Dialog *dialog, int id) { return dialog->control<QAbstractButton>(id); }

void SetCheck(ui::Dialog *dialog, int id, bool on) {
    if (QAbstractButton *b = Button(dialog, id)) {
        const bool exclusive = b->autoExclusive();
        b->setAutoExclusive(false); // so that every button of a group can be cleared
        b->setChecked(on);
        b->setAutoExclusive(exclusive);
    }
}

// The button checked within its group, the others cleared.
void CheckRadioButton(ui::Dialog *dialog, const RadioGroup &group, int checked) {
    for (int id = group.first; id <= group.last; ++id)
        SetCheck(dialog, id, id == checked);
}

void ShowControlWord(ui::Dialog *dialog) {
    for (int id = kFirstControlBit; id <= kLastControlBit; ++id)
        SetCheck(dialog, id, StoredSettings.videoControl >> (id - kFirstControlBit) & 1);
}

void InitCtls(ui::Dialog *dialog) {
    for (const RadioGroup &g : kGroups) {
        const std::uint16_t value = StoredSettings.*g.value;
        CheckRadioButton(dialog, g, g.first + (g.value == &DriverSettings::flashDelay ? value & 0xFF : value));
    }
    ShowControlWord(dialog);
}

void ToggleControlBit(ui::Dialog *dialog, int id) {
    StoredSettings.videoControl ^= static_cast<std::uint16_t>(1u << (id - kFirstControlBit));
    // "Freeze on overlap" and "Clip on overlap" change together.
    if (id == kFreezeOnOverlap || id == kClipOnOverlap) {
        const int other = id == kFreezeOnOverlap ? kClipOnOverlap : kFreezeOnOverlap;
        StoredSettings.videoControl ^= static_cast<std::uint16_t>(1u << (other - kFirstControlBit));
    }
    ShowControlWord(dialog);
}

void Command(ui::Dialog *dialog, int id) {
    if (id == ui::IdOk) {
        SaveParms(0);
        dialog->closeWindow(1);
        return;
    }
    if (id == ui::IdCancel) {
        dialog->closeWindow(0);
        return;
    }
    for (const RadioGroup &g : kGroups)
        if (id >= g.first && id <= g.last) {
            CheckRadioButton(dialog, g, id);
            StoredSettings.*g.value = static_cast<std::uint16_t>(id - g.first);
            return;
        }
    if (id >= kFirstControlBit && id <= kLastControlBit)
        ToggleControlBit(dialog, id);
}

// The seven small groups in two columns and the video control group across both under them, so
// the dialog fits a small screen (the window layer stacks groups one under the other).
void ArrangeGroups(QDialog *dialog) {
    auto *outer = qobject_cast<QVBoxLayout *>(dialog->layout());
    const QList<QGroupBox *> boxes = dialog->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly);
    if (!outer || boxes.size() != 8)
        return;
    const int at = outer->indexOf(boxes.front());
    auto *grid = new QGridLayout;
    grid->setSpacing(outer->spacing());
    for (int i = 0; i < 8; ++i) {
        outer->removeWidget(boxes[i]);
        if (i < 7)
            grid->addWidget(boxes[i], i % 4, i / 4);
        else
            grid->addWidget(boxes[i], 4, 0, 1, 2);
    }
    outer->insertLayout(at, grid);
}

// The dialog hands its set-up and every click to ConfigDlgProc, as its procedure.
class ConfigDialog : public ui::Dialog {
public:
    ConfigDialog(QWidget *parent, Field parameter)
        : ui::Dialog(parent, ConfigDialogResource()), parameter_(parameter) {
        setObjectName(kConfigDialogName);
        ArrangeGroups(this);
        for (const ui::ControlDef &c : ConfigDialogResource().controls)
            if (c.id != ui::IdNone)
                respond(c.id, ui::Notify::Clicked, [this, id = c.id] { ConfigDlgProc(this, kCommand, id, 0); });
        // The window layer lays controls out enabled: the two the video follows anyway are greyed here.
        for (int id : {112, 113})
            if (QWidget *w = control(id))
                w->setEnabled(false);
    }

protected:
    void setupWindow() override {
        ui::Dialog::setupWindow();
        ConfigDlgProc(this, kInitDialog, 0, parameter_);
    }
    void cmOk() override { ConfigDlgProc(this, kCommand, ui::IdOk, 0); }
    void cmCancel() override { ConfigDlgProc(this, kCommand, ui::IdCancel, 0); }

private:
    Field parameter_;
};

} // namespace

void LoadParms() {
    char buffer[128] = {};
    ZOV_GetProfileString(kSection, kKey, "", buffer, sizeof buffer, kFile);
    StoredSettings = ParseConfigText(buffer);
}

void SaveParms(int) { ZOV_WriteProfileString(kSection, kKey, FormatConfigText(StoredSettings).c_str(), kFile); }

Field zovConfig(Field parentWindow, Field parameter) {
    ConfigDialog dialog(mci::windowFromHandle(parentWindow), parameter);
    // A dialog the window layer cancelled itself (nobody at the screen) ends as Cancel does.
    return dialog.execute() == 1 ? 1 : 0;
}

} // namespace orvessa::mcizov

using namespace orvessa::mcizov;

Field ConfigDlgProc(orvessa::ui::Dialog *dialog, unsigned message, std::uintptr_t wParam, Field) {
    switch (message) {
    case kInitDialog:
        LoadParms();
        InitCtls(dialog);
        return 1;
    case kCommand: Command(dialog, static_cast<int>(wParam)); return 1;
    default: return 0;
    }
}
