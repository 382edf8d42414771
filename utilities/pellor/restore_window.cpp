/*
 * Lets the operator choose archives and extracts them through client::TArchive. The folders and
 * archive lists are read from the settings at set-up and kept in members; each radio button then
 * shows its stored list and folder through SelectKind, which records the choice in kind_.
 * CmRestore works in a fixed order: collect the archives, ask, check the destination, check that a
 * live folder is free, and only then call Restore. Restore handles window events while it works,
 * so restoring_ marks that time and a second restore is turned away.
 */
#include "utilities/pellor/restore_window.h"

#include "client/archive/tarchive.h"
#include "common/strlist.h"
#include "custlib/folder_browse.h"
#include "platform/ini/ini.h"
#include "platform/paths/paths.h"
#include "platform/resources/resources.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_box.h"
#include "utilities/pellor/arc_progress_dlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace orvessa;

namespace {

constexpr const char *kCaption = "Restore";
constexpr int kFilterString = 600, kDestinationString = 601;
constexpr int kRadios[] = {RestoreWindow::IdDatabase,  RestoreWindow::IdHistory,    RestoreWindow::IdBadging,
                           RestoreWindow::IdPicture,   RestoreWindow::IdAllHistory, RestoreWindow::IdAllPictures};

std::string Folder(const char *section, const char *key) {
    return ini::profileString(section, key, "C:\\", RestoreWindow::FolderTextMax);
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The text without trailing separators, keeping a root ("/", "C:\").
std::string WithoutTrailingSeparator(std::string text) {
    // The size test keeps "/", and the test for three characters with a colon keeps "C:\", because
    // "C:" alone would mean the current folder of that drive. "C:\Data\\" loses both separators
    // and becomes "C:\Data".
    while (text.size() > 1 && IsSeparator(text.back()) && !(text.size() == 3 && text[1] == ':'))
        text.pop_back();
    return text;
}

// "Name(*.ZIP)|*.zip|" as the file dialog's filter "Name(*.ZIP) (*.zip)".
std::string QtFilter(const std::string &resource) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : resource) {
        // A part is stored only when a bar closes it, so text after the last bar is dropped.
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    std::string filter;
    // Parts are taken in pairs, a label and its pattern, and a label without a pattern is skipped.
    // "A|*.a|B|*.b|" gives "A (*.a);;B (*.b)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        filter += (filter.empty() ? "" : ";;") + parts[i] + " (" + parts[i + 1] + ")";
    return filter;
}

// The archiver's two-line failure text on one line.
std::string OneLine(const std::string &text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The pair looked for is a line feed followed by a carriage return, and it becomes one
        // space. Either character on its own, or the two in the other order, is copied unchanged.
        if (text[i] == '\n' && i + 1 < text.size() && text[i + 1] == '\r') {
            line += ' ';
            ++i;
        } else {
            line += text[i];
        }
    }
    return line;
}

// Qt keeps override cursors on a stack, so a set must be matched by one restore; the destructor
// does this when the scope ends, early or not.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Holds a flag true for the length of a scope. It leaves the flag false, not at its former value,
// so two of these on the same flag must not be nested.
class Flag {
public:
    explicit Flag(bool &flag) : flag_(flag) { flag_ = true; }
    ~Flag() { flag_ = false; }

private:
    bool &flag_;
};

} // namespace

std::string BadgeFolderOf(const std::string &badgePath) {
    const std::size_t cut = badgePath.find_last_of("\\/");
    // The separator stays on the result, so a name can be appended directly.
    if (cut != std::string::npos)
        return badgePath.substr(0, cut + 1);
    // Without a separator a drive still counts as the folder: "C:Main" gives "C:", while "Main"
    // gives an empty string.
    return badgePath.size() >= 2 && badgePath[1] == ':' ? badgePath.substr(0, 2) : std::string();
}

std::string PictureFolderOf(const std::string &badgePath) {
    const std::string folder = BadgeFolderOf(badgePath);
    // BadgeFolderOf returns the leading part of the same path, so its length is where the name
    // starts. The extension is looked for in the name alone, which leaves dots in folders
    // untouched: "C:\v1.2\Main.db" gives "C:\v1.2\Main.~~~\".
    std::string name = badgePath.substr(folder.size());
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos)
        name.resize(dot);
    // The closing separator follows the form of the path: a backslash anywhere or a drive letter
    // selects "\", otherwise "/", so "/srv/Main" gives "/srv/Main.~~~/".
    const bool windowsForm = badgePath.find('\\') != std::string::npos || (badgePath.size() >= 2 && badgePath[1] == ':');
    return folder + name + ".~~~" + (windowsForm ? "\\" : "/");
}

