/*
 * Packs tables and plain files into zip archives and checks what comes back, through the archive
 * calls themselves and through unzip and Python's zipfile. The fixture gives a test a fresh site
 * with a 500-row table, a layout file and an empty archive folder, so a plain listing of that
 * folder shows whatever a call left behind. Tests of failures write something good first, make the
 * next call fail and compare the bytes with those kept from before. The damage tests patch single
 * bytes of a written zip at their places in the zip headers.
 */
#include "platform/archive/archive.h"
#include "platform/dbengine/dbengine.h"
#include "tests/support/file_access.h"
#include "tests/support/temp_site.h"
#include "tests/support/zip_tools.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace orvessa;
using namespace orvessa::test;
namespace fs = std::filesystem;

namespace {

// addRows fills these columns by number, counted from 1, so a change of their order has to be made
// there too.
dbengine::TableDesc cardTable() { return {{{"Card", 'A', 16}, {"Name", 'A', 30}}, 1, ""}; }

// Inserts the rows from up to but not including to, in one transaction: 0 and 500 give the cards
// 100000 to 100499. With from equal to to it inserts nothing and can hand its open cursor to the
// caller; keepOpen is filled on that path only. A failed ASSERT leaves this helper but not the
// test that called it.
void addRows(const std::string &table, int from, int to, std::unique_ptr<dbengine::Cursor> *keepOpen = nullptr) {
    std::unique_ptr<dbengine::Database> db;
    ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readWrite, db), dbengine::kOk);
    std::unique_ptr<dbengine::Cursor> c;
    ASSERT_EQ(db->openTable(table, dbengine::OpenMode::readWrite, c), dbengine::kOk);
    std::vector<std::uint8_t> rec(c->properties().recordSize);
    if (from == to) {
        // The database object is destroyed on return while the caller goes on with the cursor, so
        // the cursor must stay usable without it.
        if (keepOpen)
            *keepOpen = std::move(c);
        return;
    }
    ASSERT_EQ(c->beginTransaction(), dbengine::kOk);
    for (int i = from; i < to; ++i) {
        c->initRecord(rec.data());
        // Adding 100000 gives every card of these tests six digits, and none of them meets the
        // 999999 inserted by hand further down.
        c->putText(rec.data(), 1, std::to_string(100000 + i));
        c->putText(rec.data(), 2, "holder " + std::to_string(i));
        ASSERT_EQ(c->insert(rec.data()), dbengine::kOk);
    }
    ASSERT_EQ(c->commit(), dbengine::kOk);
}

// Gives -1 when the table cannot be opened, so a missing or unreadable table is never taken for an
// empty one.
long rowCount(const std::string &table) {
    std::unique_ptr<dbengine::Database> db;
    dbengine::Database::open(dbengine::OpenMode::readOnly, db);
    std::unique_ptr<dbengine::Cursor> c;
    if (db->openTable(table, dbengine::OpenMode::readOnly, c) != dbengine::kOk)
        return -1;
    // Starts at -1 for the same reason: a count that was not filled in must not look like a
    // result.
    long n = -1;
    c->recordCount(n);
    return n;
}

// Keeps the order of the directory, so comparing the result checks the order of the members as
// well as their names.
std::vector<std::string> names(const std::vector<archive::Entry> &entries) {
    std::vector<std::string> out;
    for (const auto &e : entries)
        out.push_back(e.name);
    return out;
}

// Directory iteration has no fixed order, so the names are sorted before they are compared.
// Subfolders are listed too, and a leftover file of whatever name makes an exact comparison fail.
std::vector<std::string> folderNames(const fs::path &folder) {
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The table goes through the engine and the layout is an ordinary file, so the default members
// cover both kinds of source.
class ArchiveKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data);
        fs::create_directories(out);
        card = (data / "card.db").string();
        ASSERT_EQ(dbengine::createTable(card, cardTable()), dbengine::kOk);
        addRows(card, 0, 500);
        // 5000 equal letters and three more make 5003 bytes, the size expected from the directory
        // later; the long run is what lets the packed size fall below 100.
        writeFile(data / "layout.lay", std::string(5000, 'L') + "end");
    }
    // googletest calls this before the fixture's members are destroyed, so the engine shuts down
    // while the site object still exists.
    void TearDown() override { dbengine::shutdown(); }

    // The table comes first and the layout last; the tests of progress texts and directory order
    // rely on that.
    std::vector<archive::Member> members() const {
        return {{card, "card.db"}, {(data / "layout.lay").string(), "layout.lay"}};
    }

    // Has to stay above data and out: members are initialized in the order they are declared, and
    // both of those call site.root().
    TempSite site;
    fs::path data = site.root() / "data", out = site.root() / "archives";
    std::string card;
};

} // namespace

