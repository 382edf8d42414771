/*
 * Builds the About box from a fixed layout and, separately, measures free disk space. The
 * constructor keeps the edition and build date and loads the artwork; setupWindow then reads the
 * captions back from the two text controls and appends those words. The free-space query uses
 * nothing of the dialog.
 */
#include "custlib/about_dialog.h"

#include "custlib/bitmap_controls.h"
#include "custlib/kit_artwork.h"
#include "platform/paths/paths.h"
#include "platform/ui/bitmaps.h"

#include <QLabel>
#include <cctype>
#include <filesystem>
#include <sys/statvfs.h>

namespace orvessa {

namespace {

constexpr std::size_t StaticBuffer = 50;

const ui::DialogResource &aboutResource() {
    using ui::ControlKind;
    static const ui::DialogResource resource{
        AboutDialogId,
        "About Velcor Access",
        {
            {890, ControlKind::Placeholder, "", ui::StyleNone, 0, 252, 96},
            {ui::IdNone, ControlKind::GroupBox, ""},
            {123, ControlKind::Text, "Version : ", ui::StyleCentred},
            {125, ControlKind::Text, "Date : ", ui::StyleCentred},
            {ui::IdNone, ControlKind::EndGroup},
            {ui::IdNone, ControlKind::Text, "Velcor Access Control - site access management", ui::StyleCentred},
            {ui::IdNone, ControlKind::Separator},
            {ui::IdOk, ControlKind::DefaultButton, "&OK"},
        }};
    return resource;
}

// Keeps at most 49 bytes, what a 50-character buffer holds beside its terminating zero; a 60-byte
// text loses its last 11.
std::string cutToBuffer(std::string text) {
    if (text.size() > StaticBuffer - 1)
        text.resize(StaticBuffer - 1);
    return text;
}

bool isDrivePath(const std::string &path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent, std::string edition, std::string buildDate)
    : ui::Dialog(parent, aboutResource()), edition_(std::move(edition)), buildDate_(std::move(buildDate)) {
    RegisterKitArtwork();
    setWindowIcon(QIcon(ui::loadBitmap(IconAboutBox)));
    picture_ = new TXBitmapControl(this, 890, BitmapAboutPicture);
}

void AboutDialog::setupWindow() {
    ui::Dialog::setupWindow();
    // The caption itself is the prefix: "Version : " with edition "NT" becomes "Version :  NT ". A
    // second run would append the edition again, since it starts from the text now shown.
    version_ = cutToBuffer(cutToBuffer(control<QLabel>(123)->text().toStdString()) + " " + edition_ + " ");
    date_ = cutToBuffer(cutToBuffer(control<QLabel>(125)->text().toStdString()) + buildDate_);
    control<QLabel>(123)->setText(QString::fromStdString(version_));
    control<QLabel>(125)->setText(QString::fromStdString(date_));
}

long long GetDiskFreeMB(const std::string &path) {
    if (path.empty())
        return -1;
    // A drive path asks about the drive's root; the drive must exist as a folder.
    const std::string root = isDrivePath(path) ? paths::hostPath(path.substr(0, 3)) : path;
    struct statvfs fs {};
    if (::statvfs(root.c_str(), &fs) != 0)
        return -1;
    // f_bavail counts the blocks an unprivileged process may use, in units of f_frsize.
    const unsigned long long freeBytes = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    // Rounds down, so less than one free megabyte gives 0, distinct from the -1 of a failed query.
    return static_cast<long long>(freeBytes / 1048576ULL);
}

} // namespace orvessa
