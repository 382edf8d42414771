/*
 * Keeps the running modules alive and in step order, and keeps the "Resident" mark of table
 * "script" and the monitor in line with them. Start checks a name, creates the module and enters
 * it twice: as owner in modules_ and as plain pointer in byName_. A module leaves through Kill,
 * RemoveEnded or the destructor; each takes it out of modules_, calls unlist and then hands it to
 * finish. That order matters, because finish tells from byName_ whether another instance of the
 * name is left.
 */
#include "ioserver/ecl/ecl_modules.h"

#include "common/pxtables/pxtables.h"
#include "ioserver/ecl/ecl_monitor.h"
#include "ioserver/publishing/services.h"
#include "ioserver/publishing/notices.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace orvessa {

namespace {

constexpr const char *kModuleChange = "eclmodule";

} // namespace

bool MarkModuleResident(const std::string &name, const char *mark) {
    pxScriptRecord row;
    row.SetText("Name", name);
    pxScript scripts;
    if (!scripts.Find(row))
        return false;
    // Many instances of a name start with the row already marked: no write then.
    if (std::strcmp(row.Text("Resident"), mark) == 0)
        return true;
    return scripts.Modify(row, [mark](pxRecord &r) {
        static_cast<pxScriptRecord &>(r).SetText("Resident", mark);
        return true;
    });
}

ScriptList::~ScriptList() {
    while (!modules_.empty()) {
        std::unique_ptr<Script> module = std::move(modules_.back());
        modules_.pop_back();
        unlist(*module);
        finish(std::move(module));
    }
}

Script *ScriptList::FindModule(const std::string &name) const {
    const auto named = byName_.find(name);
    if (named == byName_.end())
        return nullptr;
    for (Script *module : named->second)
        if (module->Resident())
            return module;
    return nullptr;
}

void ScriptList::unlist(const Script &module) {
    const auto named = byName_.find(module.ModuleName());
    if (named == byName_.end())
        return;
    std::erase(named->second, &module);
    // An empty entry must go, since finish takes the mere presence of the key as another running
    // instance.
    if (named->second.empty())
        byName_.erase(named);
}

Script *ScriptList::Start(const std::string &name, ScriptEvent event) {
    if (name.empty())
        return nullptr;
    // A longer name would be cut to the key and could start another module.
    if (name.size() > Script::kNameLength) {
        ServerNotices::Log("module \"" + name + "\" not started: no module has so long a name");
        return nullptr;
    }
    auto module = std::make_unique<Script>(host_, name);
    if (module->State() == ScriptState::Destroy)
        return nullptr; // no row: not a module
    if (modules_.size() >= kCapacity) {
        ServerNotices::Log("module " + name + " not started: " + std::to_string(kCapacity) + " modules run already");
        return nullptr;
    }
    MarkModuleResident(name, "Y");
    PostStateChange(kModuleChange);
    event.outputCardText = event.cardText;
    module->SetEvent(std::move(event));
    // The pointer stays good when modules_ grows, as the module itself lives on the heap and just
    // its owner moves.
    byName_[module->ModuleName()].push_back(module.get());
    modules_.push_back(std::move(module));
    if (ScriptMonitoring *monitor = ScriptMonitoring::Current())
        monitor->RefreshModules();
    return modules_.back().get();
}

// A step may start modules (they are stepped in this tick too) and end others ("stopecl"),
// but never removes one. A module ended from outside goes at the end of this tick.
bool ScriptList::StepAll() {
    // Index and size are read afresh each round: a Start inside Step can reallocate modules_,
    // which would break iterators.
    bool anyEnded = false;
    for (std::size_t i = 0; i < modules_.size(); ++i)
        if (modules_[i]->Step() == ScriptState::Destroy || modules_[i]->Ended())
            anyEnded = true;
    return anyEnded;
}

void ScriptList::RemoveEnded() {
    std::vector<std::unique_ptr<Script>> ended;
    for (auto &module : modules_)
        if (module->State() == ScriptState::Destroy && !module->InPass())
            ended.push_back(std::move(module));
    if (ended.empty())
        return;
    // The moved-from slots go before finish runs, because finish may refresh the monitor, which
    // dereferences every entry of modules_.
    std::erase(modules_, nullptr);
    // All are unlisted before the first is finished. When two instances of a name end together,
    // the first finish already sees none left and writes "N"; the second finds "N" there and
    // writes nothing.
    for (const auto &module : ended)
        unlist(*module);
    for (auto &module : ended)
        finish(std::move(module));
}

bool ScriptList::Kill(const std::string &name) {
    const auto it = std::find_if(modules_.begin(), modules_.end(), [&](const std::unique_ptr<Script> &module) {
        return module->ModuleName() == name && !module->Ended();
    });
    if (it == modules_.end())
        return false;
    // A module inside its pass is still using its own lines and flags, so destroying it here would
    // pull them from under RunPass; RemoveEnded takes it later.
    if ((*it)->InPass()) {
        (*it)->End();
        return true;
    }
    std::unique_ptr<Script> module = std::move(*it);
    modules_.erase(it);
    unlist(*module);
    finish(std::move(module));
    return true;
}

void ScriptList::finish(std::unique_ptr<Script> module) {
    // The name is copied, since the module is gone before byName_ is asked.
    const std::string name = module->ModuleName();
    module.reset();
    PostStateChange(kModuleChange);
    const bool another = byName_.contains(name);
    if (!another && MarkModuleResident(name, "N"))
        PostStateChange(kModuleChange);
    if (ScriptMonitoring *monitor = ScriptMonitoring::Current())
        monitor->RefreshModules();
}

} // namespace orvessa
