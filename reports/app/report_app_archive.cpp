// CReportApp: reports from a database archive. The archive's members are extracted into a
// private folder of this process (never the archive folder, where a member could overwrite or,
// at deletion, name another archive), which then serves as the current database folder.
#include "client/archive/tarchive.h"
#include "platform/archive/archive.h"
#include "platform/paths/paths.h"
#include "reports/app/main_frame.h"
#include "reports/app/report_app.h"
#include "reports/app/report_dialogs.h"
#include "reports/wait_cursor.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace orvessa::reports {

namespace fs = std::filesystem;

namespace {

constexpr const char *kNone = "<none>";
constexpr const char *kFolderPrefix = "kindrel-archive-";

fs::path TempBase() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : base;
}

// "kindrel-archive-<pid>-XXXXXX", 0700.
std::string MakeArchiveFolder() {
    std::string pattern = (TempBase() / (kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "kindrel: no folder for the archive can be made in %s: %s\n", TempBase().c_str(),
                     std::strerror(errno));
        return {};
    }
    return pattern;
}

void RemoveFolder(const std::string &folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec)
        std::fprintf(stderr, "kindrel: %s cannot be removed: %s\n", folder.c_str(), ec.message().c_str());
}

std::string FileNameOf(const std::string &path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The members' file names as the extraction wrote them.
std::vector<std::string> MemberFiles(const std::string &archive) {
    std::vector<archive::Entry> entries;
    std::vector<std::string> files;
    if (archive::readDirectory(paths::hostPath(archive), entries).ok())
        for (const archive::Entry &e : entries)
            if (std::string name = archive::plainMemberName(e.name); !name.empty())
                files.push_back(std::move(name));
    return files;
}

// The progress window while files are extracted or deleted; the mouse goes to it meanwhile.
class Progress {
public:
    Progress(QWidget *parent, const char *caption) : window_(parent) {
        window_.setWindowTitle(QString::fromLatin1(caption));
        window_.Create();
        window_.grabMouse();
    }
    ~Progress() {
        window_.releaseMouse();
        window_.close();
    }
    CProgressDlg &Window() { return window_; }

private:
    WaitCursor wait_;
    CProgressDlg window_;
};

} // namespace

void CReportApp::RemoveLeftoverArchiveFolders() {
    std::error_code ec;
    for (fs::directory_iterator it(TempBase(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kFolderPrefix))
            continue;
        const long pid = std::strtol(name.c_str() + std::strlen(kFolderPrefix), nullptr, 10);
        struct stat st {};
        // Only this account's folders, and only once the process that made it has gone.
        if (pid <= 0 || ::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        std::fprintf(stderr, "kindrel: removing %s, left by an earlier run\n", it->path().c_str());
        RemoveFolder(it->path().string());
    }
}

void CReportApp::OnArchive() {
    CArchiveDlg dialog(MainFrame());
    dialog.m_strDir = m_settings.archiveDir;
    if (dialog.execute() != ui::IdOk)
        return;
    const std::string chosen = dialog.m_strArchive;
    if (chosen.empty())
        return;
    if (chosen != kNone) {
        const std::string previous = m_szArchive;
        m_szArchive = paths::joinPath(m_settings.archiveDir, chosen);
        if ((!m_bArchiveExtracted || m_strExtracted != m_szArchive) && !ExtractArchive()) {
            m_szArchive = previous;
            return;
        }
        m_settings.currentDatabaseDir = m_strExtractedFolder;
        m_strTitleText = "Report Manager [" + FileNameOf(m_szArchive) + "] - USER: ";
        std::fprintf(stderr, "kindrel: reporting from the archive %s\n", m_szArchive.c_str());
    } else {
        m_szArchive = kNone;
        if (m_bArchiveExtracted)
            DeleteExtracted();
        m_settings.currentDatabaseDir = m_settings.dataBaseDir;
        m_strTitleText = "Report Manager [Current] - USER: ";
    }
    SetMainTitle();
}

// The new archive goes into a folder of its own; only once it is all there does the earlier
// one's folder go, so a failure leaves the program as it was.
bool CReportApp::ExtractArchive() {
    const std::string folder = MakeArchiveFolder();
    if (folder.empty()) {
        ShowReportMessage(FileNameOf(m_szArchive) + ": no folder to extract it into can be made.");
        return false;
    }
    bool extracted = false;
    std::string failure;
    {
        Progress progress(MainFrame(), "Extracting Files...");
        client::TArchive archiver;
        archiver.SetProgressMonitor([&progress](const std::string &text, int percent) {
            progress.Window().SetFileText(text);
            progress.Window().SetPercentText(std::to_string(percent) + "%");
        });
        extracted = archiver.RestoreDatabaseArchive(m_szArchive, folder) == 1;
        failure = archiver.ErrorText();
    }
    if (!extracted) {
        RemoveFolder(folder);
        for (std::size_t at; (at = failure.find("\n\r")) != std::string::npos;)
            failure.replace(at, 2, "\n");
        ShowReportMessage(failure);
        return false;
    }
    if (m_bArchiveExtracted)
        DeleteExtracted();
    m_strExtracted = m_szArchive;
    m_strExtractedFolder = folder;
    m_extractedFiles = MemberFiles(m_szArchive);
    m_bArchiveExtracted = true;
    return true;
}

// Each member's file with its share of the whole, then the folder with whatever the tables
// left beside them.
void CReportApp::DeleteExtracted() {
    {
        Progress progress(MainFrame(), "Deleting Files...");
        const std::size_t n = m_extractedFiles.size();
        for (std::size_t i = 1; i <= n; ++i) {
            const std::string file = paths::joinPath(m_strExtractedFolder, m_extractedFiles[i - 1]);
            progress.Window().SetFileText("Deleting " + file);
            progress.Window().SetPercentText(std::to_string(100 * i / n) + "%");
            std::error_code ec;
            fs::remove(file, ec);
        }
    }
    RemoveFolder(m_strExtractedFolder);
    m_bArchiveExtracted = false;
    m_strExtracted.clear();
    m_strExtractedFolder.clear();
    m_extractedFiles.clear();
}

} // namespace orvessa::reports
