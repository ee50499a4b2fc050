// The preference store on disk: exact values through a reopen, the read cache against a model,
// damaged and foreign files, files that cannot be opened, and where the file lives.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <regex>

#include "tests/engine/prefs/PrefsFixture.h"

using namespace outpost;
using namespace outpost::test;

namespace {

// Key and value are owned strings and variants, so an entry can hold NUL bytes and carries the
// type it must come back with.
struct Entry {
  std::string key;
  PrefValue value;
};

// Values that a lossy path would change: 0.1f has no exact decimal or binary form, -0.0f loses its
// sign if treated as 0, and SQLite turns a bound NaN into NULL. The strings with NUL bytes give
// their length, since a plain literal would stop at the first one: "nul", the NUL and "inside"
// make 3 + 1 + 6 = 10. The 200000-byte string is larger than SQLite's largest page of 65536 bytes,
// so it has to spill over several.
std::vector<Entry> awkwardEntries() {
  const float inf = std::numeric_limits<float>::infinity();
  return {
      {"Kill", 0},
      {"Complite", 2},
      {"intMin", std::numeric_limits<int>::min()},
      {"intMax", std::numeric_limits<int>::max()},
      {"Speed_Views", 1.0f},
      {"Renderdistance", 0.1f},
      {"negZero", -0.0f},
      {"denormal", std::numeric_limits<float>::denorm_min()},
      {"floatMax", std::numeric_limits<float>::max()},
      {"inf", inf},
      {"negInf", -inf},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"Lang", std::string("RU")},
      {"emptyString", std::string()},
      {"", std::string("the empty key")},
      {"unicode", std::string("Привет, 日本語, 한국어")},
      {std::string("nul\0inside", 10), std::string("a\0b\0", 4)},
      {"long", std::string(200000, 'x')},
      // Keys and values that would break (or rewrite) a statement built by pasting text.
      {"x'); DROP TABLE prefs; --", std::string("'; DELETE FROM prefs; --")},
      {"\"quoted\"; ?1 :name @v $v %", std::string("?; ?2, '')--")},
  };
}

