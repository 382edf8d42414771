/*
 * Runs the comment editor on its own copy of the text, bound to the edit control through the
 * transfer buffer, so the event itself is not touched here. The help context lives in a window
 * property from setup until close, and the Help button reads it from there.
 */
#include "client/events/ev_comment_dialog.h"

#include "custlib/access_frame.h"
#include "platform/ui/help.h"
#include "platform/ui/window.h"

namespace orvessa::client {

namespace {

// The edit is wide enough to read a sentence of the comment at once.
constexpr int CommentEditWidth = 420;

// The edit control carries the 255 limit that EvEvent also applies to a stored comment.
ui::DialogResource commentDialog() {
    using ui::ControlKind;
    return {EvCmntDialog::ResourceId,
            "Comment Event",
            {
                {EvCmntDialog::CommentEditId, ControlKind::Edit, "", ui::StyleNone, EvCmntDialog::CommentLimit,
                 CommentEditWidth},
                {ui::IdOk, ControlKind::DefaultButton, "&OK"},
                {EvCmntDialog::HelpButtonId, ControlKind::PushButton, "&Help"},
                {ui::IdCancel, ControlKind::PushButton, "&Cancel"},
            }};
}

} // namespace

EvCmntDialog::EvCmntDialog(QWidget *parent, const std::string &comment)
    : ui::Dialog(parent, commentDialog()), comment_(comment) {
    transferBuffer().bind(CommentEditId, comment_);
    respond(HelpButtonId, ui::Notify::Clicked, [this] { CmHelp(); });
}

void EvCmntDialog::setupWindow() {
    SetDialogHelpProperty(this, HelpProperty, HelpContext);
    ui::Dialog::setupWindow();
}

void EvCmntDialog::CmHelp() {
    // A value of 0 means no help context is set, and then the button does nothing.
    if (const std::uint32_t context = ui::windowProperty(this, HelpProperty))
        ui::showHelp({HelpFile, ui::HelpCommand::Context, context, {}});
}

void EvCmntDialog::closeWindow(int code) {
    // Clears the property while the window still exists, before the base class closes it.
    SetDialogHelpProperty(this, HelpProperty, 0);
    ui::Dialog::closeWindow(code);
}

} // namespace orvessa::client
