#pragma once
// PreviewDialog, "Preview Queued Commands": the rows of the I/O server's command queue
// ("schduler"), one line each with its time, action and target, and Remove for an operator who
// may act on commands. Each line is bound to its own copy of the row it shows, and Remove
// deletes exactly that row by its whole key.
#include "client/commands/command_dialog.h"
#include "common/pxtables/pxtables.h"
#include "platform/ui/dialog.h"

#include <string>
#include <vector>

namespace orvessa {
class TDrawableButton;
namespace ui {
class ListBox;
}
} // namespace orvessa

namespace orvessa::client {

inline constexpr int PreviewDialogId = 111;
inline constexpr int QueuedListId = 90, RemoveQueuedId = 91;

// The line of one queue row: "HH:MM mm/dd/yy  [" ("GROUP->" for a group command) the action,
// "] To->" and the target.
std::string QueuedCommandLine(const pxSchedulerRecord &row);

void RegisterPreviewResources();

class PreviewDialog : public ui::Dialog {
    Q_OBJECT
public:
    // The queue is read and changed through the program's table object.
    PreviewDialog(QWidget *parent, pxScheduler &queue, CommandLink link);

    void FillList();
    void EnableRemove();
    void OnListNotify(int code);
    void CmRemove();

    ui::ListBox *List() const { return list_; }
    // The copy of the row that line shows.
    const pxSchedulerRecord &RowOf(int line) const { return rows_.at(static_cast<std::size_t>(line)); }

    static constexpr int SelectionChangedCode = 1, DoubleClickCode = 2;

protected:
    void setupWindow() override;
    bool canClose() override;

private:
    bool MayRemove() const;

    std::vector<pxSchedulerRecord> rows_; // rows_[i] is the row line i shows
    ui::ListBox *list_ = nullptr;
    TDrawableButton *remove_ = nullptr;
    pxScheduler &queue_;
    CommandLink link_;
};

} // namespace orvessa::client
