#pragma once
// EvCmntDialog: "Comment Event", where the operator writes an event's comment. It shows the
// comment the event has and, on OK, gives the edited text back to the event, which then asks
// the event manager to store it.
#include "platform/ui/dialog.h"

#include <cstdint>
#include <string>

namespace orvessa::client {

class EvEvent;

class EvCmntDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 203, CommentEditId = 130, HelpButtonId = 9;
    static constexpr int CommentLimit = 255;
    static constexpr std::uint32_t HelpContext = 513;
    static constexpr const char *HelpProperty = "BravocHelp";

    EvCmntDialog(QWidget *parent, EvEvent &event);

    void closeWindow(int code) override;
    void CmHelp();

protected:
    void setupWindow() override;

private:
    EvEvent &event_;
    std::string comment_;
};

} // namespace orvessa::client
