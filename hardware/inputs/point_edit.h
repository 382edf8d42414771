#pragma once
// PointEdit: what the input and output point editors share. It keeps the point's "point" row
// as opened (the reference: the key, the network and APM, and what a save is compared with),
// tells what a save changed (PointChangeKind), queues the I/O server's commands for a saved
// point (QueueCommands), and runs the interlock button: the point is saved first (SaveNow),
// then its interlocks are edited.
//
// A point saved by the interlock button is written before the editor closes; whichever way it
// then closes, the I/O server hears of it: "createpoint" for a new point, "modified" for a
// changed one, and "modified" for every output whose interlocks changed (the server sends an
// output's interlock line on "modified").
#include "common/pxtables/pxtables.h"
#include "dbshell/dialogs/edit_dialog.h"
#include "hardware/inputs/point_save.h"

#include <string>
#include <vector>

namespace orvessa {

class PointEdit : public EditDialog {
    Q_OBJECT
public:
    static constexpr int InterlockButtonId = 104;
    // The interlock editor's kind for this point: 1 an input, 2 an output.
    enum InterlockKind { InputInterlocks = 1, OutputInterlocks = 2 };

    PointEdit(QWidget *parent, int resourceId, int mode, const pxPointRecord &point, InterlockKind kind);
    ~PointEdit() override;

    // 1 for a new point; otherwise 0 when Address, Shunted, Enabled and Time Schedule are those
    // of the reference, else 2, and then the row's Modified becomes "Y".
    int PointChangeKind(pxPointRecord &now) const;
    // While sending is allowed: "createpoint" for the APM of a new point, "modified" for the
    // point when its Modified is "Y", "modified" for each output whose interlocks changed.
    void QueueCommands(const pxPointRecord &now);
    // The interlock button's save: the editor base's save without the commands; on success the
    // reference moves to the written rows, the mode becomes 2 and Cancel is disabled.
    bool SaveNow();
    // The interlock button: SaveNow (not in view mode), then the interlock editor.
    void CmInterlock();

    void closeWindow(int code) override;

    const pxPointRecord &ReferencePoint() const { return reference_; }
    // The point's path: network, "@", APM, "@", name.
    std::string PointPath(const pxPointRecord &point) const;
    bool SavedEarly() const { return savedEarly_; }

protected:
    // The interlock button on for an APM whose model keeps interlocks (4420p, 4420k).
    void EnableInterlockButton();
    // After SaveNow: the kind moves its reference rows to the values just written.
    virtual void MoveReferenceForward() = 0;
    // The name edit shows the name last written.
    virtual void ShowSavedName() = 0;
    // The rows were written: true while the interlock button's save runs (no commands then).
    bool SavingNow() const { return savingNow_; }
    // The message resource's box, caption from the object group; false, for Validate.
    bool Refuse(int message);
    // A point of the reference's APM has the name.
    bool NameTaken(const std::string &name) const;
    // An edit asks whether the new name is to be carried on (416); No shows the saved name
    // again. True for a new point.
    bool RenameConfirmed();
    // A point of the reference's APM (of that Type, when given) holds the address.
    bool PointAt(int address, const char *type = nullptr) const;
    // The save of a kind's rows as one unit; then, unless the interlock button saves, the
    // commands. False (and logged) when a table refused: nothing was written.
    bool WritePointRows(int mode, const InputPointRows &old, const InputPointRows &now);
    bool WritePointRows(int mode, const OutputPointRows &old, const OutputPointRows &now);

    pxPointRecord reference_;

private:
    template <typename Rows> bool WriteRows(int mode, const Rows &old, const Rows &now);
    // A saved point's schedule that found no free zone on its APM, in a box.
    void ReportScheduleWithoutZone(const pxPointRecord &now, const UnzonedSchedule &schedule);
    void RunInterlockEditor();
    void NoteChangedOutputs(const std::vector<std::string> &paths);

    InterlockKind kind_;
    bool savingNow_ = false;
    bool savedEarly_ = false;
    bool created_ = false; // a new point first written by SaveNow, not yet told
    std::vector<std::string> changedOutputs_;
};

} // namespace orvessa
