#pragma once
// The program's options for a whole network of panels (--network and its companions).
#include "tools/panelsim/sim/network_panels.h"

#include <QCommandLineParser>

#include <memory>

void addNetworkOptions(QCommandLineParser &args);
// The panels the options describe; nullptr (after saying why) when an option is malformed.
std::unique_ptr<panelsim::NetworkPanels> makeNetworkPanels(const QCommandLineParser &args);
