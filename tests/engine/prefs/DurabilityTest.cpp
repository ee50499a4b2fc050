// Durability against a process that dies at any instant, and against a disk that refuses a write.
// Both run the writer in a forked child, so that the death and the refusal are real.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>

#include "tests/engine/prefs/PrefsFixture.h"

using namespace outpost;
using namespace outpost::test;

namespace {

// The writer's script: operation `i` of round `round`. Mostly new keys of the three types, with
// overwrites of one key and removals of earlier keys mixed in, so a kill can land in any kind of
// write.
struct Op {
  std::string key;
  std::optional<PrefValue> value;  // nullopt: remove
};

Op scriptOp(int round, int i) {
  const std::string prefix = "r" + std::to_string(round) + "/";
  if (i % 10 == 9) return {prefix + std::to_string(i - 9), std::nullopt};
  if (i % 4 == 3) return {prefix + "progress", PrefValue(i)};
  switch (i % 3) {
    case 0:
      return {prefix + std::to_string(i), PrefValue(round * 100000 + i)};
    case 1:
      return {prefix + std::to_string(i), PrefValue(static_cast<float>(i) * 0.25f)};
    default:
      return {prefix + std::to_string(i), PrefValue("value " + std::to_string(i) + std::string(i % 50, '.'))};
  }
}

using Model = std::map<std::string, PrefValue>;

void applyOp(Model& m, const Op& op) {
  if (op.value)
    m[op.key] = *op.value;
  else
    m.erase(op.key);
}

bool storeMatches(const Preferences& prefs, const Model& model, const std::vector<std::string>& keys) {
  for (const auto& k : keys) {
    auto it = model.find(k);
    if (!sameValue(prefs.get(k), it == model.end() ? std::nullopt : std::optional<PrefValue>(it->second))) return false;
  }
  return true;
}

constexpr uint32_t kOpenFailed = 0xFFFFFFFFu;

// Kills and reaps the child on every way out of the test, a failed assertion included, so no
// writer outlives it.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  int killAndReap() {
    int status = 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = 0;
    return status;
  }
};

// Child: writes the script forever, reporting each write after it returned.
[[noreturn]] void runWriter(const std::string& file, int round, int ackFd) {
  Log l;
  auto prefs = SqlitePreferences::open(file, l);
  for (const auto& e : l.entries())
    if (e.level == LogLevel::Error) {
      uint32_t bad = kOpenFailed;
      (void)!write(ackFd, &bad, sizeof bad);
      _exit(3);
    }
  for (uint32_t i = 0; i < 1000000; ++i) {
    Op op = scriptOp(round, static_cast<int>(i));
    if (op.value)
      prefs->set(op.key, *op.value);
    else
      prefs->remove(op.key);
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(4);
  }
  _exit(0);
}

TEST_F(PrefsStore, KilledWriterKeepsEveryAcknowledgedWrite) {
  constexpr int kRounds = 40;
  std::mt19937 rng(617);
  std::vector<Model> finalState(kRounds);
  std::vector<std::vector<std::string>> roundKeys(kRounds);

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // 0 kills the child while it opens the store, so first-open schema creation is hit too.
    const int killAfter = std::uniform_int_distribution<int>(0, 1500)(rng);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      runWriter(file, round, fds[1]);
    }
    close(fds[1]);
    ChildGuard child{pid};
    int acked = 0;
    bool openFailed = false;
    while (acked < killAfter) {
      uint32_t i = 0;
      if (read(fds[0], &i, sizeof i) != sizeof i) break;
      if (i == kOpenFailed) {
        openFailed = true;
        break;
      }
      ASSERT_EQ(i, static_cast<uint32_t>(acked));
      ++acked;
    }
    const int status = child.killAndReap();
    ASSERT_FALSE(openFailed) << "the writer found the store damaged when it started";
    ASSERT_EQ(acked, killAfter) << "the writer stopped early, status " << status;
    // The pipe may hold acknowledgements the child sent before it died: they count too.
    for (uint32_t i = 0; read(fds[0], &i, sizeof i) == sizeof i; ++acked) ASSERT_EQ(i, static_cast<uint32_t>(acked));
    close(fds[0]);

    // Every acknowledged write is there; the one in flight may or may not be.
    Model before, after;
    for (int i = 0; i < acked; ++i) applyOp(before, scriptOp(round, i));
    after = before;
    applyOp(after, scriptOp(round, acked));
    for (int i = 0; i <= acked; ++i) roundKeys[round].push_back(scriptOp(round, i).key);

    Log reopenLog;
    auto prefs = open(reopenLog);
    ASSERT_EQ(errorsIn(reopenLog), 0) << reopenLog.entries().front().text;
    bool isBefore = storeMatches(*prefs, before, roundKeys[round]);
    bool isAfter = storeMatches(*prefs, after, roundKeys[round]);
    ASSERT_TRUE(isBefore || isAfter) << "killed after " << acked << " acknowledged writes";
    finalState[round] = isBefore ? before : after;
  }

  // No later round disturbed an earlier one.
  Log finalLog;
  auto prefs = open(finalLog);
  EXPECT_EQ(errorsIn(finalLog), 0);
  for (int round = 0; round < kRounds; ++round)
    EXPECT_TRUE(storeMatches(*prefs, finalState[round], roundKeys[round])) << "round " << round;
}

// Child exit codes of the refused-write scenario, so the parent can say what went wrong.
enum RefusalStep { kOk = 0, kOpenLogged = 10, kNotLogged, kValueLost, kLaterWriteFailed };

TEST_F(PrefsStore, RefusedWriteIsReportedAndDamagesNothing) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Log l;
    auto prefs = SqlitePreferences::open(file, l);
    prefs->setInt("Kill", 3);
    if (!l.entries().empty()) _exit(kOpenLogged);
    // The disk is full for this write: no file may grow past 64 KiB.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string big(1 << 20, 'x');
    prefs->setString("NickName", big);
    if (!l.contains("could not save 'NickName'")) _exit(kNotLogged);
    if (prefs->getString("NickName") != big) _exit(kValueLost);  // the session keeps what it wrote
    setrlimit(RLIMIT_FSIZE, &saved);
    size_t errors = l.entries().size();
    prefs->setInt("Complite", 2);
    if (l.entries().size() != errors) _exit(kLaterWriteFailed);
    _exit(kOk);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), kOk);

  Log reopenLog;
  auto prefs = open(reopenLog);
  EXPECT_TRUE(reopenLog.entries().empty());
  EXPECT_EQ(prefs->getInt("Kill"), 3);
  EXPECT_EQ(prefs->getInt("Complite"), 2);
  EXPECT_FALSE(prefs->hasKey("NickName"));
}

}  // namespace
