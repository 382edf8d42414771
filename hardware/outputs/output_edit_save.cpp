// OutputPointEdit: the checks before a save, the rows the form makes, their write as one unit
// (with the APM's schedule bookkeeping) and the I/O server's commands after it.
#include "hardware/outputs/output_edit.h"

#include "custlib/filtered_edits.h"
#include "hardware/doors/door_points.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/outputs/output_numbers.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

// These lengths cut what Validate and ControlsToRows read from the controls: 30 characters for a
// name or message, 3 digits for the number and the pulse length.
constexpr int MessageNoName = 641, MessageNameTaken = 642, MessageNumberTaken = 643, MessageDoorUsesOutput = 650,
              MessageBadNumber = 658;
constexpr std::size_t NameLength = 30, NumberLength = 3, PulseLength = 3;
constexpr const char *NoScript = "<none>";

} // namespace

// The checks run in a fixed order, name first, and stop at the first that fails, so the user sees
// one refusal at a time. The two questions, the rename and the door strike, come up along the way,
// and a "no" to either ends the save.
bool OutputPointEdit::Validate() {
    const std::string name = Text(NameId).substr(0, NameLength);
    if (name.empty())
        return Refuse(MessageNoName);
    if (mode_ == ModeNew || name != reference_.Text("Name")) {
        if (NameTaken(name))
            return Refuse(MessageNameTaken);
        if (!RenameConfirmed())
            return false;
    }
    const std::string number = Text(NumberId).substr(0, NumberLength);
    const int n = std::atoi(number.c_str());
    // The test of the first character turns away a leading blank or sign, which atoi would accept.
    // The value must then lie in 1-68, so "0" and "69" are refused.
    if (number.empty() || number[0] < '0' || number[0] > '9' || n < kLowestOutputNumber || n > kHighestOutputNumber)
        return Refuse(MessageBadNumber);
    if (n == 1 || n == 3) {
        const int door = n == 1 ? 1 : 2;
        // Door 1 sits at kFirstReaderAddress and door 2 one above it. An "Access" point there
        // already uses output 1 or 3 as its strike.
        if (PointAt(door + kFirstReaderAddress - 1, "Access"))
            return Refuse(MessageDoorUsesOutput);
        const ApmOutputFacts apm = ReadApmOutputFacts(reference_.Text("Network"), reference_.Text("APM"));
        // Output 3 raises the question only on a dual-door APM, while output 1 raises it on all of
        // them. An edited point is not asked about.
        if (mode_ == ModeNew && (n == 1 || apm.dualDoor)) {
            const std::string question = "This point is usually used as a door strike.\n"
                                         "If defined, you will not be able to create door " +
                                         std::to_string(door) + ".\nContinue?";
            if (ui::messageBox(this, question, "Door Conflict", ui::BoxYesNo) != ui::AnswerYes)
                return false;
        }
    }
    // The point's own address is passed over; otherwise a save that keeps the number would find
    // the point itself and be refused.
    if (std::to_string(n + kOutputBase) != reference_.Text("Address") && PointAt(n + kOutputBase))
        return Refuse(MessageNumberTaken);
    return true;
}

void OutputPointEdit::ControlsToRows(OutputPointRows &rows) {
    const std::string name = Text(NameId).substr(0, NameLength);
    pxPointRecord &point = rows.point;
    point.SetText("Name", name);
    point.SetText("Address", std::to_string(Number() + kOutputBase));
    point.SetText("Time Schedule", Text(ScheduleId));
    point.SetText("Interlock Point", ControlChecked(*this, DipSwitchId) ? "Y" : "N");
    point.SetText("Shunted", ControlChecked(*this, ShuntedId) ? "Y" : "N");
    // The box says disabled but the field says enabled, so the letters are the other way round
    // from the flags above.
    point.SetText("Enabled", ControlChecked(*this, DisabledId) ? "N" : "Y");
    pxOutputPointRecord &output = rows.detail;
    const auto script = [this](int id) {
        const std::string text = Text(id);
        return text == NoScript ? std::string() : text;
    };
    output.SetText("Name", name);
    output.SetText("Pulse Length", Text(PulseId).substr(0, PulseLength));
    output.SetText("Command Exception", Text(ResponseId));
    output.SetText("Open Name", Text(OpenMessageId).substr(0, NameLength));
    output.SetText("Open Graphic", Text(OpenGraphicId));
    output.SetText("Closed Name", Text(ClosedMessageId).substr(0, NameLength));
    output.SetText("Closed Graphic", Text(ClosedGraphicId));
    output.SetText("Open String", script(OpenScriptId));
    output.SetText("Closed String", script(ClosedScriptId));
    PointChangeKind(point);
}

// The new rows start as a copy of the reference rows, so fields the form does not show keep their
// values. written_ changes only after a successful write, because MoveReferenceForward takes the
// next reference from it.
int OutputPointEdit::WriteRecord(int mode) {
    const OutputPointRows old{reference_, referenceOutput_};
    OutputPointRows now = old;
    ControlsToRows(now);
    if (!WritePointRows(mode, old, now))
        return 0;
    written_ = now;
    return 1;
}

} // namespace orvessa
