#pragma once
// The card editor's dialog 700 "Edit Card".
namespace orvessa {

void RegisterCardEditResources();

} // namespace orvessa
