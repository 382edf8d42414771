#pragma once
// What the programs' screenshot tools share: letting the window system map and paint, a picture
// saved under its name (said on standard output), the screen around a window with its frame, and
// the private site and database a configuration program's shots run on.
#include "common/pxmanager.h"
#include "common/pxtables/global_tables.h"
#include "common/pxtables/operator_password.h"
#include "platform/ini/ini.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPoint>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace orvessa::shots {

inline void settle(int rounds = 30) {
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

inline bool savePicture(const QPixmap &picture, const QDir &dir, const char *name) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    const bool ok = picture.save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", path.toLocal8Bit().constData());
    return ok;
}

// The screen around the window and its frame, `extraHeight` taller so an open menu shows.
inline QPixmap screenAround(const QWidget *window, int extraHeight = 0) {
    return QGuiApplication::primaryScreen()->grabWindow(0, window->x(), window->y(), window->frameGeometry().width(),
                                                        window->frameGeometry().height() + extraHeight);
}

// The window moved to `at`, painted and saved with its frame as the screen shows it.
inline bool saveFramed(QWidget &window, const QDir &dir, const char *name, QPoint at = {60, 60}) {
    window.move(at);
    settle(20);
    return savePicture(screenAround(&window), dir, name);
}

// The site in a temporary folder: settings, runtime and registry folders, the data folder.
inline void useSite(const QTemporaryDir &site) {
    const QByteArray root = site.path().toLocal8Bit();
    setenv("ORVESSA_SITE_ROOT", root.constData(), 1);
    setenv("ORVESSA_INI", (root + "/PRAXON32.INI").constData(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (root + "/run").constData(), 1);
    setenv("ORVESSA_REGISTRY_DIR", (root + "/registry").constData(), 1);
    QDir(site.path()).mkpath("data");
    ini::writeProfileString("Commander", "DataBaseDir", (root + "/data").toStdString());
}

// A new database with every table and the operator "ADMIN" (password "admin") holding every right.
inline void makeDatabase(const char *program) {
    pxManager manager(program);
    ConstructGlobalTables();
    InitializeDatabase();
    pxOperatorRecord row;
    row.SetText("UserId", "ADMIN");
    row.SetText("Name", "Site Administrator");
    row.SetNumber("Privilege Mask", 0x1FFFF);
    pxSetOperatorPassword(row, "admin");
    GlobalTables.Operator->Insert(row);
    DestroyGlobalTables();
}

} // namespace orvessa::shots
