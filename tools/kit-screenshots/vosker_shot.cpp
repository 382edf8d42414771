/*
 * Makes a private site with one card table, damages that table on purpose, runs the table
 * utility's rebuild on it and saves the utility's window. The environment variables are set before
 * the table and the window are made, and the message box hook before the rebuild, which would
 * otherwise stop at a box. The hook is put back and the site deleted whether or not the picture
 * was saved.
 */
#include "tools/kit-screenshots/vosker_shot.h"

#include "platform/dbengine/dbengine.h"
#include "platform/ui/frame.h"
#include "platform/ui/message_box.h"
#include "utilities/vosker/voskery_app.h"
#include "utilities/vosker/voskery_dialog.h"

#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>

namespace orvessa::shots {

namespace {

// card.db of a private site with a few thousand rows and one page of its rows overwritten.
std::string damagedCardTable(const std::filesystem::path &site) {
    const auto folder = site / "c" / "cordex32" / "database";
    std::filesystem::create_directories(folder);
    const auto table = folder / "card.db";
    dbengine::createTable(table.string(), {{{"Number", 'A', 30}, {"Name", 'A', 30}, {"Status", 'A', 2}}, 1, "Full Name"});
    sqlite3 *db = nullptr;
    sqlite3_open(table.c_str(), &db);
    // The recursive query counts from 1 to 4000 and inserts a row for each value, so the first is
    // 00000001, Holder 1 and the last 00004000, Holder 4000.
    sqlite3_exec(db,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                 "INSERT INTO rows SELECT printf('%08d', i), 'Holder ' || i, 'A' FROM n",
                 nullptr, nullptr, nullptr);
    // Closed before the raw write below, so SQLite has finished with the file when its bytes are
    // changed.
    sqlite3_close(db);
    std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
    // This is byte 81923. With 4096-byte pages it lies three bytes into the 21st page, where a
    // b-tree page keeps its cell count; 0x7F7F makes that 32639, far more than such a page can
    // hold.
    f.seekp(20 * 4096 + 3);
    f.write("\x7f\x7f", 2);
    return table.string();
}

} // namespace

bool SaveTableUtilityAfterRebuild(const QDir &dir, bool (*save)(QWidget *, const QDir &, const char *)) {
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/orvessa-vosker-shot-XXXXXX";
    const std::filesystem::path site = mkdtemp(pattern);
    setenv("ORVESSA_SITE_ROOT", site.c_str(), 1);
    setenv("ORVESSA_INI", (site / "PRAXON32.INI").c_str(), 1);
    setenv("ORVESSA_RUNTIME_DIR", (site / "run").c_str(), 1);
    const std::string table = damagedCardTable(site);
    // Boxes would wait for a click: say them instead.
    const auto previous = ui::setMessageBoxHook([](const ui::BoxRequest &r) {
        std::printf("box [%s] %s\n", r.caption.c_str(), r.text.c_str());
        return ui::defaultAnswer(r.style);
    });
    auto *client = new TVoskery32;
    ui::FrameWindow frame(nullptr, VoskeryApp::Name, client);
    frame.create();
    frame.show();
    client->control<QLineEdit>(TVoskery32::IdTable)->setText(QString::fromStdString(table));
    client->ShowTableInfo();
    client->CmRebuildSingle();
    const bool ok = save(&frame, dir, "vosker-rebuild.png");
    frame.hide();
    ui::setMessageBoxHook(previous);
    std::filesystem::remove_all(site);
    return ok;
}

} // namespace orvessa::shots
