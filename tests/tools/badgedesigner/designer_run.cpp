/*
 * Sets up a private site for the badge designer, starts the real program on it and drives it from
 * outside. DesignerSite writes the settings and opens the tables and DDE in the test process, so
 * it has to exist before a DesignerRun and outlive it. Commands and questions go over DDE, window
 * requests go through the window registry, and results come back through the trace file. Most of
 * the work in the designer goes on after a call returns, so tests follow a command with one of the
 * waiting methods before they look at rows or files.
 */
#include "tests/tools/badgedesigner/designer_run.h"

#include "common/pxtables/badge.h"
#include "custlib/program_window.h"
#include "platform/ipc/window_messages.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace badgedesigner::test {

namespace {

// Applies to the window and to the start line separately, so a start may take up to twice this
// long before it counts as failed.
constexpr int kStartMs = 20000;

} // namespace

// The folders and the settings file come first, since the table manager and the designer depend on
// them. The badges folder is not created here: a test that wants a layout of its own in place must
// make it.
DesignerSite::DesignerSite(const std::string &designerSettings) {
    const auto root = site.root();
    layout = root / "badges" / "velcor.idc";
    pictures = root / "badges" / "velcor.~~~";
    trace = root / "trace.txt";
    pdf = root / "print" / "badge.pdf";
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(pdf.parent_path());
    // The caller's settings end the file, inside [Badge Designer]. Each needs its own line end,
    // and a line appended to the file later lands in the same section.
    site.writeIni("[Commander]\nDataBaseDir=" + (root / "data").string() + "\n" +
                  "[Badge]\nExists=Y\nEnabled=Y\nVideo=2\nBadgePath=" + layout.string() + "\n" +
                  "[Badge Designer]\nTrace File=" + trace.string() + "\nPrinter=" + pdf.string() + "\n" +
                  designerSettings);
    tables = std::make_unique<pxManager>("Commander");
    dde = std::make_unique<DDEApplication>("Badge Test");
    EXPECT_EQ(dde->InitializeDDE(), 0u);
}

DesignerRun::DesignerRun(DesignerSite &site, const std::string &title) : site_(site) {
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start(QStringLiteral(BADGE_DESIGNER), {});
    // The window shows a moment before the trace says "started": wait for both, so that a
    // test's trace mark falls after the start line.
    started_ = process_.waitForStarted() && waitForWindow(title, true, kStartMs) &&
               QTest::qWaitFor(
                   [&] {
                       const auto lines = traceLines();
                       return std::any_of(lines.begin(), lines.end(),
                                          [](const std::string &line) { return line.rfind("started: ", 0) == 0; });
                   },
                   kStartMs);
}

// Asks the program to end and kills it if it is still there after 5 seconds, so a failed test
// leaves no designer behind to answer the next test's DDE calls.
DesignerRun::~DesignerRun() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Every call opens its own conversation. False can mean that no designer answered or that it
// refused the text; the trace tells which.
bool DesignerRun::execute(const std::string &text) {
    DDEConversation conversation;
    if (!conversation.Connect("Cresmark", "Database"))
        return false;
    return conversation.Execute(text.c_str());
}

std::string DesignerRun::request(const std::string &item) {
    DDEConversation conversation;
    nstring answer;
    if (conversation.Connect("Cresmark", "Database"))
        conversation.Request(item.c_str(), answer);
    return answer.Text();
}

// Only the answer "false" ends the wait. A designer that cannot be reached does not count as idle,
// and the wait runs into its timeout.
bool DesignerRun::waitUntilIdle(int timeoutMs) {
    return QTest::qWaitFor([&] { return request("Executepending") == "false"; }, timeoutMs);
}

// Reads the file anew on each call, as the designer goes on writing to it. Only lines with their
// line end are returned: from "a\nb" comes just "a", so a line still being written is never
// compared half done.
std::vector<std::string> DesignerRun::traceLines() const {
    std::vector<std::string> lines;
    const std::string text = orvessa::test::readFile(site_.trace);
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    return lines;
}

std::string DesignerRun::lastTraceLine() const {
    const auto lines = traceLines();
    return lines.empty() ? std::string() : lines.back();
}

// Matches a whole line anywhere in the trace, not a part of one.
bool DesignerRun::traced(const std::string &line) const {
    const auto lines = traceLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Only posts the request and does not wait for the window to go. False means there was no such
// window or the message could not be posted.
bool DesignerRun::closeWindow(const std::string &title) {
    const auto window = orvessa::ipc::findWindow("", title);
    return window && orvessa::ipc::postWindowMessage(*window, {orvessa::CloseMessage, 0, 0});
}

// Empty means still running after the timeout, -1 means it crashed, and any other value is the
// program's own exit code.
std::optional<int> DesignerRun::waitForExit(int timeoutMs) {
    if (!QTest::qWaitFor([&] { return process_.state() == QProcess::NotRunning; }, timeoutMs))
        return std::nullopt;
    if (process_.exitStatus() != QProcess::NormalExit)
        return -1;
    return process_.exitCode();
}

bool windowExists(const std::string &title) { return orvessa::ipc::findWindow("", title).has_value(); }

bool waitForWindow(const std::string &title, bool present, int timeoutMs) {
    return QTest::qWaitFor([&] { return windowExists(title) == present; }, timeoutMs);
}

// A failed ASSERT leaves only this helper, not the test that called it: the test goes on and is
// marked as failed. The same holds for writePicture.
void insertBadgeRow(double dataKey, const std::string &name, const std::string &cardNumber, double templateNumber,
                    const std::string &photoFile) {
    pxBadge table;
    pxBadgeRecord row;
    row.SetNumber("Datakey", dataKey);
    row.SetText("Name", name);
    row.SetText("CardNumber", cardNumber);
    row.SetNumber("Template", templateNumber);
    row.SetText("PhotoFile", photoFile);
    row.SetText("Field1", "Engineering");
    ASSERT_TRUE(table.Insert(row)) << "badge row " << dataKey;
}

void writePicture(const std::filesystem::path &path, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0x80, 0x40, 0x20));
    QPainter painter(&picture);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    // The painter has to let go of the picture before it is saved.
    painter.end();
    ASSERT_TRUE(picture.save(QString::fromStdString(path.string()))) << path;
}

} // namespace badgedesigner::test
