// The persisted preference store.
//
// Durability: every write is one autocommit statement on a WAL journal with synchronous=FULL, so
// a write that has returned is in the journal on disk, and a process killed at any instant leaves
// the last committed state (WAL recovery drops a half-written frame). Schema creation is one
// transaction too, so a kill during the very first open leaves an empty file, not half a schema.
//
// Reads: the table is small and read often by game code, so it is loaded whole at open into
// `cache` and every read is served from there. Another process may write the same file (two
// instances of the game): SQLite's data_version tells when one did, and the cache is loaded
// again before the next read. Counters are raised inside the store in one statement
// (increment), never read here and written back, so that two counting programs lose nothing.
//
// Writing: a write that did not reach the file returns false and is logged; the value still
// holds for the session. A store that can be read but not written (a read-only file or mount,
// a full disk) is read, and every write is refused so. A path that is not a regular file (a
// directory, a FIFO, a device such as /dev/null) is never opened.
//
// Recovery: a process killed in the middle of a write leaves a hot journal. A read-only look
// cannot roll it back, so when the look is refused for that reason the file is opened for
// writing, which recovers it, and judged there.
//
// Damage: a file that is not a database, fails SQLite's structural check or carries another
// schema is renamed aside (never deleted, never overwritten) together with its journal files, and
// a fresh store takes its place. A file that merely cannot be opened (a directory, a busy lock,
// no permission) is left alone and the session runs on memory only: renaming those would hide a
// player's data for a fault that is not in the data.
#include "engine/prefs/SqlitePreferences.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <unordered_map>

#include "engine/math/Math.h"

