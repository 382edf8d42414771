// Registration notices: the servers' folder is watched, and each server endpoint that appears
// or goes away is told to the callback, gathered over a short settling time.
#include "platform/dde/instance_parts.h"
#include "platform/runtime/runtime_dir.h"

#include <QFileSystemWatcher>
#include <QTimer>

namespace orvessa::dde {

void Instance::setRegistrationNotices(bool on) {
    if (!on) {
        delete serverWatcher_;
        delete noticeTimer_;
        serverWatcher_ = nullptr;
        noticeTimer_ = nullptr;
        return;
    }
    // Switching on twice changes nothing; in particular knownServers_ is not taken anew, which
    // would swallow changes still waiting for the timer.
    if (serverWatcher_)
        return;
    const auto dir = runtime::runtimeDir();
    if (!dir)
        return;
    // The servers present now are the baseline: they are not announced, only later differences
    // are.
    knownServers_ = currentServers();
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(kRegistrationSettleMs);
    QObject::connect(noticeTimer_, &QTimer::timeout, this, [this] { noticeServers(); });
    serverWatcher_ = new QFileSystemWatcher(this);
    if (!serverWatcher_->addPath(QString::fromStdString(dir->string())))
        std::fprintf(stderr, "orvessa dde: cannot watch %s for new services\n", dir->c_str());
    QObject::connect(serverWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] { serversChanged(); });
}

void Instance::serversChanged() {
    // A running timer is left alone, not restarted, so a steady stream of changes can't put the
    // notice off for ever. A burst is told once, kRegistrationSettleMs after its first change.
    if (noticeTimer_ && !noticeTimer_->isActive())
        noticeTimer_->start();
}

std::set<std::filesystem::path> Instance::currentServers() const {
    std::set<std::filesystem::path> servers;
    for (const endpoint::ServerEndpoint &server : endpoint::listServers(Name()))
        servers.insert(server.path);
    // Our own services are no news to us.
    for (const auto &registration : registrations_)
        servers.erase(registration->path);
    return servers;
}

// Compares the folder with the last known set. A server that came and went within the settling
// time is in neither and causes no notice.
void Instance::noticeServers() {
    std::set<std::filesystem::path> now = currentServers();
    std::vector<Transaction> notices;
    auto notice = [&](unsigned type, const std::filesystem::path &path) {
        const std::string file = path.filename().string();
        const std::string kindPrefix = "dde.";
        const auto serialDot = file.find('.', kindPrefix.size());
        // For a file named "dde.calc.7" the search starts at index 4 and finds the dot at 8, so
        // the four characters "calc" are cut out.
        endpoint::ServerEndpoint server{path, file.substr(kindPrefix.size(), serialDot - kindPrefix.size())};
        Transaction t;
        t.type = type;
        t.name1 = endpoint::serviceOf(server);
        t.name2 = Name(file);
        notices.push_back(std::move(t));
    };
    // Departures come before arrivals, so a service restarted under a new path is told as gone and
    // then as there.
    for (const auto &path : knownServers_)
        if (!now.count(path))
            notice(xtyp::kUnregister, path);
    for (const auto &path : now)
        if (!knownServers_.count(path))
            notice(xtyp::kRegister, path);
    // The new state is stored before any callback runs, and the notices are held in a local
    // vector, so a callback that leads back here compares with the current set.
    knownServers_ = std::move(now);
    for (Transaction &t : notices)
        callback_(t);
}

} // namespace orvessa::dde
