#pragma once
// The About box every program's main window shows, and the free-space query behind the
// disk-space warnings of the main windows.
#include "platform/ui/dialog.h"

#include <string>

namespace orvessa {

class TXBitmapControl;

constexpr int AboutDialogId = 200;

class AboutDialog : public ui::Dialog {
    Q_OBJECT
public:
    // The edition word follows "Version : ", the build date "Date : "; each program family
    // gives its own (the configuration programs: "12/7/2000").
    explicit AboutDialog(QWidget *parent, std::string edition = "NT", std::string buildDate = "2/24/2000");

protected:
    void setupWindow() override;

private:
    TXBitmapControl *picture_;
    std::string edition_;
    std::string buildDate_;
    std::string version_; // the statics' 50-character buffers
    std::string date_;
};

// Free megabytes (1 MB = 1048576 bytes) on the drive the path names ("D:\..." asks about
// drive D:, which lives at <site root>/d), or on the file system of a host path; -1 when it
// cannot be told.
long long GetDiskFreeMB(const std::string &path);

} // namespace orvessa
