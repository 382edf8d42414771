/*
 * Times the initialize of one simulated panel over a paced line, then replays the same frames raw
 * on a second line. loadRows and makeNetwork prepare the site and the network, start() queues the
 * initialize and notes which packets belong to it, and check() is polled until both times are
 * known. The panel lives on its own thread, and its commands reach the caller through a list
 * guarded by a mutex. Unlike the card download, the baseline can begin only after ours has ended,
 * because its frames are built from what the panel received.
 */
#include "bench/card_download/initialize_download.h"

#include "common/pxtables/pxtables.h"
#include "ioserver/lines/mirp_lines.h"
#include "ioserver/panels/panel_rows.h"

#include <cstdio>
#include <utility>

namespace {

using namespace orvessa;

// Together with the network name, this identifies the panel in every row below and in start(), so
// they must all use the same value.
constexpr const char *kApm = "Door";

template <class Table, class Row> void insertPoint(const std::string &name, const std::string &network) {
    Row row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", kApm);
    Table().Insert(row);
}

// Writes a general point row and then a matching row in the input or output table under the same
// name, network and panel. Address 101 as an input gives the name "In 101", which fits the buffer
// easily.
void addPoint(const std::string &network, int address, bool input) {
    char name[16];
    std::snprintf(name, sizeof name, "%s %03d", input ? "In" : "Out", address);
    pxPointRecord row;
    row.SetText("Name", name);
    row.SetText("Network", network);
    row.SetText("APM", kApm);
    row.SetText("Address", std::to_string(address));
    row.SetText("Type", input ? "Input" : "Output");
    row.SetText("Enabled", "Y");
    row.SetText("Initialized", "Y");
    row.SetText("Modified", "N");
    pxPoint().Insert(row);
    if (input)
        insertPoint<pxInputPoint, pxInputPointRecord>(name, network);
    else
        insertPoint<pxOutputPoint, pxOutputPointRecord>(name, network);
}

} // namespace

// The base class handles the bytes first, so commands() already includes whatever they completed.
// noted_ remembers how far the list has been copied: with 3 noted and 5 present, entries 3 and 4
// are added. This relies on the list only growing.
void InitializeDownload::RecordingPanels::onReceive(std::string_view bytes, const panelsim::Reply &reply) {
    NetworkPanels::onReceive(bytes, reply);
    const std::lock_guard lock(mutex_);
    for (; noted_ < commands().size(); ++noted_)
        taken_.push_back(commands()[noted_]);
}

std::vector<panelsim::PacketPanel::Command> InitializeDownload::RecordingPanels::takeNew() {
    // The exchange empties the list under the lock, so each command is handed out once even while
    // the panel thread is adding more.
    const std::lock_guard lock(mutex_);
    return std::exchange(taken_, {});
}

InitializeDownload::PanelEnd::PanelEnd(int baud) {
    auto model = std::make_unique<RecordingPanels>();
    panels = model.get();
    panels->addPanel(kAddress, false, panelsim::PanelKind::Apm4420k);
    line.setReadRate(baud);
    sim = std::make_unique<panelsim::PanelSimulator>(line, std::move(model));
}

InitializeDownload::InitializeDownload(std::string port, std::string network, int baud, bool atMaximum)
    : port_(std::move(port)), networkName_(std::move(network)), baud_(baud), atMaximum_(atMaximum) {
    // The context object must belong to the running thread before any work is posted through it.
    // The panel is then built over there, so Qt objects it creates belong to that thread, and the
    // device path is copied out in the same blocking call.
    panelContext_.moveToThread(&panelThread_);
    panelThread_.start();
    onPanelThread([this] {
        panel_ = std::make_unique<PanelEnd>(baud_);
        device_ = panel_->line.devicePath();
    });
    baselineLine_.setReadRate(baud_);
    baselineLine_.setReceiver([this](std::string_view bytes) { baselineRead_ += bytes.size(); });
}

InitializeDownload::~InitializeDownload() {
    // The network goes first, while its far end still exists. The panel is destroyed on its own
    // thread, which must happen before quit(), since a blocking call to a stopped event loop would
    // never return.
    network_.reset();
    onPanelThread([this] { panel_.reset(); });
    panelThread_.quit();
    panelThread_.wait();
}

// Waits until the work has finished, so callers may capture local state by reference. Calling it
// from the panel thread itself would deadlock.
void InitializeDownload::onPanelThread(const std::function<void()> &work) {
    QMetaObject::invokeMethod(&panelContext_, work, Qt::BlockingQueuedConnection);
}

