// What the panel's answers do: the initialize reply marks the APM's row and its points,
// writes the audit trail and leaves the APM active or failed; an answered output or lock
// line sets its point's state; a refused zone or card line is reported with its text. The
// mends: a line's response record goes with its packet however the packet ends, and on a
// serial line the echo of the initialize line is read after the character filter.
#include "tests/ioserver/panels/apm_fixture.h"
#include "platform/ini/ini.h"

namespace orvessa::test {
namespace {

// The server's audit trail, on, over the rig's history folder.
struct AuditedRig : ApmRig {
    explicit AuditedRig(const ApmSetUp &setUp) : ApmRig(setUp) {
        const std::filesystem::path history = site.root() / "history";
        std::filesystem::create_directories(history);
        ini::writeProfileString("Commander", "Audit", "Y");
        ini::writeProfileString("Commander", "HistoryDir", history.string());
        trail = std::make_unique<AuditTrail>();
        services.audit = trail.get();
    }
    // The trail is destroyed after this body and before the ApmRig base, so the pointer is taken
    // back first; otherwise the base would be torn down with services that point to a dead trail.
    ~AuditedRig() { services.audit = nullptr; }
    std::unique_ptr<AuditTrail> trail;
};

// An empty answer and a silent line are two ways to get no reply. With the first only this line
// goes unanswered and later replies pass it; with the second nothing comes back until the line
// times out. Both leave the row at P.
struct InitCase {
    const char *name;
    std::string answer; // the panel's answer to the initialize line ("" none)
    bool silentLine;    // nothing at all comes back, so the line times out
    std::string initialized;
    unsigned audit;
    bool active;
    std::string pointInitialized; // refreshed points count their downloads as done
};

class ApmReplies : public ::testing::TestWithParam<Link> {};

TEST_P(ApmReplies, TheInitializeReplyMarksTheRowsAuditsAndActivatesOrFailsTheApm) {
    const InitCase cases[] = {
        {"answered", "+", false, "Y", IOApm::kAuditInitializeAnswered, true, "Y"},
        {"rejected", " ?", false, "Y", IOApm::kAuditInitializeFailed, false, "N"},
        {"marker X", " X", false, "Y", IOApm::kAuditInitializeFailed, false, "N"},
        {"unanswered, passed by the clock's replies", "", false, "P", IOApm::kAuditInitializeTimedOut, false, "N"},
        {"timed out on a silent line", "", true, "P", IOApm::kAuditInitializeTimedOut, false, "N"},
    };
    for (const InitCase &c : cases) {
        SCOPED_TRACE(c.name);
        AuditedRig rig({.link = GetParam(), .modified = "Y"});
        rig.addApmPoint("Window", "103", "Input");
        rig.start();
        ASSERT_EQ(rig.pointField("Window", "Initialized"), "Y");
        rig.setApmField("Initialized", "N");
        // This and the silence below are set after the start, so that they act on the initialize
        // line and not on start-up traffic.
        rig.panels->setNextAnswer(5, c.answer);
        rig.sim->faults().silent = c.silentLine;
        rig.apm().HandleCommand("North@Lobby", NMessage(IOApm::CMD_INITIALIZE, 0, 0, 0));
        EXPECT_EQ(rig.apmField(ApmRig::kApm, "Initialized"), "P") << c.name << ": pending once sent";
        EXPECT_EQ(rig.pointField("Window", "Initialized"), "N") << c.name << ": the point downloads again";
        // Without an answer the row stays at P, so waiting for the row alone would not end well in
        // those two cases; the APM going inactive ends the wait instead.
        ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") != "P" ||
                                              !rig.apm().active(); }, 40))
            << c.name;
        EXPECT_EQ(rig.apmField(ApmRig::kApm, "Initialized"), c.initialized) << c.name;
        EXPECT_EQ(rig.apmField(ApmRig::kApm, "Modified"), "N") << c.name;
        EXPECT_EQ(rig.pointField("Window", "Initialized"), c.pointInitialized) << c.name;
        EXPECT_EQ(auditToday(), (std::vector<std::string>{"48 Lobby North", std::to_string(c.audit) + " Lobby North"}))
            << c.name;
        EXPECT_EQ(rig.apm().active(), c.active) << c.name;
        EXPECT_EQ(rig.apm().status(), c.active ? "ACTIVE" : "INACTIVE") << c.name;
        EXPECT_EQ(rig.publisher.count(IOApm::kApmFailed), c.active ? 0 : 1) << c.name;
        if (!c.active) {
            EXPECT_EQ(rig.publisher.withCode(IOApm::kApmFailed)[0].path, "North@Lobby");
        }
    }
}