namespace outpost {

namespace fs = std::filesystem;

namespace {

// Marks a database as ours, so a foreign SQLite file at our path is recognised as such.
constexpr int kApplicationId = 0x4F505046;  // "OPPF"
constexpr int kSchemaVersion = 1;
enum TypeTag : int { kInt = 0, kFloat = 1, kString = 2 };

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Why an open failed. `damaged` means the file's content is at fault and it may be moved aside.
struct OpenFailure {
  bool damaged = false;
  std::string message;
  int code = SQLITE_ERROR;  // SQLite's (extended) code, when SQLite gave one
};

bool isDamageCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

OpenFailure failure(sqlite3* db, int rc, const std::string& what) {
  std::string msg = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  return {isDamageCode(rc), msg, rc};
}

// SQLITE_READONLY and its kinds: a read-only connection met a journal that needs a writer.
bool isReadOnlyCode(int rc) { return (rc & 0xff) == SQLITE_READONLY; }

// The file as an SQLite URI that reads it without locks or a shared-memory index.
std::string immutableUri(const std::string& path) {
  std::string uri = "file:";
  const char* hex = "0123456789ABCDEF";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

// What kind of thing sits at a path that is not a regular file.
std::string kindOf(fs::file_type t) {
  switch (t) {
    case fs::file_type::directory: return "a directory";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// A free name for the damaged file: two failures within one second must not overwrite the
// first copy, since rename() silently replaces an existing target.
std::string asideName(const std::string& file) {
  std::string base = file + ".corrupt-" + timestamp();
  std::string candidate = base;
  std::error_code ec;
  for (int n = 1;
       fs::exists(candidate, ec) || fs::exists(candidate + "-wal", ec) || fs::exists(candidate + "-journal", ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

// Moves the damaged file and its journals aside under one dated name. Returns that name, or
// nullopt when the main file could not be moved (it is then still in place and must stay so).
std::optional<std::string> moveAside(const std::string& file, std::string& error) {
  std::string aside = asideName(file);
  std::error_code ec;
  if (fs::exists(file, ec)) {
    fs::rename(file, aside, ec);
    if (ec) {
      error = ec.message();
      return std::nullopt;
    }
  }
  // A journal left beside the damaged file belongs to it: a fresh store must not replay it.
  for (const char* suffix : {"-wal", "-journal"})
    if (fs::exists(file + suffix, ec)) fs::rename(file + suffix, aside + suffix, ec);
  fs::remove(file + "-shm", ec);
  return aside;
}

}  // namespace

struct SqlitePreferences::Impl {
  std::string file;
  Log* log = nullptr;
  Db db;  // null: memory-only session
  Stmt upsert, erase, eraseAll, add, dataVersion;
  std::unordered_map<std::string, PrefValue> cache;
  int64_t seenVersion = -1;
  // Why writes cannot be saved (empty while they can): read-only or memory-only sessions.
  std::string notWritable;

  void close() {
    upsert.reset();
    erase.reset();
    eraseAll.reset();
    add.reset();
    dataVersion.reset();
    db.reset();
    cache.clear();
    seenVersion = -1;
  }

  bool exec(const char* sql, std::optional<OpenFailure>& fail, const char* what) {
    char* err = nullptr;
    int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return true;
    std::string msg = std::string(what) + ": " + (err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    fail = OpenFailure{isDamageCode(rc), msg, rc};
    return false;
  }

  // Runs a one-row query; the first column of its row, or nullopt with `fail` set.
  std::optional<std::string> queryText(const char* sql, std::optional<OpenFailure>& fail) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    Stmt s(raw);
    if (rc != SQLITE_OK) {
      fail = failure(db.get(), rc, sql);
      return std::nullopt;
    }
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
      auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
      return std::string(text ? text : "");
    }
    fail = rc == SQLITE_DONE ? OpenFailure{true, std::string(sql) + ": no result"} : failure(db.get(), rc, sql);
    return std::nullopt;
  }

  std::optional<int64_t> queryInt(const char* sql, std::optional<OpenFailure>& fail) {
    auto text = queryText(sql, fail);
    if (!text) return std::nullopt;
    return std::strtoll(text->c_str(), nullptr, 10);
  }

  Stmt prepare(const char* sql, std::optional<OpenFailure>& fail) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    Stmt s(raw);
    if (rc != SQLITE_OK) {
      // A statement over our own table fails to compile only when the table is not ours.
      fail = OpenFailure{true, "unexpected schema: " + std::string(sqlite3_errmsg(db.get()))};
      return nullptr;
    }
    return s;
  }

  // Opens, checks and loads the file; on failure the connection is closed again.
  std::optional<OpenFailure> attach() {
    std::optional<OpenFailure> fail = attachOrFail();
    if (fail) close();
    return fail;
  }

  bool connect(int flags, std::optional<OpenFailure>& fail, const std::string& name = "") {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(name.empty() ? file.c_str() : name.c_str(), &raw, flags, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
      fail = failure(raw, rc, "open");
      return false;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    // Another process holding the file briefly (a second instance closing) is waited for, not
    // mistaken for damage.
    sqlite3_busy_timeout(db.get(), 2000);
    return true;
  }

  // Whether the content is a store of ours; `empty` for a file without any schema yet. With
  // `deep`, SQLite's structural check runs too.
  std::optional<OpenFailure> checkContent(bool deep, bool& empty) {
    std::optional<OpenFailure> fail;
    if (deep) {
      auto check = queryText("PRAGMA quick_check", fail);
      if (!check) return fail;
      if (*check != "ok") return OpenFailure{true, "damaged database: " + *check};
    }
    // The three in one read transaction: another instance creating the schema meanwhile must
    // not be seen half-way (an application id of 0 beside its schema version).
    const bool snapshot = sqlite3_get_autocommit(db.get()) &&
                          sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    auto appId = queryInt("PRAGMA application_id", fail);
    auto version = appId ? queryInt("PRAGMA user_version", fail) : std::nullopt;
    auto objects = version ? queryInt("SELECT count(*) FROM sqlite_master", fail) : std::nullopt;
    if (snapshot) sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (!objects) return fail;
    empty = *objects == 0 && *appId == 0 && *version == 0;
    if (empty) return std::nullopt;
    if (*appId != kApplicationId || *version != kSchemaVersion)
      return OpenFailure{true, "not a preference store of this version (application id " + std::to_string(*appId) +
                                   ", schema version " + std::to_string(*version) + ")"};
    return prepareWrites();
  }

  std::optional<OpenFailure> prepareWrites() {
    std::optional<OpenFailure> fail;
    upsert = prepare(
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
        fail);
    if (upsert) erase = prepare("DELETE FROM prefs WHERE key = ?1", fail);
    if (erase) eraseAll = prepare("DELETE FROM prefs", fail);
    // An entry of another type, or malformed, counts as 0 (as getInt reads it).
    if (eraseAll)
      add = prepare(
          "INSERT INTO prefs(key, type, value) VALUES(?1, 0, max(-2147483648, min(2147483647, ?2))) "
          "ON CONFLICT(key) DO UPDATE SET type = 0, value = max(-2147483648, min(2147483647, "
          "CASE WHEN type = 0 AND typeof(value) = 'integer' THEN value ELSE 0 END + ?2)) "
          "RETURNING value",
          fail);
    return fail;
  }

  // For a connection that only reads: the statement that tells whether others wrote.
  std::optional<OpenFailure> prepareVersion() {
    std::optional<OpenFailure> fail;
    dataVersion = prepare("PRAGMA data_version", fail);
    return fail;
  }

  int64_t currentVersion() {
    if (!dataVersion) return -1;
    int64_t v = sqlite3_step(dataVersion.get()) == SQLITE_ROW ? sqlite3_column_int64(dataVersion.get(), 0) : -1;
    sqlite3_reset(dataVersion.get());
    return v;
  }

  // Loads the table again when another connection wrote since the last look.
  void revalidate() {
    if (!db) return;
    int64_t v = currentVersion();
    if (v == seenVersion) return;
    std::unordered_map<std::string, PrefValue> kept = std::move(cache);
    cache.clear();
    if (load(false)) {
      cache = std::move(kept);  // unreadable just now (a writer mid-checkpoint): keep what we had
      return;
    }
    seenVersion = v;
  }

  std::optional<OpenFailure> attachOrFail() {
    std::optional<OpenFailure> fail;
    std::error_code ec;
    // Only a regular file: SQLite would block on a FIFO and read a device as an empty store.
    fs::file_status st = fs::status(file, ec);
    const bool exists = fs::exists(st);
    if (exists && !fs::is_regular_file(st)) return OpenFailure{false, "the path is " + kindOf(st.type())};

    // First a read-only look. Opening read-write would already change a file we are about to
    // judge: switching the journal mode rewrites its header, and closing folds a journal lying
    // beside it into it. A damaged file must be moved aside exactly as it was found. A look
    // refused because a journal needs rolling back is no verdict: the writer below recovers it
    // and judges the result.
    bool judged = false;
    if (exists) {
      bool empty = false;
      if (connect(SQLITE_OPEN_READONLY, fail)) fail = checkContent(true, empty);
      if (fail && !isReadOnlyCode(fail->code)) return fail;
      judged = !fail;
      fail.reset();
      close();
    }

    if (!connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fail)) return fail;
    // SQLite opens a file it may not write read-only without saying so.
    if (sqlite3_db_readonly(db.get(), "main") == 1)
      return OpenFailure{false, "the file cannot be written", SQLITE_READONLY};
    // Opening for writing rolled back what the look could not; judge the result before the
    // journal mode touches it.
    if (!judged) {
      bool empty = false;
      std::optional<OpenFailure> deep = checkContent(true, empty);
      if (deep && deep->damaged) return deep;
      upsert.reset();
      erase.reset();
      eraseAll.reset();
      add.reset();
    }

    // Changing the journal mode takes the file for itself and does not wait for the busy
    // handler: a second instance starting at the same moment waits here a little instead.
    auto mode = queryText("PRAGMA journal_mode=WAL", fail);
    for (int tries = 0; !mode && (fail->code & 0xff) == SQLITE_BUSY && tries < 200; ++tries) {
      sqlite3_sleep(10);
      fail.reset();
      mode = queryText("PRAGMA journal_mode=WAL", fail);
    }
    if (!mode) return fail;
    if (*mode != "wal" && log)
      log->warning("preferences: " + file + " cannot use a write-ahead journal (" + *mode +
                   "); writes stay durable but slower");
    if (!exec("PRAGMA synchronous=FULL", fail, "synchronous")) return fail;
    // Whether the store is new is decided under the write lock: two instances starting at once
    // on a new file must not both create the table.
    if (!exec("BEGIN IMMEDIATE", fail, "lock for the schema")) return fail;
    auto objects = queryInt("SELECT count(*) FROM sqlite_master", fail);
    auto appId = objects ? queryInt("PRAGMA application_id", fail) : std::nullopt;
    if (!appId) {
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return fail;
    }
    if (*objects == 0 && *appId == 0) {
      std::string create =
          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
          "PRAGMA application_id=" +
          std::to_string(kApplicationId) + ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
      if (!exec(create.c_str(), fail, "create schema")) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return fail;
      }
    }
    if (!exec("COMMIT", fail, "create schema")) {
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      return fail;
    }
    bool empty = false;
    if ((fail = checkContent(false, empty))) return fail;
    if (empty) return OpenFailure{false, "the schema was not created"};
    if ((fail = prepareVersion())) return fail;
    seenVersion = currentVersion();
    return load();
  }

  // A store that can be read but not written: read it, and refuse every write.
  std::optional<OpenFailure> attachReadOnly() {
    std::optional<OpenFailure> fail;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return OpenFailure{false, "there is no store to read"};
    bool empty = false;
    if (!connect(SQLITE_OPEN_READONLY, fail) || (fail = checkContent(true, empty))) {
      if (fail->damaged) return fail;
      // A write-ahead store read where its index file cannot be made (a read-only mount, a
      // full disk): read as an unchanging file, what was committed and checkpointed.
      close();
      fail.reset();
      if (!connect(SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, fail, immutableUri(file))) return fail;
      if ((fail = checkContent(true, empty))) return fail;
    }
    if (!empty) {
      if ((fail = prepareVersion())) return fail;
      seenVersion = currentVersion();
      if ((fail = load())) return fail;
    }
    return std::nullopt;
  }

  std::optional<OpenFailure> load(bool warn = true) {
    std::optional<OpenFailure> fail;
    Stmt select = prepare("SELECT key, type, value FROM prefs", fail);
    if (!select) return fail;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = select.get();
      auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
      auto value = decode(s);
      if (value) {
        cache[key] = std::move(*value);
      } else if (log && warn) {
        // One bad entry (edited by hand, written by a foreign tool) is no reason to drop the
        // player's other settings: it reads as missing and is replaced by the next write.
        log->warning("preferences: ignoring malformed entry '" + key + "' in " + file);
      }
    }
    if (rc != SQLITE_DONE) return failure(db.get(), rc, "read");
    return std::nullopt;
  }

  static std::optional<PrefValue> decode(sqlite3_stmt* s) {
    int tag = sqlite3_column_type(s, 1) == SQLITE_INTEGER ? sqlite3_column_int(s, 1) : -1;
    int kind = sqlite3_column_type(s, 2);
    switch (tag) {
      case kInt: {
        if (kind != SQLITE_INTEGER) return std::nullopt;
        int64_t v = sqlite3_column_int64(s, 2);
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
        return PrefValue(static_cast<int>(v));
      }
      case kFloat:
        // SQLite stores a NaN as NULL; a float entry holds NULL for no other reason.
        if (kind == SQLITE_NULL) return PrefValue(std::numeric_limits<float>::quiet_NaN());
        if (kind != SQLITE_FLOAT && kind != SQLITE_INTEGER) return std::nullopt;
        return PrefValue(static_cast<float>(sqlite3_column_double(s, 2)));
      case kString: {
        if (kind != SQLITE_TEXT) return std::nullopt;
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
        return PrefValue(std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2))));
      }
      default:
        return std::nullopt;
    }
  }

