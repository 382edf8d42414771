#pragma once
// The program's options for callers of the I/O server's dial-in lines (--call-in,
// --other-family and their companions): the panels behind the modem, and the calls it rings in.
#include "tools/panelsim/sim/hayes_modem.h"
#include "tools/panelsim/sim/panel_model.h"

#include <QCommandLineParser>
#include <QTimer>

#include <memory>

void addDialInOptions(QCommandLineParser &args);
// A caller is asked for: the modem goes in front whether --modem is given or not.
bool dialInAsked(const QCommandLineParser &args);
// The caller the options describe; nullptr (after saying why) when an option is malformed.
std::unique_ptr<panelsim::PanelModel> makeDialInCaller(const QCommandLineParser &args);
// Rings a call in now and then every --call-every milliseconds.
void startCalls(const QCommandLineParser &args, panelsim::HayesModem &modem, QTimer &timer);