// Also a folder reached through a link, or written another way, is the same folder.
bool SameFolder(const std::string &a, const std::string &b) {
    const std::string hostA = WithoutTrailingSeparator(paths::hostPath(a));
    const std::string hostB = WithoutTrailingSeparator(paths::hostPath(b));
    std::error_code ec;
    // Equal text answers at once, even for folders that do not exist. Otherwise the file system is
    // asked, and with the error code a failure, such as a missing folder, counts as not the same
    // instead of throwing.
    return hostA == hostB || std::filesystem::equivalent(hostA, hostB, ec);
}

ui::DialogResource RestoreWindow::Resource() {
    using ui::ControlKind;
    return {ResourceId,
            "Restore Files",
            {
                {IdTypeGroup, ControlKind::GroupBox, "Archive Type"},
                {IdDatabase, ControlKind::RadioButton, "Database Archives"},
                {IdHistory, ControlKind::RadioButton, "History Archives", ui::StyleBeside},
                {IdBadging, ControlKind::RadioButton, "Badging Archives"},
                {IdPicture, ControlKind::RadioButton, "Picture Archives", ui::StyleBeside},
                {IdAllHistory, ControlKind::RadioButton, "All History"},
                {IdAllPictures, ControlKind::RadioButton, "All Pictures", ui::StyleBeside},
                {ui::IdNone, ControlKind::EndGroup},
                {ui::IdNone, ControlKind::Text, "Select Archive To Restore:"},
                {IdList, ControlKind::ListBox, "", ui::StyleSorted, 0, 420, 150},
                {IdDestinationGroup, ControlKind::GroupBox, "Destination Path:"},
                {IdDestination, ControlKind::Edit, "", ui::StyleNone, FolderTextMax, 330},
                {IdBrowse, ControlKind::PushButton, "&Browse...", ui::StyleBeside},
                {ui::IdNone, ControlKind::EndGroup},
                {ui::IdNone, ControlKind::Icon, "Restore"},
                {ui::IdNone, ControlKind::Text, "Orvessa  2/16/2000", ui::StyleBeside},
                {IdRestore, ControlKind::DefaultButton, "&Restore"},
                {ui::IdOk, ControlKind::PushButton, "&Done"},
            }};
}

RestoreWindow::RestoreWindow(QWidget *parent) : ui::Dialog(parent, Resource()) {
    respond(IdRestore, ui::Notify::Clicked, &RestoreWindow::CmRestore);
    respond(IdBrowse, ui::Notify::Clicked, &RestoreWindow::CmBrowse);
    respond(IdDatabase, ui::Notify::Clicked, &RestoreWindow::CmDatabaseArchives);
    respond(IdHistory, ui::Notify::Clicked, &RestoreWindow::CmHistoryArchives);
    respond(IdBadging, ui::Notify::Clicked, &RestoreWindow::CmBadgingArchives);
    respond(IdPicture, ui::Notify::Clicked, &RestoreWindow::CmPictureArchives);
    respond(IdAllHistory, ui::Notify::Clicked, &RestoreWindow::CmAllHistory);
    respond(IdAllPictures, ui::Notify::Clicked, &RestoreWindow::CmAllPictures);
    // The six sit on rows of their own; the window checks one and clears the others itself.
    for (int id : kRadios)
        control<QRadioButton>(id)->setAutoExclusive(false);
}

void RestoreWindow::setupWindow() {
    ui::Dialog::setupWindow();
    // Must follow the base class's set-up, because loading ends by filling the controls.
    LoadArchiveLists();
}

// Reads the folders first, then the archive names, then shows the database kind. Switching kinds
// later uses the stored lists and does not look at the archive folder again, so an archive added
// while the window is open does not appear.
void RestoreWindow::LoadArchiveLists() {
    databaseFolder_ = Folder("Commander", "DataBaseDir");
    historyFolder_ = Folder("Commander", "HistoryDir");
    archiveFolder_ = Folder("Commander", "ArchiveDir");
    // The last part of this setting is a name and not a folder, and both folders are derived from
    // it. A value of "C:\" gives the badge folder "C:\" and the picture folder "C:\.~~~\".
    const std::string badgePath = Folder("Badge", "BadgePath");
    badgeFolder_ = BadgeFolderOf(badgePath);
    pictureFolder_ = PictureFolderOf(badgePath);
    client::TArchive lister;
    const auto names = [](const StringList &list) {
        std::vector<std::string> out;
        for (const nstring &name : list)
            out.emplace_back(name.Text());
        return out;
    };
    StringList database, history, badge, picture;
    lister.ListDatabaseArchives(archiveFolder_, database);
    lister.ListHistoryArchives(archiveFolder_, history);
    lister.ListBadgeArchives(archiveFolder_, badge);
    lister.ListPictureArchives(archiveFolder_, picture);
    databaseList_ = names(database);
    historyList_ = names(history);
    badgeList_ = names(badge);
    pictureList_ = names(picture);
    std::fprintf(stderr, "pellor: archives in %s: %zu database, %zu history, %zu badging, %zu picture\n",
                 archiveFolder_.c_str(), databaseList_.size(), historyList_.size(), badgeList_.size(),
                 pictureList_.size());
    // Comes last because it displays the list and folder stored above.
    SelectKind(IdDatabase, databaseList_, databaseFolder_, true);
}