  // Runs a prepared write to completion; false (and a log line) when the database refused it.
  bool run(sqlite3_stmt* s, const std::string& what, std::string& error) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // Our own commits leave data_version alone: it moves only for other writers.
    if (rc == SQLITE_DONE) return true;
    error = std::string("could not save ") + what + " to " + file + " (" + sqlite3_errmsg(db.get()) + ")";
    if (log) log->error("preferences: " + error + "; the change holds for this session only");
    return false;
  }

  bool refused(std::string& error) {
    error = "preferences are not saved this session: " + notWritable;
    return false;
  }

  static void bindKey(sqlite3_stmt* s, const std::string& key) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  }

  bool writable() const { return db && notWritable.empty(); }

  bool write(const std::string& key, const PrefValue& value, std::string& error) {
    // The game keeps playing with the value it wrote even when the disk refused it: reading back
    // an older value would be a second, worse fault on top of the lost write.
    revalidate();
    cache[key] = value;
    if (!writable()) return refused(error);
    sqlite3_stmt* s = upsert.get();
    bindKey(s, key);
    if (auto* i = std::get_if<int>(&value)) {
      sqlite3_bind_int(s, 2, kInt);
      sqlite3_bind_int(s, 3, *i);
    } else if (auto* f = std::get_if<float>(&value)) {
      sqlite3_bind_int(s, 2, kFloat);
      sqlite3_bind_double(s, 3, static_cast<double>(*f));
    } else {
      const auto& str = std::get<std::string>(value);
      sqlite3_bind_int(s, 2, kString);
      sqlite3_bind_text(s, 3, str.data(), static_cast<int>(str.size()), SQLITE_STATIC);
    }
    return run(s, "'" + key + "'", error);
  }

  bool increment(const std::string& key, int by, std::string& error) {
    revalidate();
    if (!writable()) {
      auto it = cache.find(key);
      int now = it != cache.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : 0;
      cache[key] = PrefValue(mathf::addSaturated(now, by));
      return refused(error);
    }
    sqlite3_stmt* s = add.get();
    bindKey(s, key);
    sqlite3_bind_int(s, 2, by);
    std::optional<int> stored;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      stored = static_cast<int>(sqlite3_column_int64(s, 0));
      rc = sqlite3_step(s);  // the statement commits when it is done
    }
    if (rc == SQLITE_DONE && stored) {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
      cache[key] = PrefValue(*stored);
      return true;
    }
    error = "could not save '" + key + "' to " + file + " (" + sqlite3_errmsg(db.get()) + ")";
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    // Refused: the session still counts, from what it knows.
    auto it = cache.find(key);
    int now = it != cache.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second) : 0;
    cache[key] = PrefValue(mathf::addSaturated(now, by));
    if (log) log->error("preferences: " + error + "; the change holds for this session only");
    return false;
  }

  bool removeKey(const std::string& key, std::string& error) {
    revalidate();
    cache.erase(key);
    if (!writable()) return refused(error);
    bindKey(erase.get(), key);
    return run(erase.get(), "the removal of '" + key + "'", error);
  }

  bool removeAll(std::string& error) {
    cache.clear();
    if (!writable()) return refused(error);
    return run(eraseAll.get(), "the clearing of all preferences", error);
  }
};

