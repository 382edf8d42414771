// Error reports and event publishing as the panel links use them.
#include "port_fixture.h"

namespace orvessa::test {
namespace {

// The path joins the names that are not empty with "@", so "", "", "Door3" gives plain "Door3". In
// the read failure row the second name, "overrun", is added to the text after " : " and stays out
// of the path.
TEST(IOServices, ReportIOErrorShowsTheCodesTextAndPostsItFromTheSystem) {
    RecordingPublisher publisher;
    struct {
        int code;
        const char *network, *apm, *point;
        const char *text, *path;
    } const cases[] = {
        {IO_COMGENERALFAIL, "COM3", "", "", "Error: General COM Failure", "COM3"},
        {IO_COMWRITEFAIL, "Plant", "APM1", "Door3", "Error: COM Write Failure", "Plant@APM1@Door3"},
        {IO_COMREADFAIL, "Plant", "overrun", "", "Error: COM Read Failure : overrun", "Plant"},
        {IO_COMSTATEFAIL, "", "", "Door3", "Error: COM State Failure", "Door3"},
        {300, "Plant", "", "", "Error: Unknown Error #300", "Plant"},
    };
    for (const auto &c : cases) {
        // One publisher serves the whole table, so its lists are emptied before each call;
        // otherwise the counts of 1 would fail from the second row on.
        publisher.messages.clear();
        publisher.exceptions.clear();
        ReportIOError(c.code, c.network, c.apm, c.point);
        ASSERT_EQ(publisher.messages.size(), 1u) << c.text;
        EXPECT_EQ(publisher.messages[0].text, c.text);
        EXPECT_EQ(publisher.messages[0].caption, c.path);
        ASSERT_EQ(publisher.exceptions.size(), 1u) << c.text;
        EXPECT_EQ(publisher.exceptions[0].response, "<System>");
        EXPECT_EQ(publisher.exceptions[0].code, c.code);
        EXPECT_EQ(publisher.exceptions[0].path, c.path);
    }
}

TEST(IOServices, ExceptionsWithoutAResponseNameGoOutAsDefaultAndNowhereWithoutAPublisher) {
    {
        // The publisher lives only in this inner block, so the two calls after it run with none in
        // place and must return quietly.
        RecordingPublisher publisher;
        IOEventMessage message;
        message.code = IO_NOTEXPECTED;
        PostException("", message, "Plant", "", "Door3");
        ASSERT_EQ(publisher.exceptions.size(), 1u);
        EXPECT_EQ(publisher.exceptions[0].response, "<Default>");
        EXPECT_EQ(publisher.exceptions[0].path, "Plant@Door3");
    }
    PostException("", IOEventMessage{}, "Plant"); // before the server publishes: nothing, no crash
    PostStateChange("Plant");
}

} // namespace
} // namespace orvessa::test
