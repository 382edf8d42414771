/*
 * Ties each numbered card list to its own table file and creates the table when needed.
 * Construction and moving take the same steps and differ in the folder used when none is given.
 */
#include "tables/card_lists.h"

#include "common/pxmanager.h"
#include "platform/paths/paths.h"
#include "tables/card_table_names.h"

#include <cstdlib>

pxMultipleCard::pxMultipleCard(int number, const char *prefix, const char *folder)
    : pxTableOf(folder), number_(number), prefix_(prefix ? prefix : "") {
    // The qualified name fixes the call to this class's version, as overrides of a derived class
    // are not reachable during construction.
    pxMultipleCard::CreateInFolder(nullptr);
}

void pxMultipleCard::CreateInFolder(const char *folder) {
    const std::string dir = folder && *folder ? std::string(folder) : pxSettings().dataFolder;
    const std::string name = orvessa::CardListTableName(prefix_, number_);
    SetTableFile(orvessa::paths::joinPath(dir, name + ".db"), name);
    CreateWhenMissing();
}

void pxMultipleCard::SetDirectory(const char *folder) {
    const std::string dir = folder && *folder ? std::string(folder) : pxFolderOf(FullPath());
    const std::string name = orvessa::CardListTableName(prefix_, number_);
    SetTableFile(orvessa::paths::joinPath(dir, name + ".db"), name);
    CreateWhenMissing();
}

pxAGCard::pxAGCard(int accessGroupNumber, const char *folder)
    : pxMultipleCard(std::abs(accessGroupNumber), "AGC", folder) {}
