#pragma once
// The badging link on a designer site (tests/tools/badgedesigner): the badge table and the
// misc table made, the link's waits recorded instead of waited, and the designer's trace read
// from a mark on, with the conversations it held.
#include "card/badge/badging.h"
#include "tests/card/badge/recording_clock.h"
#include "tests/tools/badgedesigner/designer_run.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orvessa::test {

class BadgingTest : public ::testing::Test {
protected:
    explicit BadgingTest(const std::string &designerSettings = "Trace Conversations=Y\n") : site(designerSettings) {
        std::filesystem::create_directories(site.layout.parent_path());
        std::filesystem::create_directories(site.pictures);
        EXPECT_TRUE(pxBadge().Create());
        EXPECT_TRUE(pxMisc().Create());
    }

    // A link as the main window makes it, with the test's conversation and clock.
    std::unique_ptr<TBadging> makeLink(bool withConversation = true) {
        auto link = std::make_unique<TBadging>();
        if (withConversation)
            link->SetConversation(&conversation);
        link->SetClock(&clock);
        return link;
    }

    static void putBadgeRow(double key, const std::string &name, const std::string &photo = {},
                            const std::string &changed = {}) {
        pxBadgeRecord row;
        row.SetNumber("Datakey", key);
        row.SetText("Name", name);
        row.SetText("PhotoFile", photo);
        row.SetText("Changed", changed);
        ASSERT_TRUE(pxBadge().Insert(row)) << key;
    }
    static bool badgeRow(double key, pxBadgeRecord &row) {
        row.SetNumber("Datakey", key);
        return pxBadge().Find(row);
    }
    static pxCardRecord card(const std::string &number, const std::string &name) {
        pxCardRecord row;
        row.SetText("Number", number);
        row.SetText("Name", name);
        return row;
    }

    // The trace lines from the mark on.
    void markTrace(const badgedesigner::test::DesignerRun &designer) { mark_ = designer.traceLines().size(); }
    std::vector<std::string> traceSinceMark(const badgedesigner::test::DesignerRun &designer) const {
        const auto lines = designer.traceLines();
        return {lines.begin() + static_cast<long>(std::min(mark_, lines.size())), lines.end()};
    }
    // Waits until the trace's last line starts with the text.
    static bool waitForTraceEnd(const badgedesigner::test::DesignerRun &designer, const std::string &start) {
        return QTest::qWaitFor([&] { return designer.lastTraceLine().rfind(start, 0) == 0; }, 5000);
    }

    badgedesigner::test::DesignerSite site;
    RecordingClock clock;
    BadgeConv conversation;

private:
    std::size_t mark_ = 0;
};

} // namespace orvessa::test
