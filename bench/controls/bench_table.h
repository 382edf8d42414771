/*
 * Sets up the one table that the control benchmarks share, together with the QApplication their
 * widgets need. Building a Site creates the application, then the directory, the field names, the
 * manager and the table, in that order; load() then writes the rows through the engine, and the
 * key column is read back into names. A benchmark fills its control from points or from names and
 * shows the same strings either way.
 */
#pragma once
// The controls' benchmark site: a table of 50,000 points (Name A30 the key, Network A30) made
// through the table engine once per run, and the same names read into memory for the baselines.
#include "bench/support/bench_site.h"
#include "bench/support/engine_load.h"
#include "common/pxclass.h"
#include "common/pxmanager.h"
#include "common/strlist.h"
#include "platform/dbengine/dbengine.h"
#include "platform/resources/resources.h"

#include "bench/support/ratio_main.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace bench {

inline constexpr int kRows = 50000;
inline constexpr int kTableId = 64500;
inline const orvessa::res::StringEntry kStrings[] = {{64500, "point"}, {64501, "Name"}, {64502, "Network"}};

class pxBenchPoint : public pxClass {
public:
    pxBenchPoint() : pxClass(kTableId, 2, 1) {
        SetField(0, kTableId + 1, 'A', 30);
        SetField(1, kTableId + 2, 'A', 30);
    }
};

struct Site {
    std::filesystem::path dir;
    std::unique_ptr<QApplication> app;
    std::unique_ptr<pxManager> manager;
    std::unique_ptr<pxBenchPoint> points;
    QStringList names; // the same strings, read once

    Site() {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so they are static to outlive this
        // constructor.
        static int argc = 1;
        static char name[] = "bench_controls";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        dir = makeBenchSite();
        orvessa::res::registerStrings(kStrings);
        manager = std::make_unique<pxManager>("Bench");
        points = std::make_unique<pxBenchPoint>();
        points->Create();
        load();
        StringList values;
        points->GetFieldValues(values, 0);
        for (const nstring &v : values)
            names.append(QString::fromUtf8(v.Text()));
    }
    ~Site() {
        // The table goes before the manager, and both go before the directory is removed.
        points.reset();
        manager.reset();
        std::filesystem::remove_all(dir);
    }

    void load() {
        char text[31];
        loadThroughEngine(points->FullPath(), kRows, [&](orvessa::dbengine::Cursor &c, std::uint8_t *rec, int n) {
            // Zero padding makes text order match number order: "Point 000007" sorts before "Point
            // 000010".
            std::snprintf(text, sizeof text, "Point %06d", n);
            c.putText(rec, 1, text);
            std::snprintf(text, sizeof text, "Network %d", n % 16);
            c.putText(rec, 2, text);
        });
    }
};

inline Site &site() { return benchsupport::keptForRun<Site>(); }

} // namespace bench