TEST_F(ArchiveKitTest, WrittenArchivesAreReadByZipToolsAndRestoreTheTableWithItsRows) {
    const std::string zip = (out / "db010198.zip").string();
    std::vector<std::pair<std::string, int>> progress;
    // The callback collects each progress step, so that the first and the last can be checked once
    // the call is over.
    const auto status = archive::createArchive(zip, members(), std::string("N"),
                                               [&](const std::string &text, int percent) { progress.emplace_back(text, percent); });
    ASSERT_TRUE(status.ok()) << status.text;
    EXPECT_EQ(progress.front().first, "Inserting card.db");
    // The last step names the last member and must stand at exactly 100 percent.
    EXPECT_EQ(progress.back(), std::make_pair(std::string("Inserting layout.lay"), 100));
    EXPECT_EQ(folderNames(out), std::vector<std::string>{"db010198.zip"}) << "no snapshot or part file left";

    // unzip -t unpacks each member and checks its checksum, which shows that the file is valid for
    // a reader other than our own.
    const auto tested = runTool({"unzip", "-t", zip});
    ASSERT_TRUE(tested);
    EXPECT_EQ(tested->status, 0) << tested->output;
    const auto listed = runTool({"unzip", "-l", zip});
    EXPECT_NE(listed->output.find("card.db"), std::string::npos) << listed->output;
    EXPECT_NE(listed->output.find("layout.lay"), std::string::npos) << listed->output;

    std::vector<archive::Entry> entries;
    std::string comment;
    ASSERT_TRUE(archive::readDirectory(zip, entries, &comment).ok());
    EXPECT_EQ(names(entries), (std::vector<std::string>{"card.db", "layout.lay"}));
    EXPECT_EQ(comment, "N");
    EXPECT_EQ(entries[1].size, 5003u);
    EXPECT_LT(entries[1].packedSize, 100u) << "deflated";

    const fs::path restored = site.root() / "restored";
    fs::create_directories(restored);
    ASSERT_TRUE(archive::extractMembers(zip, {{"card.db", (restored / "card.db").string()},
                                              {"layout.lay", (restored / "layout.lay").string()}})
                    .ok());
    // The right number of rows alone could hide a damaged table, so the engine verifies the
    // restored file as well.
    EXPECT_EQ(rowCount((restored / "card.db").string()), 500);
    EXPECT_EQ(dbengine::verifyTable((restored / "card.db").string()), dbengine::kOk);
    EXPECT_EQ(readFile(restored / "layout.lay"), readFile(data / "layout.lay"));
    // An exact comparison would fail on most runs. Rounded down to an even second, a file time of
    // 12:00:05.7 comes back as 12:00:04, a drift of 1.7 seconds and still within the limit.
    const auto drift = fs::last_write_time(restored / "layout.lay") - fs::last_write_time(data / "layout.lay");
    EXPECT_LT(std::chrono::abs(drift), std::chrono::seconds(2))
        << "the member keeps its file's time (zip times count every other second)";
}

TEST_F(ArchiveKitTest, ATableIsArchivedAsItWasBeforeAWriteStillInProgress) {
    std::unique_ptr<dbengine::Cursor> writer;
    // Equal bounds add no row; the call only serves to get an open cursor on the table.
    addRows(card, 500, 500, &writer);
    ASSERT_EQ(writer->beginTransaction(), dbengine::kOk);
    std::vector<std::uint8_t> rec(writer->properties().recordSize);
    writer->initRecord(rec.data());
    writer->putText(rec.data(), 1, "999999");
    // From here to the commit the table holds a row that only this transaction has made, and the
    // archive is written in between.
    ASSERT_EQ(writer->insert(rec.data()), dbengine::kOk);

    const std::string zip = (out / "db010198.zip").string();
    ASSERT_TRUE(archive::createArchive(zip, members(), std::nullopt).ok());
    // The commit must still succeed after the archive was made. The live table then has 501 rows
    // and the archived one 500.
    ASSERT_EQ(writer->commit(), dbengine::kOk);
    const fs::path restored = site.root() / "restored.db";
    ASSERT_TRUE(archive::extractMembers(zip, {{"card.db", restored.string()}}).ok());
    EXPECT_EQ(rowCount(restored.string()), 500) << "the uncommitted row is not in the archive";
    EXPECT_EQ(rowCount(card), 501);
}

