#pragma once
// The tables the operator stations keep open for their whole life, and the making of a new
// database: every table created when missing, and the built-in rows the rest of the system
// relies on ("<Always>", "<Never>", "<Default>", ...) added when missing.
#include "common/pxtables/pxtables.h"

#include <memory>

struct pxGlobalTables {
    std::unique_ptr<pxAccessGroup> AccessGroup;
    std::unique_ptr<pxAccessPoint> AccessPoint;
    std::unique_ptr<pxAccessSchedule> AccessSchedule;
    std::unique_ptr<pxAGCG> AGCG;
    std::unique_ptr<pxAPM> APM;
    std::unique_ptr<pxAPM4420e> APM4420e;
    std::unique_ptr<pxAPM4420p> APM4420p;
    std::unique_ptr<pxAPM4420k> APM4420k;
    std::unique_ptr<pxAPMZone> APMZone;
    std::unique_ptr<pxCard> Card;
    std::unique_ptr<pxCardAG> CardAG;
    std::unique_ptr<pxCardGroupName> CardGroupName;
    std::unique_ptr<pxCardGroups> CardGroups;
    std::unique_ptr<pxComport> Comport;
    std::unique_ptr<pxInputPoint> InputPoint;
    std::unique_ptr<pxMisc> Misc;
    std::unique_ptr<pxNetwork> Network;
    std::unique_ptr<pxOperator> Operator;
    std::unique_ptr<pxOutputPoint> OutputPoint;
    std::unique_ptr<pxPoint> Point;
    std::unique_ptr<pxPointGroup> PointGroup;
    std::unique_ptr<pxPointGroupType> PointGroupType;
    std::unique_ptr<pxScheduler> Scheduler;
    std::unique_ptr<pxTimeInterval> TimeInterval;
};

// The program-wide table objects, all in the data folder; empty until ConstructGlobalTables.
extern pxGlobalTables GlobalTables;

void ConstructGlobalTables();
// Needs the program-wide tables; one that is missing is skipped. Running it again adds nothing.
void InitializeDatabase();
void DestroyGlobalTables();
