#pragma once
// Choosing a folder with the platform's file dialog: the hook turns an open-file dialog into a
// folder chooser, where the operator can neither type a file name nor pick a file, and OK in
// any folder answers that folder.
#include <QFileDialog>
#include <optional>
#include <string>

namespace orvessa {

void FolderBrowseHook(QFileDialog &dialog);

// The archive folder's Browse button: a folder chooser titled "Directory Browse" that starts in
// startFolder; the chosen folder, or nullopt when cancelled.
std::optional<std::string> BrowseForFolder(QWidget *parent, const std::string &filter, const std::string &startFolder);

} // namespace orvessa
