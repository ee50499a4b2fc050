// Storage that fails or is shared: a journal left hot by a killed process, two instances on one
// new store, a store another process writes, a read-only mount, a full disk, and paths that are
// not regular files. The mounts are real tmpfs mounts in a private mount namespace of a forked
// child; where this process may not make one, the case is skipped and says why.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "engine/console/Console.h"
#include "engine/core/Core.h"
#include "tests/engine/prefs/PrefsFixture.h"

namespace outpost::test {
namespace {

constexpr int kCannotMount = 77;

// Runs `body` in a forked child that dies after 20 s at most (a store that blocks must fail the
// test, not hang it); returns its exit status, or 1000 + the signal that ended it.
int inChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    alarm(20);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// In the calling (child) process: a private mount namespace with a tmpfs at `dir`. On failure
// writes the reason to `why` and returns false.
bool mountTmpfs(const std::string& dir, const std::string& options, const std::string& why) {
  auto fail = [&](const char* step) {
    writeBytes(why, std::string(step) + ": " + std::strerror(errno));
    return false;
  };
  if (unshare(CLONE_NEWNS) != 0) {
    // Without the right to, a user namespace of our own may still grant it.
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return fail("unshare");
    writeBytes("/proc/self/setgroups", "deny");
    writeBytes("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    writeBytes("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail("make / private");
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return fail("mount tmpfs");
  return true;
}

// A failing child's log, for the parent's output.
int failWith(int step, const Log& l) {
  for (const auto& e : l.entries()) std::fprintf(stderr, "  child log: %s\n", e.text.c_str());
  return step;
}

class FailingStorage : public PrefsStore {
 protected:
  // Runs a mounted scenario; skips with the child's reason when it could not mount.
  void runMounted(const std::string& options, const std::function<int(const std::string& mnt)>& body) {
    const std::string mnt = dir + "/mnt", why = dir + "/why.txt";
    fs::create_directories(mnt);
    int rc = inChild([&] { return mountTmpfs(mnt, options, why) ? body(mnt) : kCannotMount; });
    if (rc == kCannotMount) GTEST_SKIP() << "this process cannot mount a tmpfs (" << readBytes(why) << ")";
    EXPECT_EQ(rc, 0) << "the child failed at step " << rc;
  }
};

// A writer killed in the middle of a transaction leaves a hot rollback journal; a read-only
// connection cannot roll it back and answers SQLITE_READONLY. That is no damage and no reason
// to run without saving: the store recovers it and saves again.
TEST_F(FailingStorage, HotJournalLeftByAKilledWriterIsRecovered) {
  {
    auto prefs = open();
    ASSERT_TRUE(prefs->setInt("Kill", 7));
  }
  ASSERT_EQ(inChild([&] {
              sqlite3* db = nullptr;
              sqlite3_open(file.c_str(), &db);
              std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN;";
              for (int i = 0; i < 400; ++i)
                sql += "INSERT INTO prefs VALUES('k" + std::to_string(i) + "', 2, '" + std::string(500, 'x') + "');";
              sql += "UPDATE prefs SET value = 8 WHERE key = 'Kill';";
              if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return 1;
              _exit(0);  // killed mid-transaction: no commit, no rollback
            }),
            0);
  ASSERT_TRUE(fs::exists(file + "-journal"));
  {  // the state the issue describes: a read-only look is refused
    sqlite3* ro = nullptr;
    sqlite3_open_v2(file.c_str(), &ro, SQLITE_OPEN_READONLY, nullptr);
    int rc = sqlite3_exec(ro, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr);
    sqlite3_close(ro);
    ASSERT_EQ(rc & 0xff, SQLITE_READONLY) << sqlite3_errstr(rc);
  }
  {
    Log l;
    auto prefs = open(l);
    EXPECT_EQ(errorsIn(l), 0) << (l.entries().empty() ? "" : l.entries().back().text);
    EXPECT_EQ(prefs->getInt("Kill"), 7);  // the unfinished transaction rolled back
    EXPECT_FALSE(prefs->hasKey("k0"));
    EXPECT_TRUE(prefs->setInt("Kill", 9));
  }
  EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
  EXPECT_EQ(open()->getInt("Kill"), 9);
}

// Two instances released at the same instant on a store that does not exist yet: both create
// or find the schema, both save, and counts made by both at once all arrive.
TEST_F(FailingStorage, TwoProcessesOnOneNewStoreBothSaveAndCountEveryKill) {
  constexpr int kRounds = 5, kKills = 40;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string store = dir + "/shared" + std::to_string(round) + ".db";
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> kids;
    for (int k = 0; k < 2; ++k) {
      pid_t pid = fork();
      if (pid == 0) {
        alarm(60);
        close(gate[1]);
        char c;
        (void)!read(gate[0], &c, 1);  // returns when the parent closes its end
        Log l;
        auto prefs = SqlitePreferences::open(store, l);
        if (errorsIn(l) != 0) _exit(failWith(10, l));
        if (!prefs->setInt("Player" + std::to_string(k), k + 1)) _exit(11);
        for (int i = 0; i < kKills; ++i)
          if (!prefs->increment("Kill", 1)) _exit(12);
        _exit(0);
      }
      kids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t pid : kids) {
      int status = 0;
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    }
    Log l;
    auto prefs = SqlitePreferences::open(store, l);
    EXPECT_EQ(prefs->getInt("Kill"), 2 * kKills);
    EXPECT_EQ(prefs->getInt("Player0"), 1);
    EXPECT_EQ(prefs->getInt("Player1"), 2);
  }
}

// What another process writes is what the next read sees; an increment builds on it, held at
// the top of int.
TEST_F(FailingStorage, ReadsFollowAnotherProcessAndIncrementsHoldAtTheTop) {
  auto prefs = open();
  ASSERT_TRUE(prefs->setString("Lang", "EN"));
  ASSERT_TRUE(prefs->setInt("Kill", 3));
  EXPECT_EQ(prefs->getString("Lang"), "EN");
  ASSERT_EQ(inChild([&] {
              Log l;
              auto other = SqlitePreferences::open(file, l);
              return other->setString("Lang", "RU") && other->increment("Kill", 10) ? 0 : 1;
            }),
            0);
  EXPECT_EQ(prefs->getString("Lang"), "RU");
  EXPECT_TRUE(prefs->increment("Kill", 1));
  EXPECT_EQ(prefs->getInt("Kill"), 14);
  ASSERT_TRUE(prefs->setInt("Kill", std::numeric_limits<int>::max()));
  EXPECT_TRUE(prefs->increment("Kill", 1));
  EXPECT_EQ(prefs->getInt("Kill"), std::numeric_limits<int>::max());
  ASSERT_TRUE(prefs->setString("Kill", "many"));  // another type counts as 0
  EXPECT_TRUE(prefs->increment("Kill", 2));
  EXPECT_EQ(prefs->getInt("Kill"), 2);
  EXPECT_EQ(open()->getInt("Kill"), 2);
}

// Read-only mount: what is there is read; every write answers false, is logged at open, and
// the console says so; the session keeps the values it wrote.
TEST_F(FailingStorage, ReadOnlyMountIsReadAndItsWritesAreReportedAsFailed) {
  runMounted("size=1m", [](const std::string& mnt) {
    const std::string store = mnt + "/prefs.db";
    {
      Log l;
      auto prefs = SqlitePreferences::open(store, l);
      if (!prefs->setInt("Kill", 5) || !prefs->setString("Lang", "RU")) return 2;
    }
    if (mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 3;
    World w(TypeRegistry{});
    auto prefs = SqlitePreferences::open(store, w.log());
    if (prefs->getInt("Kill") != 5 || prefs->getString("Lang") != "RU") return failWith(10, w.log());
    if (!w.log().contains("can be read but not written")) return 11;
    if (prefs->setInt("Kill", 6)) return 12;
    if (prefs->lastWriteError().empty()) return 13;
    if (prefs->getInt("Kill") != 6) return 14;  // the session keeps what it wrote
    if (prefs->increment("Kill", 1) || prefs->getInt("Kill") != 7) return 15;
    w.setPreferences(std::move(prefs));
    Console console(w);
    Json answer = console.run("prefs setint Kill 9");
    if (answer.value("ok", true) || answer.value("error", "").find("not saved") == std::string::npos) return 16;
    if (!console.run("prefs get Lang").value("ok", false)) return 17;
    return 0;
  });
}

// Full disk: the existing store is read, a write that does not fit is refused and logged, and
// a new store on the full disk refuses its writes instead of pretending.
TEST_F(FailingStorage, FullDiskIsReadAndWritesThatDoNotFitAreRefused) {
  runMounted("size=256k", [](const std::string& mnt) {
    const std::string store = mnt + "/prefs.db";
    {
      Log l;
      auto prefs = SqlitePreferences::open(store, l);
      if (!prefs->setInt("Kill", 5)) return 2;
    }
    {  // fill the rest of the disk
      int fd = ::open((mnt + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
      std::string block(4096, 'f');
      while (write(fd, block.data(), block.size()) > 0) {
      }
      if (errno != ENOSPC) return 3;
      ::close(fd);
    }
    Log l;
    auto prefs = SqlitePreferences::open(store, l);
    if (prefs->getInt("Kill") != 5) return failWith(10, l);
    if (prefs->setString("Big", std::string(512 * 1024, 'b'))) return 11;
    if (prefs->lastWriteError().empty() || errorsIn(l) == 0) return 12;
    if (prefs->getString("Big").size() != 512 * 1024) return 13;  // kept for the session

    Log fresh;
    auto other = SqlitePreferences::open(mnt + "/new.db", fresh);
    if (other->setInt("Kill", 1)) return 14;
    if (errorsIn(fresh) == 0) return 15;
    return 0;
  });
}

// Only regular files are opened: a FIFO does not hang the start, /dev/null is not taken for an
// empty store, and nothing at those paths is changed.
TEST_F(FailingStorage, PathsThatAreNotRegularFilesAreRefusedClearly) {
  const std::string fifo = dir + "/prefs.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directories(dir + "/folder.db");
  struct Case {
    std::string path, says;
  } cases[] = {{fifo, "the path is a FIFO"},
               {"/dev/null", "the path is a character device"},
               {dir + "/folder.db", "the path is a directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    int rc = inChild([&] {
      Log l;
      auto prefs = SqlitePreferences::open(c.path, l);
      if (!l.contains(c.says)) return 10;
      if (prefs->setInt("Kill", 1)) return 11;
      if (prefs->getInt("Kill") != 1) return 12;
      return 0;
    });
    EXPECT_EQ(rc, 0);
  }
  struct stat st {};
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace outpost::test