std::unique_ptr<SqlitePreferences> SqlitePreferences::open(const std::string& file, Log& log) {
  auto p = std::unique_ptr<SqlitePreferences>(new SqlitePreferences());
  p->impl_ = std::make_unique<Impl>();
  Impl& impl = *p->impl_;
  impl.log = &log;
  std::error_code ec;
  // Absolute, because SQLite reads a relative name beginning with "file:" as a URI with options.
  fs::path path = fs::absolute(fs::path(file), ec);
  impl.file = ec ? file : path.lexically_normal().string();
  if (!ec && path.has_parent_path()) fs::create_directories(path.parent_path(), ec);

  auto fail = impl.attach();
  if (fail && fail->damaged) {
    std::string moveError;
    if (auto aside = moveAside(impl.file, moveError)) {
      log.error("preferences: " + impl.file + " could not be read (" + fail->message + "); moved aside to " + *aside +
                " and started a fresh store");
      fail = impl.attach();
    } else {
      fail->message += "; moving it aside failed: " + moveError;
    }
  }
  if (fail && !fail->damaged) {
    // Not writable (a read-only file or mount, a full disk): what is there is still read.
    if (!impl.attachReadOnly()) {
      impl.notWritable = fail->message;
      log.error("preferences: " + impl.file + " can be read but not written (" + fail->message +
                "); changes will not be saved this session");
      return p;
    }
    impl.close();
  }
  if (fail) {
    impl.notWritable = fail->message;
    log.error("preferences: cannot open " + impl.file + " (" + fail->message +
              "); preferences will not be saved this session");
  }
  return p;
}