// What follows the last slash, backslash or drive colon is kept, and an empty result means
// refusal. So "C:\DATA\card.db" gives "card.db", while "a/.." is cut to ".." and "dir/" to
// nothing, and both end up empty. A control character anywhere in the kept part refuses the name
// instead of being removed.
TEST(ArchiveMemberNames, StoredFoldersAreDroppedAndUnusableNamesRefused) {
    struct Case {
        const char *stored, *plain;
    } cases[] = {
        {"card.db", "card.db"},         {"../evil.db", "evil.db"},     {"a/b/c.db", "c.db"},
        {"C:\\DATA\\card.db", "card.db"}, {"C:card.db", "card.db"},     {"/etc/passwd", "passwd"},
        {"", ""},                       {".", ""},                     {"..", ""},
        {"a/..", ""},                   {"dir/", ""},                  {"bad\x01name", ""},
        {"tab\there", ""},              {"x\x7f", ""},                 {"..\\..\\x.db", "x.db"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(archive::plainMemberName(c.stored), c.plain) << "stored \"" << c.stored << "\"";
}

// Writing is stricter than reading: "../card.db" would be cut to "card.db" when read, but here it
// is refused with kBadMemberName and no file appears.
TEST_F(ArchiveKitTest, OnlyPlainMemberNamesAreWritten) {
    for (const char *bad : {"../card.db", "sub/card.db", "", ".."}) {
        const auto s = archive::createArchive((out / "x.zip").string(), {{card, bad}}, std::nullopt);
        EXPECT_EQ(s.code, archive::kBadMemberName) << bad;
        EXPECT_FALSE(fs::exists(out / "x.zip")) << bad;
    }
}

TEST_F(ArchiveKitTest, AFailedWriteLeavesTheEarlierArchiveAndNothingElse) {
    const std::string zip = (out / "bg010198.zip").string();
    ASSERT_TRUE(archive::createArchive(zip, members(), std::nullopt).ok());
    const std::string before = readFile(zip);

    auto missing = members();
    // The missing file stands last, so the call fails although the two members before it are good.
    missing.push_back({(data / "gone.bmp").string(), "gone.bmp"});
    const auto s = archive::createArchive(zip, missing, std::nullopt);
    EXPECT_LT(s.code, 0);
    // rfind with position 0 matches at the start only, so this asks whether the text begins with
    // these words.
    EXPECT_EQ(s.text.rfind("Can't open file", 0), 0u) << s.text;
    EXPECT_EQ(readFile(zip), before);
    EXPECT_EQ(folderNames(out), std::vector<std::string>{"bg010198.zip"});
}

TEST_F(ArchiveKitTest, AFullDiskLeavesTheEarlierArchive) {
    const fs::path small = site.root() / "small";
    fs::create_directories(small);
    // Mounting needs privileges that an ordinary account lacks, so the test is skipped there
    // instead of failing.
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    // Unmounts on every way out of the test, a failed ASSERT included, and before the fixture's
    // site is destroyed. MNT_DETACH lets this work even while something on the mount is still in
    // use.
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    const std::string zip = (small / "db010198.zip").string();
    ASSERT_TRUE(archive::createArchive(zip, {{(data / "layout.lay").string(), "layout.lay"}}, std::nullopt).ok());
    const std::string before = readFile(zip);
    // Incompressible data past the file system's size.
    std::string noise(200 * 1024, '\0');
    // A fixed start value gives the same noise on each run. The unsigned arithmetic wraps at 32
    // bits, and the top byte is taken because the low bits of such a generator repeat after a
    // short while.
    std::uint32_t x = 12345;
    for (char &c : noise)
        c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
    writeFile(data / "big.bmp", noise);
    // 200 KB that deflate cannot shrink have to go into 64 KB, so the space runs out while the new
    // archive is being written.
    const auto s = archive::createArchive(zip, {{(data / "big.bmp").string(), "big.bmp"}}, std::nullopt);
    EXPECT_LT(s.code, 0);
    EXPECT_FALSE(s.text.empty());
    EXPECT_EQ(readFile(zip), before);
    EXPECT_EQ(folderNames(small), std::vector<std::string>{"db010198.zip"});
}

TEST_F(ArchiveKitTest, CommentsOfEmptyAndFullArchivesAreSetAndRead) {
    const std::string empty = (out / "hi010198.zip").string();
    ASSERT_TRUE(archive::createArchive(empty, {}, std::string("Y")).ok());
    std::vector<archive::Entry> entries;
    std::string comment;
    ASSERT_TRUE(archive::readDirectory(empty, entries, &comment).ok());
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(comment, "Y");
    // Replaces the comment of an archive without members, where the comment is all that there is
    // to keep.
    ASSERT_TRUE(archive::setArchiveComment(empty, "N").ok());
    ASSERT_TRUE(archive::readDirectory(empty, entries, &comment).ok());
    EXPECT_EQ(comment, "N");
    // Python prints the list of names and the comment as a bytes literal, hence the b and the
    // quotes in the expected text.
    EXPECT_EQ(runTool({"python3", "-c", "import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); print(z.namelist(), z.comment)",
                       empty})
                  ->output,
              "[] b'N'\n")
        << "an empty archive is a zip file too";

    const std::string full = (out / "hi010298.zip").string();
    ASSERT_TRUE(archive::createArchive(full, members(), std::string("N")).ok());
    ASSERT_TRUE(archive::setArchiveComment(full, "Y").ok());
    ASSERT_TRUE(archive::readDirectory(full, entries, &comment).ok());
    EXPECT_EQ(comment, "Y");
    EXPECT_EQ(names(entries), (std::vector<std::string>{"card.db", "layout.lay"}));
    // A new comment must leave the packed data as it was, so the members are tested again after
    // the change.
    EXPECT_EQ(runTool({"unzip", "-t", full})->status, 0);
    EXPECT_EQ(folderNames(out), (std::vector<std::string>{"hi010198.zip", "hi010298.zip"}));
}

TEST_F(ArchiveKitTest, ADamagedArchiveIsRefusedAndLeavesTheTargetAlone) {
    const std::string zip = (out / "db010198.zip").string();
    ASSERT_TRUE(archive::createArchive(zip, {{(data / "layout.lay").string(), "layout.lay"}}, std::nullopt).ok());
    std::string bytes = readFile(zip);
    // Reads two bytes with the low one first, as zip headers store their numbers.
    auto word = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8; };
    // A local file header has 30 fixed bytes, then the name and an extra field whose lengths stand
    // at 26 and 28. "layout.lay" has 10 letters, so the data starts at byte 40 plus the extra
    // field. The low half of the packed size, at 18, is enough for so small a member. From here on
    // data is this offset and hides the fixture's folder.
    const std::size_t data = 30 + word(26) + word(28), packed = word(18);
    // XOR with a value other than zero changes the byte whatever it was, so the damage never
    // depends on the packed bytes.
    bytes[data + packed / 2] ^= 0x55; // inside the deflated data
    writeFile(zip, bytes);
    const fs::path target = site.root() / "layout.lay";
    // An earlier file at the target shows whether a failed extraction touches it.
    writeFile(target, "kept");
    const auto s = archive::extractMembers(zip, {{"layout.lay", target.string()}});
    EXPECT_LT(s.code, 0);
    EXPECT_EQ(readFile(target), "kept");
    EXPECT_FALSE(archive::extractMembers(zip, {{"other.lay", target.string()}}).ok()) << "no such member";
    writeFile(zip, "not a zip at all");
    std::vector<archive::Entry> entries;
    EXPECT_LT(archive::readDirectory(zip, entries).code, 0);
}

// Found by fuzz_archive: the zip library checks a member's checksum but not its length, so a
// member whose directory claims more than its data holds was extracted short and said whole.
TEST_F(ArchiveKitTest, AMemberShorterThanItsDirectorySaysIsRefusedAsDamaged) {
    const std::string zip = (out / "db010198.zip").string();
    const fs::path empty = data / "short.db";
    writeFile(empty, "");
    ASSERT_TRUE(archive::createArchive(zip, {{empty.string(), "short.db"}}, std::nullopt).ok());
    std::string bytes = readFile(zip);
    // This signature opens an entry of the central directory; the local header in front of the
    // data has another one.
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    // The unpacked size stands at 22 in the local header, which starts the file, and at 24 in the
    // central entry. Both get the same 6 in their lowest byte, so the two headers agree and only
    // the data contradicts them.
    bytes[22] = bytes[central + 24] = 6; // the data is an empty stream, with the checksum of nothing
    writeFile(zip, bytes);
    const fs::path target = site.root() / "short.db";
    writeFile(target, "kept");
    const auto s = archive::extractMembers(zip, {{"short.db", target.string()}});
    EXPECT_LT(s.code, 0);
    EXPECT_EQ(s.text, "Member short.db is damaged: 0 bytes of 6");
    EXPECT_EQ(readFile(target), "kept");
    // The target lies directly in the site's root, so a part file written beside it would show up
    // in this list.
    EXPECT_EQ(folderNames(site.root()), (std::vector<std::string>{"archives", "data", "run", "short.db"}))
        << "no part file left";
}

// Found by fuzz_archive: a comment that is not text was written into an empty archive but read
// back converted, and refused for a full one as "Invalid argument".
TEST_F(ArchiveKitTest, ACommentThatIsNotTextIsRefusedInEveryArchive) {
    const std::string empty = (out / "hi010198.zip").string(), full = (out / "hi010298.zip").string();
    // Each text fails for its own reason: a UTF-8 continuation byte with nothing before it, a
    // control character, and a lead byte with nothing after it.
    for (const std::string &bad : {std::string("\x98PK"), std::string("a\x01b"), std::string("caf\xe9")}) {
        const auto s = archive::createArchive(empty, {}, bad);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.text, "Archive comment is not plain text");
        EXPECT_EQ(archive::createArchive(full, members(), bad).text, "Archive comment is not plain text");
    }
    EXPECT_TRUE(folderNames(out).empty());
    // Letters outside ASCII, tab and line ends are allowed. The literal is split before the e
    // because a hex escape takes in all hex digits that follow, and e is one.
    const std::string text = "Gr\xc3\xb6\xc3\x9f" "e\t1\r\n";
    ASSERT_TRUE(archive::createArchive(empty, {}, text).ok());
    ASSERT_TRUE(archive::createArchive(full, members(), text).ok());
    for (const std::string &zip : {empty, full}) {
        std::vector<archive::Entry> entries;
        std::string comment;
        ASSERT_TRUE(archive::readDirectory(zip, entries, &comment).ok());
        EXPECT_EQ(comment, text);
        // Refusal has to hold for changing a comment too, not just for creating an archive.
        EXPECT_EQ(archive::setArchiveComment(zip, "\x7f\x80").text, "Archive comment is not plain text");
        ASSERT_TRUE(archive::readDirectory(zip, entries, &comment).ok());
        EXPECT_EQ(comment, text) << "a refused comment leaves the one there";
    }
}

