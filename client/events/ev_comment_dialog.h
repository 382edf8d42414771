#pragma once
// EvCmntDialog: "Comment Event", where the operator writes an event's comment. It shows the
// comment the event has and keeps the edited text for its caller on OK: the event may be
// cleared at another station while the dialog is open, so the caller gives the text to the
// event only when it is still there.
#include "platform/ui/dialog.h"

#include <cstdint>
#include <string>

namespace orvessa::client {

class EvCmntDialog : public ui::Dialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 203, CommentEditId = 130, HelpButtonId = 9;
    static constexpr int CommentLimit = 255;
    static constexpr std::uint32_t HelpContext = 513;
    static constexpr const char *HelpProperty = "BravocHelp";

    EvCmntDialog(QWidget *parent, const std::string &comment);

    // The comment as edited (after OK), or as it was.
    const std::string &Comment() const { return comment_; }

    void closeWindow(int code) override;
    void CmHelp();

protected:
    void setupWindow() override;

private:
    std::string comment_;
};

} // namespace orvessa::client
