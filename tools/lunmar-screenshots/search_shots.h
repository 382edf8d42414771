#pragma once
class QDir;
class QWidget;

namespace orvessa {

// Saves the Search Fields dialog filled in as an operator would leave it.
bool SaveSearchScreenshots(QWidget &parent, const QDir &dir);

} // namespace orvessa