void RestoreWindow::FillArchiveList(const std::vector<std::string> &list) {
    auto *box = control<ui::ListBox>(IdList);
    box->ClearList();
    for (const std::string &name : list)
        box->AddString(QString::fromStdString(name));
}

// Brings whatever depends on the kind into step: kind_, the radio buttons, the list, the
// destination and the Restore button. Changing one of these elsewhere would let the window show
// one kind and restore another.
void RestoreWindow::SelectKind(int radio, const std::vector<std::string> &list, const std::string &folder, bool selectFirst) {
    kind_ = radio;
    // Automatic exclusion is off, so clicking the button already checked would uncheck it; setting
    // all six puts the mark back. setChecked does not emit a click, so the handlers are not
    // entered again.
    for (int id : kRadios)
        control<QRadioButton>(id)->setChecked(id == radio);
    FillArchiveList(list);
    auto *box = control<ui::ListBox>(IdList);
    // The two kinds that restore a whole list pass false, as they do not depend on a selection.
    if (selectFirst)
        box->SetSelIndex(0);
    // This replaces a destination typed or browsed for earlier; choosing a kind, even the same one
    // again, brings back its own folder.
    control<QLineEdit>(IdDestination)->setText(QString::fromStdString(folder));
    // An empty list turns the button off. This matters for the two All kinds, where CmRestore does
    // not test for an empty list itself.
    control(IdRestore)->setEnabled(box->GetCount() > 0);
}

void RestoreWindow::CmDatabaseArchives() {
    // busy_ is true while Restore takes the progress window down. A click reported for this button
    // in that time is ignored, so the kind, the selection and the destination stay as the operator
    // left them.
    if (!busy_)
        SelectKind(IdDatabase, databaseList_, databaseFolder_, true);
}
void RestoreWindow::CmHistoryArchives() { SelectKind(IdHistory, historyList_, historyFolder_, true); }
void RestoreWindow::CmBadgingArchives() { SelectKind(IdBadging, badgeList_, badgeFolder_, true); }
void RestoreWindow::CmPictureArchives() { SelectKind(IdPicture, pictureList_, pictureFolder_, true); }
void RestoreWindow::CmAllHistory() { SelectKind(IdAllHistory, historyList_, historyFolder_, false); }
void RestoreWindow::CmAllPictures() { SelectKind(IdAllPictures, pictureList_, pictureFolder_, false); }

// The chosen folder as it is named: a host path keeps its case.
void RestoreWindow::CmBrowse() {
    auto *edit = control<QLineEdit>(IdDestination);
    const auto chosen = BrowseForFolder(this, QtFilter(res::loadString(kFilterString)),
                                        paths::hostPath(edit->text().toStdString()));
    if (!chosen)
        return;
    std::string folder = *chosen;
    // The separator added is "/" because the browse starts from a host path; a choice that already
    // ends in one, such as the root, is not given a second.
    if (folder.empty() || !IsSeparator(folder.back()))
        folder += '/';
    edit->setText(QString::fromStdString(folder));
}

std::vector<std::string> RestoreWindow::ArchivesToRestore() const {
    std::vector<std::string> names;
    // The All kinds take their stored list whatever is selected. The others give at most one name,
    // and an empty result when nothing is selected, which CmRestore treats as nothing to do.
    if (kind_ == IdAllHistory || kind_ == IdAllPictures) {
        names = kind_ == IdAllHistory ? historyList_ : pictureList_;
    } else if (auto selected = control<ui::ListBox>(IdList)->GetSelString(); !selected.isEmpty()) {
        names.push_back(selected.toStdString());
    }
    return names;
}