TEST_P(ApmReplies, AnInitializeOnAPendingRowSendsNothingAndModifiedPassesTheFlagToThePoints) {
    AuditedRig rig({.link = GetParam()});
    rig.addApmPoint("Window", "103", "Input");
    rig.addApmPoint("Door", "20", "Access");
    // Points that leave their flags as they are, so what the APM did to them shows.
    struct KeptFlags : IOPoint {
        KeptFlags(IOApm &apm, const std::string &name, int address) : IOPoint(apm, name, address) { setLoaded(true); }
        void Reload() override {}
    };
    SetIOPointMaker([](PointType, IOApm &apm, const std::string &name, int address, bool) {
        return std::make_unique<KeptFlags>(apm, name, address);
    });
    rig.start();
    // P means that an initialize is already under way, so a second call must neither send a line
    // nor write an audit entry.
    rig.setApmField("Initialized", "P");
    EXPECT_TRUE(rig.linesOf([&] { rig.apm().Initialize(); }).empty());
    EXPECT_TRUE(auditToday().empty());

    rig.setApmField("Modified", "Y");
    rig.apm().Modified();
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Modified"), "N");
    EXPECT_EQ(rig.pointField("Window", "Modified"), "Y");
    EXPECT_EQ(rig.pointField("Door", "Modified"), "Y");
    // The flag has to be raised again after this, as the call above has already reset it to N.
    rig.setApmField("Enabled", "N");
    rig.setApmField("Modified", "Y");
    rig.apm().Modified();
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Modified"), "Y") << "a disabled APM is left as it is";
}

struct ResponseCase {
    const char *name;
    ApmSetUp setUp;
    std::function<void(IOApm &)> action;
    std::string answer;
    std::string point;
    std::string state; // "Current State" of the point afterwards
};

TEST_P(ApmReplies, AnAnsweredOutputOrLockLineSetsItsPoint) {
    // A 4420e row is made as a 4420 until its own class comes; it has the reader lock.
    const ApmSetUp lockable{.type = "4420e"};
    // An accepted line sets 10 for on, 11 for off, 7 for a pulse, 16 for lock and 17 for unlock. A
    // refusal with ? leaves the state alone for on and pulse, yet off still sets 11; off leaves
    // the state empty on marker D or a time-out.
    const ResponseCase cases[] = {
        {"output on, answered", {}, [](IOApm &a) { a.SetOutput(302, true); }, "+", "Siren", "10"},
        {"output on, refused", {}, [](IOApm &a) { a.SetOutput(302, true); }, " ?", "Siren", ""},
        {"output off, answered", {}, [](IOApm &a) { a.SetOutput(302, false); }, "+", "Siren", "11"},
        {"output off, refused", {}, [](IOApm &a) { a.SetOutput(302, false); }, " ?", "Siren", "11"},
        {"output off, marker D", {}, [](IOApm &a) { a.SetOutput(302, false); }, " D", "Siren", ""},
        {"pulse, answered", {}, [](IOApm &a) { a.PulseOutput(302, 3); }, "+", "Siren", "7"},
        {"pulse, refused", {}, [](IOApm &a) { a.PulseOutput(302, 3); }, " ?", "Siren", ""},
        {"lock, answered", lockable, [](IOApm &a) { a.SetReaderLock(20, true); }, "+", "Front", "16"},
        {"unlock, answered", lockable, [](IOApm &a) { a.SetReaderLock(20, false); }, "+", "Front", "17"},
        {"output on, timed out", {}, [](IOApm &a) { a.SetOutput(302, true); }, "", "Siren", ""},
        {"output off, timed out", {}, [](IOApm &a) { a.SetOutput(302, false); }, "", "Siren", ""},
    };
    for (ResponseCase c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        ApmRig rig(c.setUp);
        rig.addApmPoint("Siren", "302", "Output");
        rig.addApmPoint("Front", "20", "Access");
        rig.start();
        // An empty answer in the table means a time-out, so the whole line is silenced; otherwise
        // a later reply could pass the packet and end it in another way.
        rig.sim->faults().silent = c.answer.empty();
        rig.panels->setNextAnswer(5, c.answer);
        c.action(rig.apm());
        ASSERT_TRUE(rig.runUntil([&] { return rig.net->WaitingPackets() == 0 && rig.net->OutstandingPackets() == 0; },
                                 40))
            << c.name;
        EXPECT_EQ(rig.pointField(c.point, "Current State"), c.state) << c.name;
        // A change is published once when the state was set and not at all when it was left, so a
        // needless notification fails the case too.
        EXPECT_EQ(rig.publisher.changesOf("North@Lobby@" + c.point), c.state.empty() ? 0 : 1) << c.name;
    }
}

