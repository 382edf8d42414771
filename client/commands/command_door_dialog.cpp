/*
 * Lets the operator command a door picked from a tree of APMs and their doors, in place of the
 * base's APM and point lists. Choosing a network rebuilds the tree; choosing a node sets apm_ and
 * point_, which the base's actions use for the target path. UpdateState then reads the door's
 * state code and turns it into a status text and the matching toggle action. The base's list
 * pointers for APMs and points stay null, so what depends on them is replaced here.
 */
#include "client/commands/command_door_dialog.h"

#include "client/commands/command_resources.h"
#include "client/commands/command_schedule_dialog.h"
#include "common/strlist.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvessa::client {

namespace {

// A node's text is read back as at most 49 characters; the name is what follows its first blank.
std::string NameOf(const QTreeWidgetItem *item) {
    // Only the first blank splits: "X Front Door" gives "Front Door". Text without a blank gives
    // an empty name, which UpdateState treats as no door chosen.
    const std::string text = item->text(0).left(49).toStdString();
    const std::size_t blank = text.find(' ');
    return blank == std::string::npos ? std::string() : text.substr(blank + 1);
}

struct DoorState {
    const char *status;
    bool sendsAccess; // the toggle offers "&Access" and sends access; else "Se&cure" and secure
};

// The toggle offers the opposite of the present state: codes 5 and 10 read "Access" and offer
// secure, 3 and 11 read "Secure" and offer access. Code 0, left when no point row was read, falls
// to the default.
DoorState DoorStateOf(std::uint16_t code) {
    switch (code) {
    case 3:
    case 11: return {"Secure", true};
    case 4: return {"ALARM!", true};
    case 5:
    case 10: return {"Access", false};
    case 6: return {"Granting Access", true};
    case 19: return {"AJAR!", true};
    default: return {"Unknown", false};
    }
}

} // namespace

CommandAccessPointDialog::CommandAccessPointDialog(QWidget *parent, CommandLink link)
    : CommandDialog(parent, DoorCommandDialogId, CanPrimary | CanToggle | CanReaderLock | CanShunt, std::move(link)) {
    // Replaces the base's codes 2, 1 and 7, so the inherited toggle sends 5 or 3 and the primary
    // action 6.
    first_ = {"&Access", 5};
    second_ = {"&Secure", 3};
    third_ = {"&Grant Access", 6};
}

// The tree takes the placeholder's rectangle.
void CommandAccessPointDialog::CreateControls() {
    networkList_ = new TpxBox<ui::ComboBox>(this, NetworkListId, networks_);
    QWidget *placeholder = control(TreePlaceholderId);
    tree_ = new QTreeWidget(placeholder);
    tree_->setObjectName(QStringLiteral("control%1").arg(DoorTreeId));
    tree_->setProperty("orvessaControlId", DoorTreeId);
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    auto *fill = new QVBoxLayout(placeholder);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(tree_);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnTreeSelChanged(); });
}

// No APM list: "EvCommand APM" is written at close but not read here.
void CommandAccessPointDialog::Refresh() {
    setWindowTitle(QStringLiteral("Command Door"));
    // The remembered network is chosen here because the base's setupWindow returns early without
    // an APM list. It must be selected before FillPoints, which builds the tree from the selected
    // network.
    FillNetworks();
    SelectRemembered(*networkList_, NetworkKey);
    EnableButtons();
    FillPoints();
}

void CommandAccessPointDialog::FillPoints() {
    apm_.clear();
    point_.clear();
    // Clearing the tree would otherwise signal a changed item and run OnTreeSelChanged in the
    // middle of the rebuild, which also resets the debounce.
    const QSignalBlocker quiet(tree_);
    tree_->clear();
    network_ = SelectedText(networkList_);
    if (network_.empty())
        return;
    StringList apms;
    apms_.GetFieldValuesWhere(apms, pxAPMRecord::Index("Name"), {{pxAPMRecord::Index("Network"), network_}});
    // An APM without doors still gets its node. APMs are top-level items and doors their children;
    // OnTreeSelChanged tells them apart by that.
    for (const nstring &apm : apms) {
        auto *apmNode = new QTreeWidgetItem(tree_, {QString::fromStdString(ApmPrefix + std::string(apm.Text()))});
        StringList doors;
        doors_.GetFieldValuesWhere(doors, pxAccessPointRecord::Index("Name"),
                                   {{pxAccessPointRecord::Index("Network"), network_},
                                    {pxAccessPointRecord::Index("APM"), apm.Text()}});
        for (const nstring &door : doors)
            new QTreeWidgetItem(apmNode, {QString::fromStdString(DoorPrefix + std::string(door.Text()))});
    }
}

// Choosing another door is this dialog's choice of another point: it may act at once.
void CommandAccessPointDialog::OnTreeSelChanged() {
    const QTreeWidgetItem *node = tree_->currentItem();
    // Only a door has a parent; choosing an APM node, or nothing, clears both names so that no
    // earlier door remains the target.
    if (node && node->parent()) {
        apm_ = NameOf(node->parent());
        point_ = NameOf(node);
    } else {
        apm_.clear();
        point_.clear();
    }
    UpdateState();
    // Needed because this class's UpdateState, unlike the base's, does not set the buttons.
    EnableButtons();
    if (debounce_)
        debounce_->Reset();
}

// A new network's tree has no door chosen: the buttons go off with it, or a press would send
// the command to the network's path alone.
void CommandAccessPointDialog::OnNetworkChange(int code) {
    if (code != SelectionChangedCode)
        return;
    FillPoints();
    UpdateState();
    EnableButtons();
}

// Takes only the network from its control; the APM and door names come from the last tree choice,
// so a timer tick keeps the chosen door.
bool CommandAccessPointDialog::UpdateState() {
    network_ = SelectedText(networkList_);
    // Reset on each call, so a code other than 0 comes only from a row read in this call.
    stateCode_ = 0;
    pxNetworkRecord network;
    if (network_.empty()) {
        SetText(NetworkStatusId, "");
        SetText(PointStatusId, "");
    } else if (!ReadNetwork(network) || std::string(network.Text("In Use")) != "Y") {
        SetText(NetworkStatusId, "Disconnected");
        SetText(PointStatusId, "Disconnected");
    } else {
        SetText(NetworkStatusId, network.Text("Type"));
        if (apm_.empty() || point_.empty())
            SetText(PointStatusId, "");
        else
            ReadPointState();
    }
    if (network_.empty() || apm_.empty() || point_.empty()) {
        SetText(ToggleButtonId, "Se&cure");
        toggleSendsFirst_ = false;
        return false;
    }
    ShowDoorState();
    return true;
}

// Caption and flag come from one result, so the button sends what it says: state 4 shows "ALARM!"
// with "&Access" and CmToggleAction sends 5.
void CommandAccessPointDialog::ShowDoorState() {
    const DoorState state = DoorStateOf(stateCode_);
    SetText(PointStatusId, state.status);
    SetText(ToggleButtonId, state.sendsAccess ? "&Access" : "Se&cure");
    toggleSendsFirst_ = state.sendsAccess;
}

// Hands over the path as it stands when the schedule opens, and both toggle codes instead of the
// one the present state would pick.
void CommandAccessPointDialog::CmSchedule() {
    CommandScheduleDialog schedule(this, link_);
    schedule.SetTarget(TargetPath());
    schedule.SetCapabilities(capabilities_);
    schedule.SetPairs({"Access", first_.code}, {"Secure", second_.code}, {"Grant Access", third_.code});
    schedule.execute();
}

} // namespace orvessa::client
