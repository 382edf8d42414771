#pragma once
// The rows the station's events are completed from, as the tests add them to a site's tables
// (the database must be open): responses, points, input points, cards and stored alerts; and
// event texts as the I/O server writes them.
#include "common/pxtables/pxtables.h"

#include <string>

namespace orvessa::test {

// A response: its priority and persistent priority, "Alert", "Auto Display", "Graphics", "Log"
// and "History".
inline void addResponse(const std::string &name, const std::string &priority = "1", const std::string &persistent = "0",
                        const std::string &alert = "Y", const std::string &autoDisplay = "N",
                        const std::string &graphics = "", const std::string &log = "N",
                        const std::string &history = "Y") {
    pxException table;
    pxExceptionRecord row;
    row.SetText("Name", name);
    row.SetText("Priority", priority);
    row.SetText("Persistent Priority", persistent);
    row.SetText("Log", log);
    row.SetText("History", history);
    row.SetText("Alert", alert);
    row.SetText("Graphics", graphics);
    row.SetText("Auto Display", autoDisplay);
    table.Delete(row);
    table.Insert(row);
}

// A point row of that type ("Input", "Output", "Access") at an address.
inline void addPoint(const std::string &name, const std::string &type, const std::string &address,
                     const std::string &network = "Plant", const std::string &apm = "APM1") {
    pxPoint table;
    pxPointRecord row;
    row.SetText("Name", name), row.SetText("Network", network), row.SetText("APM", apm);
    row.SetText("Type", type);
    row.SetText("Address", address);
    table.Delete(row);
    table.Insert(row);
}

inline void addInputPoint(const std::string &name, const std::string &openName, const std::string &openGraphic = "",
                          const std::string &network = "Plant", const std::string &apm = "APM1") {
    pxInputPoint table;
    pxInputPointRecord row;
    row.SetText("Name", name), row.SetText("Network", network), row.SetText("APM", apm);
    row.SetText("Open Name", openName);
    row.SetText("Open Graphic", openGraphic);
    table.Delete(row);
    table.Insert(row);
}

inline void addDoor(const std::string &name, const std::string &graphic, const std::string &network = "Plant",
                    const std::string &apm = "APM1") {
    pxAccessPoint table;
    pxAccessPointRecord row;
    row.SetText("Name", name), row.SetText("Network", network), row.SetText("APM", apm);
    row.SetText("Graphic", graphic);
    table.Delete(row);
    table.Insert(row);
}

inline void addCard(double number, const std::string &holder, const std::string &tracking = "N") {
    const std::string text = std::to_string(static_cast<long long>(number));
    pxCardByNumber numbers;
    pxCardByNumberRecord byNumber;
    byNumber.SetNumber("IntNumber", number);
    byNumber.SetText("Number", text);
    byNumber.SetText("Name", holder);
    numbers.Insert(byNumber);
    pxCard cards;
    pxCardRecord card;
    card.SetText("Number", text);
    card.SetText("Name", holder);
    card.SetText("Tracking", tracking);
    cards.Insert(card);
}

inline void addGraphic(const std::string &name, const std::string &file) {
    pxGraphic table;
    pxGraphicRecord row;
    row.SetText("Name", name);
    row.SetText("Filename", file);
    table.Insert(row);
}

// An event text: response, path, state code, time, point kind, card, text.
inline std::string eventText(const std::string &response, const std::string &path, int code, long long time,
                             int kind = 0, const std::string &card = "0", const std::string &text = "") {
    return response + '\r' + path + '\r' + std::to_string(code) + '\r' + std::to_string(time) + '\r' +
           std::to_string(kind) + '\r' + card + '\r' + text;
}

// A stored alert row as the event manager keeps it.
inline void addAlert(const std::string &handle, const std::string &response, const std::string &flags,
                     long long time, const std::string &state = "4", const std::string &point = "Door1") {
    pxEvAlert table;
    pxAlertRecord row;
    row.SetText("EHandle", handle);
    row.SetText("EName", response);
    row.SetText("Net", "Plant"), row.SetText("Apm", "APM1"), row.SetText("Point", point);
    row.SetText("State", state);
    row.SetText("DLong2", "0");
    row.SetText("TimeStampTrig", std::to_string(time));
    row.SetText("Flags", flags);
    table.Insert(row);
}

} // namespace orvessa::test