struct RejectCase {
    const char *name;
    ApmSetUp setUp;
    std::function<void(IOApm &)> action;
    std::string answer;
    std::string reported; // the text of exception 281, "" for none
};

TEST_P(ApmReplies, ARefusedZoneOrCardLineIsReportedWithItsText) {
    // A time-out is reported like a refusal. The text is the line as sent, so clearing zone B
    // reports its 00:00-00:00 and empty day list. A refused card removal reports nothing, unlike a
    // refused card download.
    const RejectCase cases[] = {
        {"zone refused", {}, [](IOApm &a) { a.SendZone(20, 'A', "Day", false); }, " ?", "Z 05-A;08:00-17:00,1,3,7"},
        {"zone cleared, marker F", {}, [](IOApm &a) { a.ClearZone(20, 'B'); }, " F", "Z 05-B;00:00-00:00,"},
        {"zone answered", {}, [](IOApm &a) { a.SendZone(20, 'A', "Day", false); }, "+", ""},
        {"zone timed out", {}, [](IOApm &a) { a.SendZone(20, 'A', "Day", false); }, "", "Z 05-A;08:00-17:00,1,3,7"},
        {"4410 card refused", {.type = "4410"}, [](IOApm &a) { a.DownloadCard(20, "1234", 'A'); }, " ?",
         "U 05-1234;A"},
        {"4420 card refused", {}, [](IOApm &a) { a.DownloadCard(20, "1234", 'A'); }, " ?", "U 05-1234;A"},
        {"card removal refused (no report)", {}, [](IOApm &a) { a.RemoveCard(20, "1234"); }, " ?", ""},
    };
    for (RejectCase c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp.link = GetParam();
        ApmRig rig(c.setUp);
        // DownloadCard sends nothing for a number that is not in table card, so the row has to
        // exist for the card cases to put a line out.
        rig.addCard("1234");
        rig.start();
        rig.sim->faults().silent = c.answer.empty();
        rig.panels->setNextAnswer(5, c.answer);
        c.action(rig.apm());
        ASSERT_TRUE(rig.runUntil([&] { return rig.net->WaitingPackets() == 0 && rig.net->OutstandingPackets() == 0; },
                                 40))
            << c.name;
        const auto reported = rig.publisher.withCode(IOApm::kRejectedCommand);
        if (c.reported.empty()) {
            EXPECT_TRUE(reported.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(reported.size(), 1u) << c.name;
        EXPECT_EQ(reported[0].text, c.reported) << c.name;
        EXPECT_EQ(reported[0].response, "<System>") << c.name;
        EXPECT_EQ(reported[0].path, "North@Lobby") << c.name;
    }
}

TEST_P(ApmReplies, AResponseRecordEndsWithItsPacketWhateverEndsIt) {
    ApmRig rig({.link = GetParam()});
    rig.addApmPoint("Siren", "302", "Output");
    rig.addApmPoint("Front", "20", "Access");
    rig.start();

    // Passed by a later reply: given up, the point stays as it is.
    rig.panels->setNextAnswer(5, "");
    // This line gets no answer, and the reply to the status line after it is what ends it. Off
    // would give 11 both when answered and when refused with ?, so an empty state shows that
    // neither was run.
    rig.apm().SetOutput(302, false);
    rig.apm().SendStatusNumber(1);
    ASSERT_TRUE(rig.runUntil([&] { return rig.net->OutstandingPackets() == 0 && rig.sent("S 05-001"); }, 40));
    EXPECT_EQ(rig.pointField("Siren", "Current State"), "");

    // Cleared with the queues when the network goes down: no answer ever runs it.
    rig.apm().PulseOutput(302, 2);
    // The pulse is still queued here, so it is never sent. If its record outlived it, the answer
    // to the next line could run that record and set 7; the 10 shows that the on line's own record
    // was used.
    rig.net->ClearQueues();
    rig.apm().SetOutput(302, true);
    ASSERT_TRUE(rig.runUntil([&] { return rig.pointField("Siren", "Current State") == "10"; }, 40));
    EXPECT_EQ(rig.countCommand("O 05-2P2"), 0);
    EXPECT_EQ(rig.publisher.changesOf("North@Lobby@Siren"), 1) << "only the on line set the point";

    // The APM goes before its lines are answered: the answers find no one to tell.
    rig.panels->setNextAnswer(5, " ?");
    // Two lines are left open on purpose: the refused zone would raise an exception and the
    // answered pulse would publish a change if their records still reached the APM.
    rig.apm().SendZone(20, 'A', "Day", false);
    rig.apm().PulseOutput(302, 4);
    pxAPMRecord row;
    ASSERT_TRUE(FindApmRow(ApmRig::kApm, "North", row));
    ASSERT_TRUE(pxAPM().Delete(row));
    rig.net->RemoveDeletedApms();
    ASSERT_EQ(rig.net->ApmAt(5), nullptr);
    // The lines outlive the APM in the network's queues and still go out, which is why the pulse
    // is waited for before the two counts are checked.
    ASSERT_TRUE(rig.runUntil([&] { return rig.sent("O 05-2P4") && rig.net->OutstandingPackets() == 0; }, 40));
    EXPECT_EQ(rig.publisher.count(IOApm::kRejectedCommand), 0);
    EXPECT_EQ(rig.publisher.changesOf("North@Lobby@Siren"), 1);
}

TEST_P(ApmReplies, ASiteCodeTheSerialFilterBlanksStillInitializesThePanel) {
    // The row starts at N, so the start sends the initialize line. On the serial link the echo no
    // longer reads like the line that was sent, yet the two must still be matched for the answer
    // to turn the row to Y.
    AuditedRig rig({.link = GetParam(), .initialized = "N", .siteCode = "abgz"});
    rig.start();
    ASSERT_TRUE(rig.runUntil([&] { return rig.apmField(ApmRig::kApm, "Initialized") != "P"; }, 40));
    // The panel must be sent the code unfiltered. Option 9 stands alone because the test adds no
    // model row and does not turn anti-passback on.
    EXPECT_TRUE(rig.sent("C 05-B,abgz,9")) << joined(rig.commands());
    EXPECT_EQ(rig.panel().siteCode(), "abgz");
    EXPECT_EQ(rig.apmField(ApmRig::kApm, "Initialized"), "Y");
    EXPECT_EQ(auditToday(), (std::vector<std::string>{"48 Lobby North", "1080 Lobby North"}));
    EXPECT_TRUE(rig.apm().active());
    EXPECT_EQ(rig.publisher.count(IOApm::kApmFailed), 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, ApmReplies, ::testing::Values(Link::Pty, Link::Tcp),
                         [](const auto &info) { return linkName(info.param); });

} // namespace
} // namespace orvessa::test