TEST_F(PrefsStore, ValuesComeBackExactlyAfterReopen) {
  const auto entries = awkwardEntries();
  {
    // The inner scope closes this store before the next open, so the second set of reads cannot be
    // answered from this object's memory.
    auto prefs = open();
    for (const auto& e : entries) prefs->set(e.key, e.value);
    // Checked in the writing session too, which tells a wrong answer from the live object apart
    // from a wrong value on disk. sameValue is needed because == would reject the NaN and accept
    // 0.0 for -0.0.
    for (const auto& e : entries) EXPECT_TRUE(sameValue(prefs->get(e.key), e.value)) << e.key;
  }
  auto prefs = open();
  // Both opens log to the fixture's log, so this covers the writing session as well as the
  // reopened one.
  EXPECT_EQ(errorsIn(log), 0);
  for (const auto& e : entries) {
    SCOPED_TRACE(e.key);
    EXPECT_TRUE(sameValue(prefs->get(e.key), e.value)) << describe(prefs->get(e.key));
    // Read with another type, an entry reads as the missing value of that type.
    if (!std::holds_alternative<int>(e.value)) {
      EXPECT_EQ(prefs->getInt(e.key), 0);
    }
    if (!std::holds_alternative<float>(e.value)) {
      EXPECT_EQ(prefs->getFloat(e.key), 0.0f);
    }
    if (!std::holds_alternative<std::string>(e.value)) {
      EXPECT_EQ(prefs->getString(e.key), "");
    }
  }
  EXPECT_FALSE(prefs->hasKey("x"));
  EXPECT_EQ(prefs->getString("missing"), "");

  // The store stays in write-ahead mode on disk, which its durability rests on.
  sqlite3* db = nullptr;
  // WAL mode is recorded in the database file, so a new connection that sets nothing reports what
  // the store left there.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  // The statement must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY while
  // one is outstanding.
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// Random writes, overwrites with other types, removals and clears: after every step the cache
// answers as a plain map would, and after every reopen the file does too.
TEST_F(PrefsStore, CacheAndFileFollowEveryWrite) {
  // Nine keys against 600 steps make overwrites, type changes and removals of present keys
  // frequent. The last two carry a quote and a semicolon, which matter to SQL text.
  const std::vector<std::string> keys = {"Kill", "Lang", "NickName", "Speed_Views", "a", "b", "c", "it's", "k;l"};
  std::mt19937 rng(2024);
  std::map<std::string, PrefValue> model;
  auto prefs = open();
  // Compares all the keys, not just the one written, so a write that disturbs a neighbour shows up
  // at the step that caused it.
  auto compare = [&](const char* when, int step) {
    for (const auto& k : keys) {
      auto it = model.find(k);
      auto expected = it == model.end() ? std::nullopt : std::optional<PrefValue>(it->second);
      ASSERT_TRUE(sameValue(prefs->get(k), expected)) << when << " step " << step << " key " << k << ": "
                                                      << describe(prefs->get(k)) << " vs " << describe(expected);
    }
  };
  for (int step = 0; step < 600; ++step) {
    const std::string& k = keys[std::uniform_int_distribution<size_t>(0, keys.size() - 1)(rng)];
    // Shares of 100: 35 int, 20 float, 25 string, 17 remove and 3 clear. Clears are kept rare so
    // that the model has time to fill between them.
    int op = std::uniform_int_distribution<int>(0, 99)(rng);
    if (op < 35) {
      int v = std::uniform_int_distribution<int>(-1000, 1000)(rng);
      prefs->setInt(k, v);
      model[k] = v;
    } else if (op < 55) {
      float v = std::uniform_real_distribution<float>(-10, 10)(rng);
      prefs->setFloat(k, v);
      model[k] = v;
    } else if (op < 80) {
      // Length 0 is possible, and an empty string must still read as present. The letter follows
      // the step, so step 27 writes a run of 'b'.
      std::string v(std::uniform_int_distribution<size_t>(0, 20)(rng), 'a' + static_cast<char>(step % 26));
      prefs->setString(k, v);
      model[k] = v;
    } else if (op < 97) {
      // The key may be absent already; the removal must then change nothing, as erase does on the
      // model.
      prefs->remove(k);
      model.erase(k);
    } else {
      prefs->clear();
      model.clear();
    }
    compare("live", step);
    // Reopens after steps 99, 199 and so on to 599, six times in all.
    if (step % 100 == 99) {
      // Closed first because the assignment below would otherwise open the new store while the old
      // one is still alive.
      prefs.reset();
      prefs = open();
      compare("reopened", step);
    }
  }
  EXPECT_EQ(errorsIn(log), 0);
}

// ---- damaged and foreign files

using Damage = std::function<void(PrefsStore&, const std::string& file)>;

// The standard fixes the output of mt19937 for a given seed, so a damage case writes the same
// bytes on each run.
std::string garbage(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng());
  return s;
}

// A real store of many entries, closed (so its journal is folded into the file).
void realStore(const std::string& file, int entries) {
  // Declared before the store, so it is destroyed after it and the reference passed to open stays
  // valid throughout.
  Log l;
  auto p = SqlitePreferences::open(file, l);
  for (int i = 0; i < entries; ++i) p->setString("k" + std::to_string(i), std::string(100, 'v'));
}

// `make` builds the damage at the given path, and gets the fixture for cases that need a second
// file in the folder. `leavesJournal` marks a case that also puts a "-wal" file there, which must
// then be moved aside with its bytes unchanged.
struct DamageCase {
  const char* name;
  Damage make;
  bool leavesJournal = false;
};

