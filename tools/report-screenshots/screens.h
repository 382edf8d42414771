#pragma once
// What the report manager's screenshots share: letting the windows settle, saving a picture,
// and the Point States and System Configuration reports' rows and screenshots.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdio>

namespace orvessa::reports {
class CMainFrame;
}

namespace orvessa::reports::screens {

inline void Settle() {
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

inline bool Save(const QPixmap &picture, const QDir &dir, const char *name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = picture.save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

// The configuration of a small plant, in the database folder's tables.
void AddConfiguration();
// The two reports' forms and preview pages; false when a picture could not be saved.
bool ShootConfigurationReports(CMainFrame &frame, const QDir &dir);

} // namespace orvessa::reports::screens
