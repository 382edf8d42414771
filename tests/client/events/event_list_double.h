#pragma once
// An event list of the test's own making for the window's event buttons, alarm and the event
// manager's commands, until the station's event list is built: its rows, which one is
// selected, its alarm level, and what the window asked of it.
#include "client/events/client_events.h"

#include <string>
#include <vector>

namespace orvessa::test {

struct TestEvent : client::ClientEvent {
    int actions = 0;
    bool placeholder = false, card = false, automatic = false, acknowledged = false;
    std::string handle;
    int persistentPriority = 1;
    bool listed = true;
    std::vector<std::string> requests; // the user ids of acknowledge requests
    std::vector<std::string> calls;    // what the event manager's commands did to it

    bool IsPlaceholder() const override { return placeholder; }
    int GetActionFlags() const override { return actions; }
    std::string PriorityText() const override { return "High"; }
    bool IsCardEvent() const override { return card; }
    std::string CardText() const override { return "12345 Jane Doe"; }
    std::string AncillaryText() const override { return "Front Door"; }
    bool ShowsAutomatically() const override { return automatic; }
    void RequestAckOrClear(const std::string &userId) override { requests.push_back(userId); }
    // As the event does: acknowledged once; gone when cleared, acknowledged before, or
    // without a persistent priority.
    void Acknowledge(int row, bool clear) override {
        calls.push_back((clear ? "clear " : "ack ") + std::to_string(row));
        if (clear || acknowledged || persistentPriority == 0)
            listed = false;
        acknowledged = true;
    }
    bool IsListed() const override { return listed; }
    void ReloadComment() override { calls.push_back("reload comment"); }
};

struct TestEventList : client::ClientEventList {
    std::vector<TestEvent> rows;
    int selected = -1;
    int alarm = 0;
    int loads = 0;
    std::vector<std::string> calls; // what the window asked, in order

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

    client::ClientEvent *FindByHandle(const std::string &handle, int &row) override {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].handle == handle) {
                row = static_cast<int>(i);
                return &rows[i];
            }
        return nullptr;
    }
    void RefreshEventAt(int row) override { calls.push_back("refresh " + std::to_string(row)); }
    void DropEventAt(int row) override {
        calls.push_back("drop " + rows[static_cast<std::size_t>(row)].handle);
        rows.erase(rows.begin() + row);
    }
    void AddEventFromManager(const std::string &handle, const std::string &text) override {
        calls.push_back("add " + handle + " " + text);
    }
    void AddEventFromDatagram(const std::string &text) override { calls.push_back("datagram " + text); }
};

} // namespace orvessa::test
