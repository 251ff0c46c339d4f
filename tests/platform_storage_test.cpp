/*
 * Runs the storage functions against a real folder on disk and checks what is left there
 * afterwards. Each test works in its own temporary folder, and the fixture restores the
 * environment variables when it ends. Failures are provoked for real, through a file size limit, a
 * folder in the target's place, withdrawn permissions and a loop of links. The tests then look at
 * the answer, the old content and any stray files together. Environment, limits and signal
 * handlers belong to the whole process, so these tests can't share one process in parallel.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Storage.h"

namespace fs = std::filesystem;
namespace st = plat::storage;

namespace {

// Binary mode keeps the bytes as they are. A file that can't be opened also gives an empty string,
// so an empty result alone doesn't prove that the file exists.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes straight into the file, without the code under test, to set up a starting state. The
// stream closes on return, so the bytes can be read back at once.
void spit(const fs::path& p, const std::string& s) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << s;
}

// Everything in the folder other than the named files: a failed write must
// leave no temporary file behind.
std::vector<std::string> strays(const fs::path& dir, std::initializer_list<std::string> expected) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
    }
    return out;
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("tv_storage_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so leftovers under the same name are cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Copied into a string at once, because a later setenv may invalidate the pointer getenv
        // returned. An empty optional records that the variable was not set at all.
        if (const char* x = std::getenv("XDG_DATA_HOME")) savedXdg_ = x;
        if (const char* h = std::getenv("HOME")) savedHome_ = h;
    }
    void TearDown() override {
        restoreEnv("XDG_DATA_HOME", savedXdg_);
        restoreEnv("HOME", savedHome_);
        st::setDocumentsDir("");
        std::error_code ec;
        // Removing entries needs write and search rights on the folder, so they are added back
        // first. Errors go into ec, so a failed cleanup doesn't throw out of the teardown.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    // A variable that was unset before is unset again, since leaving it empty would be a different
    // state for later tests.
    static void restoreEnv(const char* name, const std::optional<std::string>& v) {
        if (v) {
            ::setenv(name, v->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    fs::path dir_;
    std::optional<std::string> savedXdg_, savedHome_;
};

TEST_F(StorageTest, DocumentsFolderFollowsXdgThenHomeAndIsCreatedWithParents) {
    ::setenv("XDG_DATA_HOME", (dir_ / "xdg/deep").c_str(), 1);
    st::setDocumentsDir("");
    EXPECT_EQ(st::documentsDir(), (dir_ / "xdg/deep/thornvale").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "xdg/deep/thornvale"));

    // A relative XDG value is ignored, as the XDG rules ask.
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    ::setenv("HOME", dir_.c_str(), 1);
    st::setDocumentsDir("");
    EXPECT_EQ(st::documentsDir(), (dir_ / ".local/share/thornvale").string());
    EXPECT_TRUE(fs::is_directory(dir_ / ".local/share/thornvale"));

    st::setDocumentsDir((dir_ / "override/a").string());
    EXPECT_EQ(st::documentsDir(), (dir_ / "override/a").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "override/a"));
}

TEST_F(StorageTest, DocumentPathTakesPlainNamesOnly) {
    st::setDocumentsDir(dir_.string());
    EXPECT_EQ(st::documentPath("thornvale.dat"), (dir_ / "thornvale.dat").string());
    EXPECT_EQ(st::documentPath("achievements.json"), (dir_ / "achievements.json").string());
    // Besides paths and the dot names, a name with two dots in the middle is refused too, though
    // it could not climb out of the folder.
    for (const std::string bad : {"", "/", "/etc/passwd", "a/b", "..", "../thornvale.dat", "x..y", "."}) {
        EXPECT_FALSE(st::documentPath(bad).has_value()) << "'" << bad << "'";
    }
    // The explicit length keeps the zero byte in the string. Without it the literal would end at
    // "a", which is a plain name.
    EXPECT_FALSE(st::documentPath(std::string("a\0b", 3)).has_value());
}

TEST_F(StorageTest, ReadTellsMissingFromUnreadable) {
    auto missing = st::readFile((dir_ / "nope.dat").string());
    EXPECT_EQ(missing.status, st::ReadStatus::Missing);
    // A missing parent folder counts as a missing file, not as an error.
    EXPECT_EQ(st::readFile((dir_ / "no/such/folder.dat").string()).status, st::ReadStatus::Missing);

    fs::create_directories(dir_ / "adir");
    auto folder = st::readFile((dir_ / "adir").string());
    EXPECT_EQ(folder.status, st::ReadStatus::Error);
    EXPECT_FALSE(folder.error.empty());

    // A FIFO in the file's place must not hang the reader.
    ASSERT_EQ(::mkfifo((dir_ / "pipe.dat").c_str(), 0600), 0);
    // Nobody has the pipe open for writing, so an ordinary blocking open for reading would wait
    // forever.
    EXPECT_EQ(st::readFile((dir_ / "pipe.dat").string()).status, st::ReadStatus::Error);

    // Eight bytes with a zero in the middle: a reader that treated them as a C string would return
    // only the first three.
    const std::string bytes("[1,\0,2]\n", 8);
    spit(dir_ / "f.dat", bytes);
    auto ok = st::readFile((dir_ / "f.dat").string());
    EXPECT_EQ(ok.status, st::ReadStatus::Ok);
    EXPECT_EQ(ok.data, bytes);
}

TEST_F(StorageTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
    const fs::path f = dir_ / "thornvale.dat";
    std::string err;
    ASSERT_TRUE(st::writeFileAtomic(f.string(), "first", err)) << err;
    EXPECT_EQ(slurp(f), "first");
    ::chmod(f.c_str(), 0640);
    ASSERT_TRUE(st::writeFileAtomic(f.string(), "second, longer than the first", err)) << err;
    EXPECT_EQ(slurp(f), "second, longer than the first");
    // Empty content is a valid write and must leave an empty file, not the earlier text.
    ASSERT_TRUE(st::writeFileAtomic(f.string(), "", err)) << err;
    EXPECT_EQ(slurp(f), "");
    EXPECT_TRUE(strays(dir_, {"thornvale.dat"}).empty());
    // Replacing a file by renaming another over it brings in the new file's mode, so the old mode
    // has to be carried across. The mask drops the file type bits from the comparison.
    struct stat sb {};
    ASSERT_EQ(::stat(f.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0640u);  // the player's permissions survive
}

TEST_F(StorageTest, FailedWriteKeepsTheOldFileAndCleansUp) {
    const fs::path f = dir_ / "thornvale.dat";
    spit(f, "old content");
    std::string err;

    // The disk refuses the bytes (file size limit): the old file is whole.
    {
        // By default SIGXFSZ ends the process. With it ignored, the write past the limit returns
        // an error that the code can report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        // Only the soft limit drops, to 1024 bytes against a write of 65536. The hard limit stays,
        // so the old value can be set again without privileges.
        small.rlim_cur = 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked only after the limit and handler are back, since the
        // limit applies to every file this process writes, test reports included.
        const bool ok = st::writeFileAtomic(f.string(), std::string(64 * 1024, 'x'), err);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        EXPECT_NE(err.find("write failed"), std::string::npos) << err;
        EXPECT_EQ(slurp(f), "old content");
        EXPECT_TRUE(strays(dir_, {"thornvale.dat"}).empty());
    }

    // The rename can't replace the target (a folder sits there).
    {
        fs::create_directories(dir_ / "taken" / "inner");
        // Cleared so that the message from the failure above can't satisfy the next check.
        err.clear();
        EXPECT_FALSE(st::writeFileAtomic((dir_ / "taken").string(), "new", err));
        EXPECT_NE(err.find("rename"), std::string::npos) << err;
        EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "inner"));
        EXPECT_TRUE(strays(dir_, {"thornvale.dat", "taken"}).empty());
    }

    // The folder is gone: nothing is created anywhere.
    err.clear();
    // The writer doesn't create missing parent folders; it fails and gives a reason.
    EXPECT_FALSE(st::writeFileAtomic((dir_ / "missing" / "thornvale.dat").string(), "new", err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(StorageTest, UnwritableFolderKeepsTheOldFile) {
    const fs::path sub = dir_ / "ro";
    fs::create_directories(sub);
    const fs::path f = sub / "thornvale.dat";
    spit(f, "old content");
    if (::geteuid() == 0) {
        // Root writes anywhere, so the write runs in a child that has given
        // up root; the folder (root's, mode 755) is then closed to it.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // The child must still pass through both folders to reach the file, so others get read and
        // search rights but no write.
        fs::permissions(sub, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The group goes first: once the user is no longer root, changing the group would be
            // refused.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            std::string err;
            // Assertions recorded in the child would be lost with its memory, so it answers by
            // exit status. Leaving through _exit also keeps it from flushing output buffers copied
            // from the parent.
            const bool ok = st::writeFileAtomic(f.string(), "new", err);
            ::_exit(ok ? 1 : (err.empty() ? 2 : 0));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit status means something only if the child ended normally and not by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: write answered true, 2: no reason, 3: could not drop root";
    } else {
        // Search permission stays, so the file can still be reached; only creating or replacing
        // entries in the folder is barred.
        fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
        std::string err;
        EXPECT_FALSE(st::writeFileAtomic(f.string(), "new", err));
        EXPECT_FALSE(err.empty());
        // The teardown restores only the outer folder, so this one must be opened again here or
        // its content could not be removed.
        fs::permissions(sub, fs::perms::owner_all);
    }
    EXPECT_EQ(slurp(f), "old content");
    EXPECT_TRUE(strays(sub, {"thornvale.dat"}).empty());
}

TEST_F(StorageTest, MoveAsideNamesByTimeAndNeverOverwrites) {
    const fs::path f = dir_ / "thornvale.dat";
    EXPECT_FALSE(st::moveAside(f.string(), "unreadable").has_value());

    // Clock readings on both sides of the move bound the stamp, so the check holds even if the
    // second changes in between.
    const long long before = static_cast<long long>(std::time(nullptr));
    spit(f, "broken one");
    auto first = st::moveAside(f.string(), "unreadable");
    ASSERT_TRUE(first.has_value());
    const long long after = static_cast<long long>(std::time(nullptr));
    const std::string prefix = f.string() + ".unreadable-";
    ASSERT_EQ(first->rfind(prefix, 0), 0u) << *first;
    const std::string stamp = first->substr(prefix.size());
    // Anything after a dash is a counter: "123-1" gives 123, and a stamp without a dash is taken
    // whole.
    const long long t = std::stoll(stamp.substr(0, stamp.find('-')));
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
    EXPECT_FALSE(fs::exists(f));
    EXPECT_EQ(slurp(*first), "broken one");

    // A second broken file in the same second gets a counter, and the first
    // one moved aside stays as it was.
    spit(f, "broken two");
    auto second = st::moveAside(f.string(), "unreadable");
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_EQ(slurp(*first), "broken one");
    EXPECT_EQ(slurp(*second), "broken two");
    // The counter appears only when both moves fall in the same second. If the clock moved on, the
    // names already differ by their stamps and this check is skipped.
    if (second->substr(0, first->size()) == *first) {
        EXPECT_EQ(*second, *first + "-1");
    }
}

// A linked file is written, kept aside and cleaned up where it really lies;
// the link itself is never replaced.
TEST_F(StorageTest, LinksAreFollowedToTheirTarget) {
    const fs::path real = dir_ / "elsewhere";
    fs::create_directories(real);
    const fs::path link = dir_ / "save.dat";
    fs::create_symlink(real / "save.dat", link);  // its target not made yet
    std::string err;
    ASSERT_TRUE(st::writeFileAtomic(link.string(), "one", err)) << err;
    // The first write had to create the target through a dangling link; this one replaces a target
    // that exists.
    ASSERT_TRUE(st::writeFileAtomic(link.string(), "two", err)) << err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(real / "save.dat"), "two");
    EXPECT_TRUE(strays(real, {"save.dat"}).empty());

    // A broken target goes aside beside itself; the link waits for the next save.
    auto aside = st::moveAside(link.string(), "unreadable");
    ASSERT_TRUE(aside);
    // Moving the link instead would have put the result in the link's folder.
    EXPECT_EQ(fs::path(*aside).parent_path(), real);
    EXPECT_TRUE(fs::is_symlink(link));
    ASSERT_TRUE(st::writeFileAtomic(link.string(), "three", err)) << err;
    EXPECT_EQ(slurp(real / "save.dat"), "three");

    // A loop of links is a refused write, and nothing is made.
    fs::create_symlink("loop", dir_ / "loop");
    // The link's relative target is looked up from its own folder, so it leads back to itself.
    EXPECT_FALSE(st::writeFileAtomic((dir_ / "loop").string(), "x", err));
    EXPECT_NE(err.find("loop"), std::string::npos) << err;
    // The listing shows links under their own names, so a temporary file made beside either link
    // would turn up here.
    EXPECT_TRUE(strays(dir_, {"elsewhere", "save.dat", "loop"}).empty());
}

}  // namespace
