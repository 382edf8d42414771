#pragma once
// The running Event Control Language modules of the I/O server, in order of creation. The
// clock steps each once a tick and takes the ended ones out at the tick's end; events and
// commands find a resident module by name or start another instance. Field "Resident" of table
// "script" tells the other programs which modules are loaded: "Y" from the first instance of a
// name on, "N" once the last instance of that name has ended.
#include "ioserver/ecl/ecl_script.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvessa {

class ScriptHost;

class ScriptList {
public:
    // The list does not grow beyond this.
    static constexpr std::size_t kCapacity = 4000;

    explicit ScriptList(ScriptHost &host) : host_(host) {}
    // Every module ends, with its bookkeeping.
    ~ScriptList();
    ScriptList(const ScriptList &) = delete;
    ScriptList &operator=(const ScriptList &) = delete;

    // The first module of that name (case-sensitive) that is resident; nullptr when none.
    Script *FindModule(const std::string &name) const;
    // A new module at the end of the list, in state Start, with the event's data (the card
    // text is also the output card text). nullptr when it is not started: no row of table
    // "script" by that name, a name longer than the row's key, or a full list (its row left
    // alone).
    Script *Start(const std::string &name, ScriptEvent event = {});
    // One step of every module, in list order; true when any answered Destroy or was ended
    // from outside.
    bool StepAll();
    // Takes every module in state Destroy out of the list and ends it.
    void RemoveEnded();
    // "killmodule": the first module of that name, resident or not, ends now (or, inside its
    // own pass, at the end of the tick). False when none has that name.
    bool Kill(const std::string &name);

    std::size_t Count() const { return modules_.size(); }
    Script &At(std::size_t index) const { return *modules_.at(index); }

private:
    // The module's end: "eclmodule" announced, and "N" when no other instance of its name is
    // left in the list.
    void finish(std::unique_ptr<Script> module);
    // Out of the name's list, before the module ends.
    void unlist(const Script &module);

    ScriptHost &host_;
    std::vector<std::unique_ptr<Script>> modules_;
    // Each name's instances in list order: an event finds its module without a walk of them all.
    std::unordered_map<std::string, std::vector<Script *>> byName_;
};

// Sets field "Resident" of the module's row; false when there is no such row.
bool MarkModuleResident(const std::string &name, const char *mark);

} // namespace orvessa
