// Table files on a network file system: refused before they are opened or made, with a reason
// that names SQL mode, unless [Commander] "SingleComputerShare" says one computer uses the share.
// The file-system types are a table; the refusal is seen on a real FUSE mount (the type sshfs
// has), served by a few lines of the kernel's FUSE protocol in this process.
#include "platform/dbengine/network_folder.h"
#include "tests/platform/dbengine/engine_fixture.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace orvessa::test {
namespace {

using dbengine::detail::networkFileSystem;

// One test passes file-system type numbers straight to the lookup; the other drives createTable,
// checkTableFolder and openTable against a folder FuseMount has mounted. The fixture makes the
// folder, mounts it and skips the test when that fails, so the refusal is checked just where the
// process may mount. While the test thread is inside an engine call, a second thread answers the
// kernel's requests over fd_; without it those calls would hang. Teardown shuts the engine down,
// then unmounts, and the unmount is what ends that thread.
TEST(NetworkFileSystemType, NetworkAndUserSpaceFileSystemsAreNamedLocalOnesAreNot) {
    struct Case {
        unsigned long type;
        const char *name; // null: local
    };
    const Case cases[] = {
        {0x6969, "NFS"},          {0x517B, "SMB"},          {0xFF534D42, "CIFS"},  {0xFE534D42, "SMB2"},
        {0x564C, "NCP"},          {0x73757245, "Coda"},     {0x5346414F, "AFS"},   {0x6B414653, "AFS"},
        {0x00C36400, "Ceph"},     {0x01021997, "9P"},       {0xEF53, nullptr},     {0x01021994, nullptr}, // ext4, tmpfs
        {0x9123683E, nullptr},    {0x58465342, nullptr},    {0x794C7630, nullptr}, {0x2FC12FC1, nullptr}, // btrfs, xfs, overlay, zfs
        {0x858458F6, nullptr},    {0, nullptr},                                                          // ramfs
    };
    for (const Case &c : cases) {
        const char *got = networkFileSystem(static_cast<long>(c.type));
        if (c.name)
            EXPECT_STREQ(got, c.name) << std::hex << c.type;
        else
            EXPECT_EQ(got, nullptr) << std::hex << c.type << " is local";
    }
    // f_type is a signed long: the 32-bit magic numbers with their top bit set read negative.
    EXPECT_STREQ(networkFileSystem(static_cast<long>(static_cast<int>(0xFF534D42u))), "CIFS");
    EXPECT_STRNE(networkFileSystem(0x65735546), nullptr) << "FUSE, the type of sshfs";
}

// A FUSE file system with an empty root and nothing else, mounted on a folder while it lives.
class FuseMount {
public:
    // On failure the constructor returns with failure_ filled and no thread started, instead of
    // throwing; the fixture reads failure() to decide on skipping.
    explicit FuseMount(const std::filesystem::path &folder) : folder_(folder) {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            failure_ = std::string("/dev/fuse: ") + std::strerror(errno);
            return;
        }
        // The fd option ties the mount to this open descriptor, so the kernel's requests are read
        // from it. rootmode is octal: 40000 is the directory bit of S_IFDIR.
        const std::string options = "fd=" + std::to_string(fd_) + ",rootmode=40000,user_id=0,group_id=0";
        if (::mount("orvessa-test", folder_.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            failure_ = std::string("mount -t fuse: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        server_ = std::thread([this] { serve(); });
    }
    // The order matters: unmounting ends the connection, which makes the thread's blocked read
    // fail and serve return. Joining first would wait on a read that nothing ends, and closing
    // first would leave the thread reading a descriptor number that may be reused.
    ~FuseMount() {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        if (server_.joinable())
            server_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    const std::string &failure() const { return failure_; }

private:
    // Sends header and body in a single write, because the kernel takes each write as one whole
    // answer and checks its length against the header. The error is zero or a negative errno, and
    // unique pairs the answer with its request.
    void reply(const fuse_in_header &in, int error, const void *body = nullptr, std::size_t size = 0) {
        std::vector<char> out(sizeof(fuse_out_header) + size);
        fuse_out_header header{static_cast<std::uint32_t>(out.size()), error, in.unique};
        std::memcpy(out.data(), &header, sizeof header);
        if (size)
            std::memcpy(out.data() + sizeof header, body, size);
        (void)::write(fd_, out.data(), out.size());
    }
    void serve() {
        // The kernel refuses a read whose buffer could not hold the largest request, so the buffer
        // is far larger than the 4096 bytes of max_write.
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            // ENOENT here means that a request was withdrawn before it was read, not that the
            // mount is gone, so the loop goes on.
            if (n < 0 && (errno == EINTR || errno == ENOENT))
                continue;
            // The cast keeps the comparison signed; against a plain sizeof, an n of -1 would turn
            // into a huge unsigned number and the loop would not end.
            if (n < static_cast<ssize_t>(sizeof(fuse_in_header)))
                return; // unmounted
            fuse_in_header in;
            std::memcpy(&in, buffer.data(), sizeof in);
            const char *arg = buffer.data() + sizeof in;
            switch (in.opcode) {
            case FUSE_INIT: {
                fuse_init_in init;
                std::memcpy(&init, arg, sizeof init);
                fuse_init_out out{};
                out.major = FUSE_KERNEL_VERSION;
                // Both sides speak the lower minor version: a kernel at 38 with headers at 31
                // gives 31. The zeroed rest of the answer turns no optional feature on.
                out.minor = std::min<std::uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
                out.max_write = 4096;
                reply(in, 0, &out, sizeof out);
                break;
            }
            case FUSE_GETATTR: {
                // The node asked for is not looked at: each lookup is answered with ENOENT, so the
                // root is the one node there is.
                fuse_attr_out out{};
                out.attr.ino = FUSE_ROOT_ID;
                out.attr.mode = S_IFDIR | 0755;
                out.attr.nlink = 2;
                reply(in, 0, &out, sizeof out);
                break;
            }
            // The answer has no field for the file-system type; the kernel itself reports FUSE for
            // the mount.
            case FUSE_STATFS: {
                fuse_statfs_out out{};
                out.st.bsize = out.st.frsize = 4096;
                out.st.namelen = 255;
                reply(in, 0, &out, sizeof out);
                break;
            }
            case FUSE_FORGET:
            case FUSE_BATCH_FORGET: break; // no answer
            case FUSE_LOOKUP: reply(in, -ENOENT); break;
            case FUSE_DESTROY: reply(in, 0); return;
            // Anything else gets an error instead of silence, since an unanswered request would
            // block its caller.
            default: reply(in, -ENOSYS); break;
            }
        }
    }

    std::filesystem::path folder_;
    int fd_ = -1;
    bool mounted_ = false;
    std::string failure_;
    std::thread server_;
};

class TablesOnAShare : public ::testing::Test {
protected:
    // A skip here keeps the test body from running, but TearDown still runs.
    void SetUp() override {
        std::filesystem::create_directories(share);
        mount_ = std::make_unique<FuseMount>(share);
        if (!mount_->failure().empty())
            GTEST_SKIP() << "no FUSE mount here (" << mount_->failure() << ")";
    }
    void TearDown() override {
        dbengine::shutdown();
        mount_.reset();
    }

    // Declared first because share is built from it; mount_ comes last and so is destroyed before
    // either.
    TempSite site;
    std::filesystem::path share = site.root() / "share";
    std::unique_ptr<FuseMount> mount_;
};

TEST_F(TablesOnAShare, AreRefusedNamingSqlModeUnlessOneComputerUsesTheShare) {
    const std::string path = (share / "door.db").string();
    // Reads the last error at the moment of the call, so it has to be asked before the next engine
    // call.
    const auto refusal = [&] { return dbengine::lastError().message; };
    const auto names = [](const std::string &message) {
        return message.find("network file system (FUSE") != std::string::npos &&
               message.find("SQL mode, [SQL] UsingSql=1") != std::string::npos &&
               message.find("[Commander] SingleComputerShare=1") != std::string::npos;
    };

    site.writeIni("[Commander]\nDataBaseDir=" + share.string() + "\n");
    EXPECT_EQ(dbengine::createTable(path, doorTable()), dbengine::kFailure);
    EXPECT_TRUE(names(refusal())) << refusal();
    std::unique_ptr<dbengine::Database> db;
    ASSERT_EQ(dbengine::Database::open(dbengine::OpenMode::readWrite, db), dbengine::kOk);
    std::unique_ptr<dbengine::Cursor> cursor;
    EXPECT_EQ(db->openTable(path, dbengine::OpenMode::readOnly, cursor), dbengine::kFailure);
    EXPECT_TRUE(names(refusal())) << "refused before the file is looked for: " << refusal();

    // Said to be one computer's: the engine goes on to the share (which holds nothing here).
    site.writeIni("[Commander]\nDataBaseDir=" + share.string() + "\nSingleComputerShare=1\n");
    EXPECT_EQ(dbengine::detail::checkTableFolder(share.string(), path), dbengine::kOk);
    // Still a failure, as under the refusal; the message below is what tells a missing table from
    // a refused folder.
    EXPECT_EQ(db->openTable(path, dbengine::OpenMode::readOnly, cursor), dbengine::kFailure);
    EXPECT_EQ(refusal(), "The table does not exist.");

    // A local folder is never refused, whatever the setting.
    site.writeIni("[Commander]\nDataBaseDir=" + site.root().string() + "\n");
    const std::string local = (site.root() / "door.db").string();
    EXPECT_EQ(dbengine::createTable(local, doorTable()), dbengine::kOk) << refusal();
    EXPECT_EQ(db->openTable(local, dbengine::OpenMode::readWrite, cursor), dbengine::kOk) << refusal();
}

} // namespace
} // namespace orvessa::test
