#pragma once
// RestoreWindow: the restore program's one window (dialog 3000 "Restore Files"). The operator
// picks a kind of archive, one archive of it (or every history archive, or every picture
// archive) and a destination folder, and restores: every member of the archive is extracted
// into the destination through the archiver, each file replaced only once it is complete.
//
// The archive lists are read once, when the window is set up. A restore into the live
// database or history folder is refused while a program that keeps those tables runs or one of
// the archive's tables there is in use. Archives that could not be restored are named at the
// end; the others are restored.
#include "platform/ui/dialog.h"

#include <optional>
#include <string>
#include <vector>

class RestoreWindow : public orvessa::ui::Dialog {
    Q_OBJECT
public:
    static constexpr int ResourceId = 3000;
    enum ControlId {
        IdList = 101,
        IdDestination = 102,
        IdDatabase = 103,
        IdHistory = 104,
        IdBadging = 105,
        IdTypeGroup = 108,
        IdAllHistory = 109,
        IdAllPictures = 110,
        IdPicture = 111,
        IdDestinationGroup = 107,
        IdRestore = 201,
        IdBrowse = 202,
    };
    static constexpr int FolderTextMax = 256;

    explicit RestoreWindow(QWidget *parent = nullptr);
    static orvessa::ui::DialogResource Resource();

    void CmRestore();
    void CmBrowse();
    void CmDatabaseArchives();
    void CmHistoryArchives();
    void CmBadgingArchives();
    void CmPictureArchives();
    void CmAllHistory();
    void CmAllPictures();

    // A restore is running (the frame does not close meanwhile).
    bool IsRestoring() const { return restoring_; }
    // The radio button of the kind chosen.
    int Kind() const { return kind_; }
    const std::string &DatabaseFolder() const { return databaseFolder_; }
    const std::string &HistoryFolder() const { return historyFolder_; }
    const std::string &BadgeFolder() const { return badgeFolder_; }
    const std::string &PictureFolder() const { return pictureFolder_; }

protected:
    void setupWindow() override;

private:
    void LoadArchiveLists();
    void SelectKind(int radio, const std::vector<std::string> &list, const std::string &folder, bool selectFirst);
    void FillArchiveList(const std::vector<std::string> &list);
    bool ConfirmDestination(std::string &destination);
    std::vector<std::string> ArchivesToRestore() const;
    void Restore(const std::vector<std::string> &archives, const std::string &destination);

    std::string databaseFolder_, historyFolder_, archiveFolder_, badgeFolder_, pictureFolder_;
    std::vector<std::string> databaseList_, historyList_, badgeList_, pictureList_;
    int kind_ = IdDatabase;
    bool busy_ = false;
    bool restoring_ = false;
};

// The badge folder of a BadgePath: its drive and folders ("C:\Badges\Main" gives "C:\Badges\").
std::string BadgeFolderOf(const std::string &badgePath);
// The picture folder: the BadgePath without its extension, then ".~~~" and a separator
// ("C:\Badges\Main" gives "C:\Badges\Main.~~~\").
std::string PictureFolderOf(const std::string &badgePath);
// Whether two folders from the settings or the operator name the same host folder (a trailing
// separator or none, either form of a drive path, a link to it).
bool SameFolder(const std::string &a, const std::string &b);

// Why archives may not be restored into the live folder now: a program that keeps its tables
// runs, or one of the archives' tables there is in use; nullopt when nothing stands in the way.
std::optional<std::string> LiveFolderInUse(const std::vector<std::string> &archives, const std::string &folder);
