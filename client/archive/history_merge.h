#pragma once
// The row merge of a daily archive's update: every row of a source daily table goes into the
// target table of the same kind, a row whose key the target holds replacing it. One merge is
// one transaction on the target: all of the source's rows go in, or (when the target cannot
// be written) none do and the merge fails.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace orvessa::client {

// The progress of the merges of one update: the owner's file text (251) and percent (252),
// the rows to merge and those merged; the percent goes on from one merge to the next.
// Sets the text of the owner's control and paints it at once when it is shown: a run works on
// the window thread, and its progress must show while it works. Nothing without an owner.
void ShowProgressText(QWidget *owner, int id, const std::string &text);

class WindowsMessage {
public:
    explicit WindowsMessage(QWidget *owner) : owner_(owner) {}
    void SetTotal(long total) { total_ = total; }
    void ShowFile(const std::string &text);
    // One more row merged; every whole percent passed is shown.
    void RowDone();
    int Percent() const { return shown_; }

private:
    void ShowPercent(int percent);
    QWidget *owner_;
    long total_ = 0, done_ = 0;
    int shown_ = -1;
};

// One table file of the history folder (the path of its ".db" file).
class File {
public:
    explicit File(std::string path) : path_(std::move(path)) {}
    virtual ~File() = default;
    const std::string &Path() const { return path_; }
    // True when the file can be opened for reading.
    bool Exists() const;
    // Merges the source's rows into this file's table; false when they could not all go in.
    virtual bool Merge(File &source, WindowsMessage *progress);

    // Called with a step's name as a merge walks its rows ("merge row"); tests stop there.
    static std::function<void(const char *step)> StepHook;

protected:
    static void Step(const char *step) {
        if (StepHook)
            StepHook(step);
    }

private:
    std::string path_;
};

class HistoryFile : public File {
public:
    using File::File;
    bool Merge(File &source, WindowsMessage *progress) override;
    // Puts back rows an update cut short left set aside, as Merge does, into a table the daily
    // writers may have marked since: a row keeps an acknowledgement later than the set-aside
    // row's, and its comment mark. An operator's acknowledgement is never lost.
    bool MergeBack(File &source);
};

class CommentFile : public File {
public:
    using File::File;
    bool Merge(File &source, WindowsMessage *progress) override;
};

// Rows of a daily table file (0 when it cannot be read).
long CountRows(const std::string &path, bool history);

} // namespace orvessa::client