SqlitePreferences::~SqlitePreferences() = default;

std::optional<PrefValue> SqlitePreferences::get(const std::string& key) const {
  impl_->revalidate();
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return std::nullopt;
  return it->second;
}

bool SqlitePreferences::set(const std::string& key, const PrefValue& value) {
  return impl_->write(key, value, lastWriteError_);
}
bool SqlitePreferences::remove(const std::string& key) { return impl_->removeKey(key, lastWriteError_); }
bool SqlitePreferences::clear() { return impl_->removeAll(lastWriteError_); }
bool SqlitePreferences::increment(const std::string& key, int by) {
  return impl_->increment(key, by, lastWriteError_);
}

std::string defaultPrefsFile() {
  fs::path base;
  // The XDG rules ignore a relative XDG_DATA_HOME.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    std::string homeDir = home && *home ? home : "";
    if (homeDir.empty()) {
      passwd pw{};
      passwd* found = nullptr;
      char buf[4096];
      if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir) homeDir = found->pw_dir;
    }
    if (!homeDir.empty()) base = fs::path(homeDir) / ".local" / "share";
  }
  if (base.empty()) return "prefs.db";
  fs::path dir = base / "outpost";
  std::error_code ec;
  fs::create_directories(dir, ec);  // a failure shows when the store is opened, with its reason
  return (dir / "prefs.db").string();
}

}  // namespace outpost
