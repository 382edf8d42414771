#pragma once
// A screenshot of a report's print preview: the sample report view on the report view base,
// built and shown as a person previewing it sees it.
#include <QDir>

namespace orvessa::shots {

// Saves report-preview.png; false when it could not be saved.
bool SaveReportPreview(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *));

} // namespace orvessa::shots
