// InputPointEdit: the checks before a save, the rows the form makes, their write as one unit
// (with the APM's schedule bookkeeping) and the I/O server's commands after it.
#include "hardware/inputs/input_edit.h"

#include "custlib/filtered_edits.h"
#include "hardware/doors/door_points.h"
#include "hardware/shell/editor_controls.h"
#include "hardware/inputs/input_numbers.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"

#include <cstdlib>
#include <cstring>

namespace orvessa {

namespace {

constexpr int MessageNoName = 621, MessageNameTaken = 622, MessageNumberTaken = 623, MessageDoorUsesInput = 630,
              MessageBadNumber = 638;
constexpr std::size_t NameLength = 30, NumberLength = 3;
constexpr const char *Never = "<Never>";
constexpr const char *NoScript = "<none>";

} // namespace

// The checks run in order and stop at the first refusal: name, then number, then conflicts with
// doors and other inputs. Names are cut to 30 characters here exactly as ControlsToRows cuts them,
// so the name tested is the name written.
bool InputPointEdit::Validate() {
    const std::string name = Text(NameId).substr(0, NameLength);
    if (name.empty())
        return Refuse(MessageNoName);
    // An edit that keeps its name skips these checks; a new point or a changed name must pass all
    // three.
    if (mode_ == ModeNew || name != reference_.Text("Name")) {
        if (name == TamperName) {
            ui::messageBox(this, "The name : " + name + " is reserved and cannot be used.", "Reserved Name", ui::BoxOk);
            return false;
        }
        if (NameTaken(name))
            return Refuse(MessageNameTaken);
        if (!RenameConfirmed())
            return false;
    }
    // The tamper input keeps its letter number, which the digit test below would refuse, so it
    // leaves here.
    if (IsTamperEdit())
        return true;
    const std::string number = Text(NumberId).substr(0, NumberLength);
    const int n = std::atoi(number.c_str());
    // The first character is tested as well because atoi accepts a leading blank or sign; other
    // text without digits gives 0, which is below the range.
    if (number.empty() || number[0] < '0' || number[0] > '9' || n < kLowestInputNumber || n > kHighestInputNumber)
        return Refuse(MessageBadNumber);
    const ApmInputFacts apm = ReadApmInputFacts(reference_.Text("Network"), reference_.Text("APM"));
    if (n == 1 || n == 2) {
        // Numbers 1 and 2 map to the first reader address and the one after it; an access point
        // there already uses the input as its contact.
        if (PointAt(n + kFirstReaderAddress - 1, "Access"))
            return Refuse(MessageDoorUsesInput);
        // Only a new point asks this: number 1 on every APM, number 2 only on a two-door one.
        if (mode_ == ModeNew && (n == 1 || apm.dualDoor)) {
            const std::string question = "This point is usually used as a door contact.\n"
                                         "If defined, you will not be able to create door " +
                                         std::to_string(n) + ".\nContinue?";
            if (ui::messageBox(this, question, "Door Conflict", ui::BoxYesNo) != ui::AnswerYes)
                return false;
        }
    }
    // With exit inputs, 8 belongs to the door at address 20 and 7 to the door at 21: 28 - 8 = 20,
    // 28 - 7 = 21.
    if ((n == 7 || n == 8) && apm.egress && PointAt(28 - n, "Access"))
        return Refuse(MessageDoorUsesInput);
    // The point's own unchanged address is exempt, or it would collide with itself.
    if (std::to_string(n + kInputBase) != reference_.Text("Address") && PointAt(n + kInputBase))
        return Refuse(MessageNumberTaken);
    return true;
}

void InputPointEdit::ControlsToRows(InputPointRows &rows) {
    const std::string name = Text(NameId).substr(0, NameLength);
    pxPointRecord &point = rows.point;
    point.SetText("Name", name);
    point.SetText("Address",
                  IsTamperEdit() ? std::string(TamperAddress) : std::to_string(std::atoi(Text(NumberId).c_str()) + kInputBase));
    point.SetText("Time Schedule", IsTamperEdit() ? std::string(Never) : Text(ScheduleId));
    point.SetText("Interlock Point", ControlChecked(*this, DipSwitchId) ? "Y" : "N");
    point.SetText("Shunted", ControlChecked(*this, ShuntedId) ? "Y" : "N");
    // The box says disabled while the field says enabled, so the value is inverted.
    point.SetText("Enabled", ControlChecked(*this, DisabledId) ? "N" : "Y");
    pxInputPointRecord &input = rows.detail;
    const auto script = [this](int id) {
        const std::string text = Text(id);
        return text == NoScript ? std::string() : text;
    };
    input.SetText("Name", name);
    input.SetText("Open Name", Text(OpenMessageId).substr(0, NameLength));
    input.SetText("Open Exception", Text(OpenResponseId));
    input.SetText("Open Graphic", Text(OpenGraphicId));
    input.SetText("Open String", script(OpenScriptId));
    input.SetText("Closed Name", Text(ClosedMessageId).substr(0, NameLength));
    input.SetText("Closed Exception", Text(ClosedResponseId));
    input.SetText("Closed Graphic", Text(ClosedGraphicId));
    input.SetText("Closed String", script(ClosedScriptId));
    PointChangeKind(point);
}

// Starts from the reference rows, so fields the form does not set keep their stored values.
// written_ changes only after a successful write, because MoveReferenceForward takes it as the
// basis of the next save.
int InputPointEdit::WriteRecord(int mode) {
    const InputPointRows old{reference_, referenceInput_};
    InputPointRows now = old;
    ControlsToRows(now);
    if (!WritePointRows(mode, old, now))
        return 0;
    written_ = now;
    return 1;
}

} // namespace orvessa
