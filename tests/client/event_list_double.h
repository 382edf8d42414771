#pragma once
// An event list of the test's own making for the window's event buttons and alarm, until the
// station's event list is built: its rows, which one is selected, its alarm level, and what
// the window asked of it.
#include "client/client_events.h"

#include <string>
#include <vector>

namespace orvessa::test {

struct TestEvent : client::ClientEvent {
    int actions = 0;
    bool placeholder = false, card = false, automatic = false, acknowledged = false;
    std::vector<std::string> requests; // the user ids of acknowledge requests

    bool IsPlaceholder() const override { return placeholder; }
    int GetActionFlags() const override { return actions; }
    std::string PriorityText() const override { return "High"; }
    bool IsCardEvent() const override { return card; }
    std::string CardText() const override { return "12345 Jane Doe"; }
    std::string AncillaryText() const override { return "Front Door"; }
    bool ShowsAutomatically() const override { return automatic; }
    void RequestAckOrClear(const std::string &userId) override { requests.push_back(userId); }
};

struct TestEventList : client::ClientEventList {
    std::vector<TestEvent> rows;
    int selected = -1;
    int alarm = 0;
    int loads = 0;

    int Count() const override { return static_cast<int>(rows.size()); }
    client::ClientEvent *SelectedEvent() override { return selected < 0 ? nullptr : &rows[selected]; }
    int FirstUnacknowledged() const override {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!rows[i].acknowledged)
                return static_cast<int>(i);
        return -1;
    }
    void SelectRow(int row) override { selected = row; }
    void StartLoadingAlerts() override { ++loads; }
    int ActiveAlarmLevel() const override { return alarm; }
};

} // namespace orvessa::test
