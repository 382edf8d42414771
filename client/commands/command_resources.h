#pragma once
// The command dialogs' resources: dialog numbers, control ids, the help context, the pictures
// of their status boxes, and the tables registered once before the first dialog is made.
namespace orvessa::client {

// Dialog resources.
inline constexpr int DoorCommandDialogId = 113, InputCommandDialogId = 105, OutputCommandDialogId = 107,
                     ScheduleCommandDialogId = 109;
inline constexpr int DoorGroupDialogId = 104, InputGroupDialogId = 106, OutputGroupDialogId = 108;
// The point dialogs' controls.
inline constexpr int NetworkListId = 80, ApmListId = 81, PointListId = 82, NetworkStatusId = 84, PointStatusId = 85;
inline constexpr int ReaderLockButtonId = 60, PrimaryButtonId = 61, ScheduleButtonId = 62, ShuntButtonId = 63,
                     ToggleButtonId = 66, DoneButtonId = 700, StatusGroupId = 101;
// The door dialog's tree of APMs and doors sits on the hidden frame 555.
inline constexpr int TreePlaceholderId = 555, DoorTreeId = 2002;
// The group dialogs' list and the buttons they add (61, 62, 60 and 700 as above).
inline constexpr int GroupListId = 83, GroupFirstButtonId = 66, GroupSecondButtonId = 65, GroupShuntButtonId = 68,
                     GroupCancelShuntButtonId = 67, GroupUnlockButtonId = 64;
// The scheduled-command dialog's controls.
inline constexpr int CommandGroupId = 101, StartGroupId = 102, StopGroupId = 103;
inline constexpr int StartTimeLabelId = 71, StartDateLabelId = 70, StopTimeLabelId = 308, StopDateLabelId = 309;
inline constexpr int StartTimeEditId = 301, StartDateEditId = 300, StopTimeEditId = 303, StopDateEditId = 302;
inline constexpr int FirstActionId = 66, SecondActionId = 65, PulseActionId = 61, LockActionId = 60,
                     UnlockActionId = 64, ShuntActionId = 68, CancelShuntActionId = 67;

// The help context of the command and scheduled-command dialogs, under "BravocHelp".
inline constexpr unsigned CommandHelpContext = 512;
inline constexpr const char *CommandHelpProperty = "BravocHelp";

void RegisterCommandResources();

} // namespace orvessa::client