std::vector<DamageCase> damageCases() {
  return {
      {"garbage bytes", [](PrefsStore&, const std::string& f) { writeBytes(f, garbage(8192, 7)); }},
      {"short text", [](PrefsStore&, const std::string& f) { writeBytes(f, "this is not a database\n"); }},
      {"foreign database",
       [](PrefsStore&, const std::string& f) {
         // A healthy database that belongs to something else: no page is damaged, so an integrity
         // check alone would not turn it down.
         rawExec(f, "CREATE TABLE scores(name, points); INSERT INTO scores VALUES('a', 1)");
       }},
      {"our id, other table",
       [](PrefsStore&, const std::string& f) {
         // The table name fits but its columns are a and b instead of key, type and value, so
         // neither the ids nor the name is enough to accept a file.
         rawExec(f, "CREATE TABLE prefs(a, b); PRAGMA application_id=1330663494; PRAGMA user_version=1;");
       }},
      {"newer schema version",
       [](PrefsStore&, const std::string& f) {
         // The columns are the expected ones here; user_version 2, against 1 in the case above, is
         // what makes the file unacceptable.
         rawExec(f,
                 "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
                 "PRAGMA application_id=1330663494; PRAGMA user_version=2;");
       }},
      {"overwritten page",
       [](PrefsStore&, const std::string& f) {
         realStore(f, 400);
         std::string bytes = readBytes(f);
         // The overwrite below covers bytes 8292 to 10291, which lie in the third 4096-byte block.
         // The size check keeps that range inside the file.
         ASSERT_GT(bytes.size(), 3u * 4096);
         // Replaces 2000 bytes with 2000, so the length stays right and the first page, with the
         // database header, stays intact: the damage is not visible from either.
         bytes.replace(2 * 4096 + 100, 2000, garbage(2000, 9));
         writeBytes(f, bytes);
       }},
      {"truncated",
       [](PrefsStore&, const std::string& f) {
         realStore(f, 400);
         std::string bytes = readBytes(f);
         // The header survives and still describes the full size, while the second half of the
         // pages is gone.
         writeBytes(f, bytes.substr(0, bytes.size() / 2));
       }},
      {"garbage beside a live journal",
       [](PrefsStore& t, const std::string& f) {
         // A journal from another store's crash, next to a file that is no longer a database: a
         // fresh store must not replay it.
         std::string other = t.dir + "/other.db";
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
         ASSERT_EQ(
             sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(randomblob(5000))",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
         // Must come before the close: the last connection to close folds the write-ahead log into
         // the database and deletes it. SQLite pairs a log with a database by file name, hence the
         // name derived from `f`.
         fs::copy_file(other + "-wal", f + "-wal");  // copied while open: a crashed store's journal
         sqlite3_close(db);
         writeBytes(f, garbage(4096, 11));
       },
       true},
  };
}

TEST_F(PrefsStore, DamagedOrForeignFileIsMovedAsideAndReplaced) {
  // Eight digits, six digits and an optional counter. It is matched against the whole name, so a
  // "-wal" companion does not pass for the main copy.
  const std::regex asideName(R"(prefs\.db\.corrupt-\d{8}-\d{6}(-\d+)?)");
  for (const auto& c : damageCases()) {
    SCOPED_TRACE(c.name);
    // Gives each case an empty folder of its own. `dir` and `file` change here, so the damage is
    // made afterwards.
    TearDown();
    SetUp();
    c.make(*this, file);
    // A failed ASSERT inside `make` returns from that lambda alone; without this check the test
    // would go on with a half-built case.
    if (HasFatalFailure()) return;
    // Read before the open, which puts a new store at this path.
    const std::string original = readBytes(file);
    const std::string originalJournal = c.leavesJournal ? readBytes(file + "-wal") : "";

    Log openLog;
    {
      auto prefs = open(openLog);
      ASSERT_EQ(errorsIn(openLog), 1);
      const std::string line = openLog.entries().back().text;
      EXPECT_NE(line.find("moved aside"), std::string::npos) << line;

      auto aside = filesStartingWith("prefs.db.corrupt-");
      ASSERT_FALSE(aside.empty());
      // The list is sorted and a name sorts before its own longer forms, so the main copy precedes
      // its "-wal" companion.
      const std::string asideMain = aside.front();
      EXPECT_TRUE(std::regex_match(fs::path(asideMain).filename().string(), asideName)) << asideMain;
      EXPECT_NE(line.find(asideMain), std::string::npos) << line;
      EXPECT_TRUE(readBytes(asideMain) == original) << "the damaged file must be kept as it was";
      if (c.leavesJournal) {
        EXPECT_TRUE(readBytes(asideMain + "-wal") == originalJournal)
            << readBytes(asideMain + "-wal").size() << " bytes, was " << originalJournal.size();
      }

      // A fresh, empty, working store.
      EXPECT_FALSE(prefs->hasKey("k0"));
      prefs->setInt("after", 42);
      prefs->setString("Lang", "JP");
    }
    Log reopenLog;
    auto prefs = open(reopenLog);
    // An entirely empty log means the replacement is accepted as a normal store, with no second
    // move. The front() call runs only on failure, when there is an entry to show.
    EXPECT_TRUE(reopenLog.entries().empty()) << reopenLog.entries().front().text;
    EXPECT_EQ(prefs->getInt("after"), 42);
    EXPECT_EQ(prefs->getString("Lang"), "JP");
    // k0 was in the stores built by realStore, so finding it would mean that old content leaked
    // into the new file.
    EXPECT_FALSE(prefs->hasKey("k0"));
  }
}

TEST_F(PrefsStore, SecondDamageSoonAfterKeepsBothCopies) {
  // Both fall in the same second as a rule: the second copy must not replace the first.
  writeBytes(file, "first broken file");
  // The returned store is a temporary that closes at the end of the statement, before its files
  // are removed below.
  open();
  fs::remove(file);
  fs::remove(file + "-wal");
  writeBytes(file, "second broken file");
  open();
  auto aside = filesStartingWith("prefs.db.corrupt-");
  std::vector<std::string> contents;
  for (const auto& a : aside)
    if (a.find("-wal") == std::string::npos && a.find("-shm") == std::string::npos) contents.push_back(readBytes(a));
  // Ordered by content, since the order of the names depends on how the second copy was told apart
  // from the first.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first broken file", "second broken file"}));
}

TEST_F(PrefsStore, MalformedEntryReadsMissingAndTheRestSurvive) {
  {
    auto prefs = open();
    prefs->setInt("Kill", 17);
    prefs->setString("NickName", "Guest_1");
  }
  // Rows the store would not write itself: an unknown type tag, text under the int tag, 2^40 under
  // the int tag, which fits SQLite's 64-bit integer but not an int, and a blob under the string
  // tag.
  rawExec(file,
          "INSERT INTO prefs VALUES('badTag', 7, 1);"
          "INSERT INTO prefs VALUES('intAsText', 0, 'twelve');"
          "INSERT INTO prefs VALUES('intTooWide', 0, 1099511627776);"
          "INSERT INTO prefs VALUES('stringAsBlob', 2, x'00ff');");
  {
    auto prefs = open();
    // The bad rows are named in the log below error level, and the file is not treated as damaged
    // because of them.
    EXPECT_EQ(errorsIn(log), 0);
    EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
    for (const char* bad : {"badTag", "intAsText", "intTooWide", "stringAsBlob"}) {
      EXPECT_FALSE(prefs->hasKey(bad)) << bad;
      EXPECT_TRUE(log.contains(std::string("'") + bad + "'")) << bad;
    }
    EXPECT_EQ(prefs->getInt("Kill"), 17);
    EXPECT_EQ(prefs->getString("NickName"), "Guest_1");
    prefs->setInt("badTag", 3);  // a write replaces the bad entry
  }
  // A new log, so the message about badTag from the earlier session cannot be mistaken for a new
  // one. The other three rows are still bad, so the log need not be empty.
  Log again;
  auto prefs = open(again);
  EXPECT_EQ(prefs->getInt("badTag"), 3);
  EXPECT_FALSE(again.contains("'badTag'"));
}

// A path that cannot hold a store is left untouched; the session runs on memory.
TEST_F(PrefsStore, UnopenablePathIsLeftAloneAndTheSessionRunsInMemory) {
  struct Case {
    const char* name;
    std::function<std::string()> make;  // returns the store path to open
    std::function<void()> unchanged;
  };
  // The lambdas capture by reference and read `dir` and `file` when called, so they see the folder
  // that SetUp makes for their case.
  std::vector<Case> cases = {
      {"a directory",
       [&] {
         fs::create_directories(file + "/inside");
         return file;
       },
       [&] { EXPECT_TRUE(fs::is_directory(file + "/inside")); }},
      {"below a regular file",
       [&] {
         // A regular file stands where a folder is needed, so the store's parent cannot be
         // created.
         writeBytes(dir + "/plain", "keep me");
         return dir + "/plain/prefs.db";
       },
       [&] { EXPECT_EQ(readBytes(dir + "/plain"), "keep me"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string path = c.make();
    Log l;
    auto prefs = SqlitePreferences::open(path, l);
    ASSERT_EQ(errorsIn(l), 1);
    EXPECT_TRUE(l.contains("will not be saved")) << l.entries().back().text;
    // Set, read and remove must work together with no file behind them.
    prefs->setInt("Kill", 5);
    EXPECT_EQ(prefs->getInt("Kill"), 5);
    prefs->remove("Kill");
    EXPECT_FALSE(prefs->hasKey("Kill"));
    EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
    c.unchanged();
  }
}

TEST_F(PrefsStore, StoreLockedByAnotherProgramIsNotTakenForDamage) {
  {
    auto prefs = open();
    prefs->setInt("Kill", 9);
  }
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  // In WAL mode BEGIN EXCLUSIVE by itself still lets readers in; the exclusive locking mode is
  // what shuts them out too.
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('z', 0, 1)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  {
    Log l;
    auto prefs = SqlitePreferences::open(file, l);  // waits out its busy timeout, then gives up
    EXPECT_EQ(errorsIn(l), 1);
    EXPECT_TRUE(filesStartingWith("prefs.db.corrupt-").empty());
  }
  // Discards the uncommitted 'z' row. The close is needed as well, because exclusive locking mode
  // keeps its locks after the transaction ends.
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  auto prefs = open();
  EXPECT_EQ(prefs->getInt("Kill"), 9);
}

// ---- where the file lives

class EnvGuard {
 public:
  // Copies the value, as a later setenv may invalidate the pointer from getenv. An unset variable
  // stays nullopt, distinct from one set to empty.
  explicit EnvGuard(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    if (v) saved_ = v;
  }
  // Runs on an early return from a failed ASSERT too, so later tests in the process see the
  // original environment.
  ~EnvGuard() {
    if (saved_)
      setenv(name_, saved_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Kept as a pointer, so the name must outlive the guard; the string literals used here do.
  const char* name_;
  std::optional<std::string> saved_;
};

TEST_F(PrefsStore, DefaultFileFollowsXdgDataHomeThenHome) {
  EnvGuard xdgGuard("XDG_DATA_HOME"), homeGuard("HOME");
  const std::string home = dir + "/home", xdg = dir + "/xdg";
  setenv("HOME", home.c_str(), 1);
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  // Only the absolute path is followed. Unset, empty and relative values all fall back to the
  // folder under HOME.
  const std::vector<Case> cases = {
      {xdg, xdg + "/outpost/prefs.db"},
      {std::nullopt, home + "/.local/share/outpost/prefs.db"},
      {"", home + "/.local/share/outpost/prefs.db"},
      {"relative/data", home + "/.local/share/outpost/prefs.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)"));
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultPrefsFile(), c.expected);
    // Nothing in the test creates these folders, so the call itself must have made them.
    EXPECT_TRUE(fs::is_directory(fs::path(c.expected).parent_path()));
  }
  Log l;
  // XDG_DATA_HOME still holds "relative/data" from the last case, so this store lands under HOME.
  auto prefs = SqlitePreferences::open(defaultPrefsFile(), l);
  prefs->setInt("Kill", 1);
  EXPECT_TRUE(l.entries().empty());
  EXPECT_TRUE(fs::exists(home + "/.local/share/outpost/prefs.db"));
}

}  // namespace