TEST_F(ArchiveKitTest, AnotherAccountOfTheSiteGroupListsTheArchiveWithZipTools) {
    const TestGroup group = shareableGroup();
    // The share group must be set before the archive is created, because the new file's group and
    // mode are checked against it.
    site.writeIni("[Site]\nShare Group=" + group.name + "\n");
    ::chmod(site.root().c_str(), 0711);
    ::chmod(out.c_str(), 0711);
    const std::string zip = (out / "db010198.zip").string();
    ASSERT_TRUE(archive::createArchive(zip, members(), std::nullopt).ok());
    // Owner and group may read and write, and other accounts get nothing.
    EXPECT_EQ(octal(modeOf(zip)), "0660");
    EXPECT_EQ(groupOf(zip), group.id);
    // The list holds the groups the tool runs with under the other account; no result means that
    // the change of account was not possible.
    const auto listed = runTool({"unzip", "-l", zip}, std::vector<gid_t>{group.id});
    if (!listed)
        GTEST_SKIP() << "only root can become another account";
    EXPECT_EQ(listed->status, 0) << listed->output;
    EXPECT_NE(listed->output.find("card.db"), std::string::npos) << listed->output;
    // testzip gives None when every member's checksum is right, so this account reads the contents
    // and not only the directory.
    const auto python = runTool({"python3", "-c", "import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                                                  "print(z.testzip(), *z.namelist())",
                                 zip},
                                std::vector<gid_t>{group.id});
    EXPECT_EQ(python->output, "None card.db layout.lay\n");
    // The same command without the group. Mode 0711 lets it pass through the folders, so what
    // stops it is the mode of the archive itself.
    const auto stranger = runTool({"unzip", "-l", zip}, std::vector<gid_t>{});
    EXPECT_NE(stranger->status, 0) << "an account outside the group reads nothing";
}