void InitializeDownload::loadRows() const {
    pxNetworkRecord net;
    net.SetText("Name", networkName_);
    net.SetText("Type", "Direct");
    net.SetText("Protocol", "4420");
    net.SetText("Baud Rate", std::to_string(baud_));
    net.SetText("Comm Port", port_);
    net.SetText("Site Code", "12");
    net.SetText("Password", "pw12");
    pxNetwork().Insert(net);
    pxAPMRecord apm;
    apm.SetText("Name", kApm);
    apm.SetText("Network", networkName_);
    apm.SetText("Address", std::to_string(kAddress));
    apm.SetText("Type", "4420k");
    apm.SetText("Dual Door", "N");
    apm.SetText("Anti Passback", "N");
    apm.SetText("Enabled", "Y");
    apm.SetText("Reserved", "N");
    apm.SetText("Initialized", "Y");
    apm.SetText("Modified", "N");
    pxAPM().Insert(apm);
    pxAPM4420kRecord model;
    model.SetText("Name", kApm);
    model.SetText("Network", networkName_);
    // Each field is looked up by name in the record's layout, so this list does not depend on
    // column order.
    for (const auto &[field, value] : {std::pair<const char *, const char *>{"Egress", "Y"},
                                       {"Open Door On Egress", "Y"},
                                       {"Event Buffer Size", "2000"},
                                       {"Card Format", "26BIT"},
                                       {"Site Codes", "34,56"},
                                       {"Output Modules", "4"},
                                       {"Input Modules", "8"},
                                       {"Has Battery", "Y"},
                                       {"Supervised", "3"},
                                       {"Keypad Enabled", "Y"},
                                       {"Panic On Time", "5"},
                                       {"Panic Timeout", "30"},
                                       {"Limited Use Enabled", "Y"},
                                       {"Timed Antipassback", "015"},
                                       {"Custom Wiegand", "A,1,8,9,16,255,0,255,0,F;A,1,12,E,0,13,12,O,25"}})
        pxSetText(model, orvessa::schema::fieldIndex(pxAPM4420kRecord::Layout.fields, field), value);
    pxAPM4420k().Insert(model);
    // Inputs count up from 101 and outputs from 301, so the two address ranges stay apart as long
    // as there are no more than 200 inputs.
    for (int input = 1; input <= kInputs; ++input)
        addPoint(networkName_, 100 + input, true);
    for (int output = 1; output <= kOutputs; ++output)
        addPoint(networkName_, 300 + output, false);
}

void InitializeDownload::makeNetwork() {
    ComPortRow row;
    row.id = port_;
    row.type = "Serial";
    row.useDefaults = "Y";
    network_ = std::make_unique<IONetwork>(row.id, row);
    network_->SelectNetwork(networkName_, 0, "");
}

// A packet may be waiting or already sent and unanswered, so both lists are needed to see
// everything in progress.
std::set<std::uint32_t> InitializeDownload::queuedNumbers() const {
    std::set<std::uint32_t> numbers;
    for (const std::uint32_t n : network_->WaitingNumbers())
        numbers.insert(n);
    for (const std::uint32_t n : network_->OutstandingNumbers())
        numbers.insert(n);
    return numbers;
}

void InitializeDownload::start() {
    const std::set<std::uint32_t> before = queuedNumbers();
    panel_->panels->takeNew(); // what came before the initialize
    ChangeApmField(kApm, networkName_, "Initialized", "N");
    clock_.start();
    network_->ApmAt(kAddress)->Initialize();
    // Only numbers that were not there before belong to the initialize: with 7 and 8 before and 7,
    // 8, 9 and 10 after, pending_ becomes 9 and 10, and lines is 2.
    for (const std::uint32_t n : queuedNumbers())
        if (!before.count(n))
            pending_.insert(n);
    lines = pending_.size();
}

void InitializeDownload::check() {
    // Before start() pending_ is empty too, so the test on lines keeps that state from passing for
    // a finished initialize.
    if (oursSeconds == 0 && lines > 0) {
        for (const panelsim::PacketPanel::Command &command : panel_->panels->takeNew())
            if (pending_.erase(command.number))
                frames_ += mirp::FramePacket(command.number, command.text);
        if (pending_.empty()) {
            oursSeconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
            framedBytes = frames_.size();
            baselineLine_.setReadRate(baud_); // no credit saved up while ours ran
            baselineClock_.start();
            writer_ = std::make_unique<RawWriter>(baselineLine_.terminalPath(), frames_);
        }
    }
    // Until the writer exists, both byte counts are 0 and would match, so its presence is tested
    // first.
    if (writer_ && baselineSeconds == 0 && baselineRead_ == framedBytes)
        baselineSeconds = static_cast<double>(baselineClock_.nsecsElapsed()) / 1e9;
}

// Uses the same formula as the card download, so the two printed tables can be compared; an
// unfinished run gives 0.
double InitializeDownload::lineUse(double seconds) const {
    return seconds > 0 ? 100.0 * static_cast<double>(framedBytes) * 10 / baud_ / seconds : 0;
}