// The destination typed or chosen: there, a folder, and, when it is the kind's own folder,
// overwriting its files agreed to.
bool RestoreWindow::ConfirmDestination(std::string &destination) {
    // The caller's string is filled here and is meant for use only when the method returns true.
    // It then holds the operator's own form of the path without trailing separators; the host form
    // serves just for the tests below.
    destination = control<QLineEdit>(IdDestination)->text().toStdString();
    const std::string missing = res::loadString(kDestinationString);
    if (destination.empty()) {
        ui::messageBox(this, missing, kCaption, ui::BoxOk | ui::BoxIconInformation);
        return false;
    }
    const std::string host = paths::hostPath(destination);
    std::error_code ec;
    // X_OK asks for the right to enter the folder. Write permission is not tested, so a folder can
    // pass here and still refuse the extracted files. An error from is_directory counts as no
    // folder.
    if (!std::filesystem::is_directory(host, ec) || ::access(host.c_str(), X_OK) != 0) {
        ui::messageBox(this, "Destination directory does not exist.  " + missing, kCaption,
                       ui::BoxOk | ui::BoxIconInformation);
        return false;
    }
    destination = WithoutTrailingSeparator(destination);
    // Database, history and badging have a folder to compare with. For the other three kinds own
    // is null and the caution is not shown.
    const std::string *own = kind_ == IdDatabase ? &databaseFolder_
                             : kind_ == IdHistory ? &historyFolder_
                             : kind_ == IdBadging ? &badgeFolder_
                                                  : nullptr;
    if (own && SameFolder(destination, *own) &&
        ui::messageBox(this, "Any files in the current dir will be overwritten", "Caution",
                       ui::BoxYesNo | ui::BoxIconExclamation) != ui::AnswerYes)
        return false;
    return true;
}

void RestoreWindow::CmRestore() {
    // The restore handles window events as it goes, so this handler can be entered again before
    // the first call has returned.
    if (restoring_)
        return;
    // Collected once, so the question, the check for tables in use and the restore itself work on
    // the same names.
    const std::vector<std::string> archives = ArchivesToRestore();
    const bool all = kind_ == IdAllHistory || kind_ == IdAllPictures;
    // For a single archive this makes front() below valid.
    if (!all && archives.empty())
        return;
    const std::string question = all ? "Restore All Archives" : "Restore the archive:\n\r" + archives.front() + "?";
    if (ui::messageBox(this, question, kCaption, ui::BoxYesNo | ui::BoxIconQuestion) != ui::AnswerYes)
        return;
    std::string destination;
    if (!ConfirmDestination(destination))
        return;
    // Compared with both live folders whatever the kind is, since the destination is free text and
    // a badging or picture archive can be pointed there too.
    if (SameFolder(destination, databaseFolder_) || SameFolder(destination, historyFolder_)) {
        if (const auto why = LiveFolderInUse(archives, destination)) {
            std::fprintf(stderr, "pellor: %s\n", why->c_str());
            ui::messageBox(this, *why, kCaption, ui::BoxOk | ui::BoxIconExclamation);
            return;
        }
    }
    Restore(archives, destination);
}

void RestoreWindow::Restore(const std::vector<std::string> &archives, const std::string &destination) {
    Flag restoring(restoring_);
    std::vector<std::string> failures;
    {
        // The enclosing block ends before the failures are shown, so by then the progress window
        // is gone and the normal cursor is back.
        WaitCursor wait;
        // The frame is disabled while the window is up; its close box is still answered.
        auto progress = std::make_unique<TArcProgressDlg>(window(), "Restoring Database...");
        progress->SetModeless();
        progress->create();
        progress->show();
        {
            // The archiver is given a plain pointer to the progress window, so it lives in a block
            // of its own that ends before the window is destroyed.
            client::TArchive archiver(progress.get());
            // Extraction runs on the window's own thread. Without the repaint and the event
            // handling here, the window would neither show new text nor answer its close box until
            // the end.
            archiver.SetProgressMonitor([&progress](const std::string &, int) {
                progress->repaint();
                QCoreApplication::processEvents();
            });
            // Decided before the loop, so one run keeps to one kind of call even if kind_ changes
            // while events are handled. Badging and picture archives go through the database call.
            const bool history = kind_ == IdHistory || kind_ == IdAllHistory;
            for (const std::string &archive : archives) {
                const int restored = history ? archiver.RestoreHistoryArchive(archive, destination)
                                             : archiver.RestoreDatabaseArchive(archive, destination);
                // Only 1 counts as restored. The error text is collected before the archiver goes
                // on to the next archive, and a failure does not end the loop.
                if (restored != 1)
                    failures.push_back(OneLine(archiver.ErrorText()));
                else
                    std::fprintf(stderr, "pellor: %s restored into %s\n", archive.c_str(), destination.c_str());
            }
        }
        Flag finishing(busy_);
        progress->closeWindow(ui::IdCancel);
        progress.reset();
    }
    if (failures.empty())
        return;
    std::string text = failures.size() == 1 ? "This archive was not restored:" : "These archives were not restored:";
    for (const std::string &f : failures)
        text += "\n" + f;
    ui::messageBox(this, text, kCaption, ui::BoxOk | ui::BoxIconExclamation);
}
