// An open xBase table: its .dbf data file with the production .cdx index and the
// .fpt memo file beside it.
//
// Tables are opened shared: other opens, in this process or others, may read and
// write at the same time. Every read goes to the file, so rows that others write
// are seen; every write of a record keeps every tag of the production index up to
// date, so that another engine reading the index finds it consistent. Text crosses
// the API as UTF-8 and is stored in the code page the table's header marks
// (Windows-1252 when it marks none).
//
// A Table is used by one thread at a time; each thread opens its own.
#pragma once

#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Runtime/CodePage.h"
#include "Platform/Runtime/Variant.h"
#include "Platform/XBase/BlockCache.h"
#include "Platform/XBase/CdxFile.h"
#include "Platform/XBase/CdxTree.h"
#include "Platform/XBase/DbfFormat.h"
#include "Platform/XBase/Expression.h"
#include "Platform/XBase/FileIo.h"
#include "Platform/XBase/FptFormat.h"
#include "Platform/XBase/FreshMemory.h"
#include "Platform/XBase/IndexKey.h"
#include "Platform/XBase/Locks.h"
#include "Platform/XBase/TagCursor.h"

namespace xb {

struct OpenOptions {
  RetryPolicy lockRetry;     // record, table, append, index and memo locks
  bool lockEnforce = false;  // true: changing a record needs its lock (or the table's) held;
                             // false: a write takes the record's lock for its own duration
};

enum class TableFormat {
  FoxPro2,       // 0x03, or 0xF5 with memo fields (10-character memo block numbers)
  VisualFoxPro,  // 0x30 (4-byte memo block numbers)
};

struct CreateOptions {
  TableFormat format = TableFormat::FoxPro2;
  int codePage = 1252;  // of the texts, marked in the header: 437, 850, 1250, 1251... (BadDefinition: no mark)
  uint16_t memoBlockSize = fpt::kDefaultBlockSize;
  OpenOptions open;
};

struct TagDef {
  std::string name;    // at most 10 characters
  std::string key;     // key expression
  std::string filter;  // FOR expression; empty: every record
  bool unique = false;     // the index keeps the first record of each key
  bool candidate = false;  // no two records may have one key: a write that would is refused
  bool descending = false;  // walked from the highest key down (the keys are stored ascending)
};

// A tag of the index that the engine cannot use, and why: its key or FOR expression
// uses what the engine does not evaluate, or its key has a form the engine does
// not build. The table opens and reads all the same, but the tag cannot be walked,
// and the table cannot be written, as the tag could not be kept up to date.
struct UnusableTag {
  std::string name;
  std::string reason;
};

// A bound tag; a tag name that the index lacks binds as none, which means record order.
struct TagRef {
  int index = -1;
  explicit operator bool() const { return index >= 0; }
};

class Table {
 public:
  // Opens an existing table with its production index and memo file. Raises 53
  // when the table does not exist, 75 when it cannot be opened, BadTable,
  // BadIndex or BadMemo for damaged files.
  static std::unique_ptr<Table> open(const std::string& path, const OpenOptions& options = {});
  // Creates (replaces) a table with the fields, an empty memo file when a field is
  // a memo, and no index; tags are added with createTag.
  static std::unique_ptr<Table> create(const std::string& path, std::vector<FieldDef> fields,
                                       const CreateOptions& options = {});

  ~Table();  // flushes a pending change, releases the locks; never throws
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Writes a pending change and closes the files. Raises when the write fails.
  void close();

  const std::string& path() const { return dbf_.path(); }
  uint8_t version() const { return header_.version; }
  const std::vector<FieldDef>& fields() const { return header_.fields; }
  // Index of a field by name without regard to case; -1 when there is none.
  int fieldIndex(std::string_view name) const;

  // Number of records, blank and deleted ones included, as the file says now.
  uint32_t recCount() const;
  // Current record number; 0 when there is no current record.
  uint32_t recNo() const { return recNo_; }
  bool eof() const { return recNo_ == 0; }
  bool deleted() const;

  // Moves to record n; false (and no current record) when it cannot be read.
  // A pending change is written first.
  bool go(uint32_t n);
  // To the first / next record in the selected order (record order without a tag,
  // else the tag's key order, which holds only the records its filter admits).
  // True while on a record, false at the end.
  bool top();
  bool skip();

  // Tags of the production index, usable or not.
  std::vector<std::string> tagNames() const;
  // The tags that cannot be used, with the reason; empty when every tag can.
  std::vector<UnusableTag> unusableTags() const;
  TagRef tag(std::string_view name) const;
  // Selects a tag (none: record order); raises UnusableTag for a tag that cannot be used.
  void selectTag(TagRef tag);
  TagRef selectedTag() const { return TagRef{selected_}; }
  const TagDef& tagDef(TagRef tag) const;
  // Adds (or replaces) a tag of the production index, creating the index when
  // the table has none, and builds it from the records.
  void createTag(const TagDef& def);
  // Keys of a tag as the index file holds them now, in index order. Raises
  // UnusableTag for a tag that cannot be used.
  std::vector<KeyEntry> tagKeys(TagRef tag) const;

  // The value of a field as the runtime's type: text (UTF-8) for C, V and M; Double
  // for N, F and B; Long for I; Currency for Y; Date for D and T (Empty for a blank
  // date); Boolean for L; the stored bytes as text for G, P, W and Q; Null for a null value.
  rt::Variant getValue(int field) const;
  rt::Variant getValue(std::string_view name) const { return getValue(require(name)); }
  bool isNull(int field) const;
  bool isNull(std::string_view name) const { return isNull(require(name)); }
  // The bytes of a G, P, W or Q field, or of a binary C or M field, as stored.
  std::string getBytes(int field) const;
  std::string getBytes(std::string_view name) const { return getBytes(require(name)); }

  // Field values of the current record, by index or by name (raises NoSuchField,
  // NoRecord). Texts lose their trailing blanks (varchar values and memo texts are
  // read as stored: their trailing blanks and NULs are data);
  // numbers of blank fields are 0; null
  // values read as blank ones. Date-times read as text "YYYYMMDDhhmmss" and as
  // dates by their day; G, P, W and Q fields have no text (BadValue). A field of a
  // type the engine does not know reads as the text of its bytes.
  std::string getText(int field) const;
  int64_t getInteger(int field) const;
  double getNumber(int field) const;
  bool getLogical(int field) const;
  std::string getDate(int field) const;  // "YYYYMMDD", "" when blank
  std::string getText(std::string_view name) const { return getText(require(name)); }
  int64_t getInteger(std::string_view name) const { return getInteger(require(name)); }
  double getNumber(std::string_view name) const { return getNumber(require(name)); }
  bool getLogical(std::string_view name) const { return getLogical(require(name)); }
  std::string getDate(std::string_view name) const { return getDate(require(name)); }

  // Changes to the current record; written by flush (or the next move). Text longer
  // than a character field is cut; a number that does not fit raises BadValue, and
  // so does text that is no number for I, Y and B fields, no date ("YYYYMMDD", or
  // "YYYYMMDDhhmmss" for T) for D and T fields, and any text for G, P, W and Q fields;
  // a field of a type the engine does not know, and an autoincrement field (numbered
  // by the table on append), are never written (BadValue). The
  // text of a memo field goes to the memo file with the record, and the memo file is
  // left as it was when the record cannot be written. Every change raises
  // UnusableTag, before anything changes, while a tag of the index cannot be used.
  void setText(int field, std::string_view utf8);
  void setNumber(int field, double value);
  void setLogical(int field, bool value);
  void setDate(int field, std::string_view yyyymmdd);  // "" blanks the date
  // Stores bytes unconverted in a G, P, W, Q, or binary C or M field.
  void setBytes(int field, std::string_view bytes);
  void setBytes(std::string_view name, std::string_view bytes) { setBytes(require(name), bytes); }
  // Makes a nullable field null (BadValue for a field that is not); setting a value
  // makes it not null.
  void setNull(int field);
  void setNull(std::string_view name) { setNull(require(name)); }
  void setText(std::string_view name, std::string_view utf8) { setText(require(name), utf8); }
  void setNumber(std::string_view name, double value) { setNumber(require(name), value); }
  void setLogical(std::string_view name, bool value) { setLogical(require(name), value); }
  void setDate(std::string_view name, std::string_view d) { setDate(require(name), d); }

  // Blanks every field of the current record (the record stays, not deleted).
  void blank();
  // Marks the current record deleted or live.
  void setDeleted(bool deleted);
  // Starts a new blank record at the end; it becomes the current record and is
  // written (with its index keys) by flush or the next move.
  void append();
  // Writes the current record when changed, with its index keys. Raises NotLocked
  // (lock enforcement) or LockRefused, and file errors.
  void flush();

  // Locks: granted within the retry bound, or false. Held by this open until unlock.
  bool lockRecord(uint32_t n);
  bool lockAll();
  // Releases every lock of this open.
  void unlock();
  bool holdsLock(uint32_t n) const { return tableLocked_ || lockedRecords_.count(n) != 0; }

  // Pieces of the index file that walks in tag order (top, skip, go) have read since
  // the table was opened: a start reads one path of the tree, a walk its leaves.
  uint64_t tagReads() const { return tagReads_ + (cursor_ ? cursor_->reads() : 0); }

  // Evaluates an expression compiled for this table on the current record.
  Value evaluate(const Expression& e) const;
  Expression compile(std::string_view text) const { return Expression::compile(text, header_.fields, exprContext()); }
  // The code page of the table's texts, as its header's mark says (Windows-1252 when unmarked).
  const rt::CodePage& codePage() const { return *codePage_; }

 private:
  struct TagState {
    TagDef def;
    Expression key;
    std::optional<Expression> filter;
    Value::Kind kind = Value::Kind::Text;
    size_t keyLength = 0;
    KeyForm form;
    bool descending = false;
    std::string problem;  // why the tag cannot be used; empty when it can
  };
  friend class TableView;

  Table() = default;
  ExprContext exprContext() const;
  std::string textOf(const FieldDef& f, std::string_view stored) const;
  std::string storedText(const FieldDef& f, std::string_view utf8) const;
  int require(std::string_view name) const;
  void requireRecord() const;
  // The field's stored bytes in the current record (valid until the record changes).
  std::string_view rawField(int field) const;
  void putRaw(int field, std::string_view bytes);
  // Checks that the field may be written (a type the engine knows, not numbered by
  // the table) and marks the record changed.
  const FieldDef& beginWrite(int field);
  // Puts the next value of each autoincrement field into the record being appended
  // and moves the descriptors' next values on; the caller holds the header lock.
  // Returns the descriptors' old bytes, to put back when the record is not written.
  std::vector<std::pair<uint64_t, std::string>> numberAppend();
  // The stored bytes of a field in a record: V and Q fields without their unused tail.
  std::string_view fieldBytes(std::string_view record, const FieldDef& f) const;
  bool flagBit(std::string_view record, int bit) const;
  void setFlagBit(int bit, bool on);
  void putMemo(int field, std::string ansi);
  void markChanged();
  void requireUsableTags() const;
  const TagState& usableTag(TagRef t) const;
  std::string readRecord(uint32_t n) const;
  // Reads record n as the current one, order position untouched; `walking`: through
  // the block cache.
  bool load(uint32_t n, bool walking = false);
  std::string readMemo(std::string_view raw) const;
  struct MemoWrite {
    uint64_t oldSize = 0;
    std::string oldHead;
  };
  // Writes the pending memo texts and puts their block numbers into the record;
  // the returned state undoes it (undoMemos) when the record cannot be written.
  std::optional<MemoWrite> writeMemos(std::optional<ScopedLock>& lock);
  void undoMemos(const MemoWrite& undo);
  std::string memoField(const FieldDef& f, uint64_t block) const;
  void loadTags();
  TagState bindTag(const TagInfo& info) const;
  TagState bindOrExplain(const TagInfo& info) const;
  // The form of a key expression's keys; `stored`: the key length the index gives
  // (0 for a new tag). Sets `problem` when the stored length fits no form.
  KeyForm keyForm(const Expression& key, size_t stored, std::string& problem) const;
  // A cursor on the selected tag, at no place yet.
  void openCursor();
  bool settle();
  // A tag holds one key a record at most: a walk that shows more rows than the
  // table has records while the index and the tag stayed as they were is damage.
  // (While they change, a record whose key moves may be shown twice: the count
  // starts again from the change.)
  void startWalkCount(bool now);
  void checkWalkCount();
  void commitAppend();
  void commitChange();
  std::unique_ptr<ScopedLock> lockIndex() const;
  // What a write of record n does to the index: entries to take out of and put
  // into tags in place, or (when a tag cannot be kept in place) the whole index
  // afresh. Planned before anything is written, so that a refused key changes nothing.
  struct IndexChange {
    struct TagEdit {
      std::shared_ptr<CdxTree> tree;  // with the nodes the plan read
      std::vector<KeyEntry> erase, insert;
      uint32_t headerOffset = 0;
    };
    std::vector<TagEdit> edits;
    std::optional<std::string> wholeFile;
    uint32_t counter = 0;
    // Every write of the change, to each of the files, with the bytes it wrote over.
    std::shared_ptr<WriteJournal> journal;
    // The index file's blocks the trees read, and what they wrote into it.
    std::shared_ptr<BlockSnapshot> blocks;
    std::shared_ptr<std::vector<std::pair<uint64_t, std::string>>> written;
    std::map<uint32_t, TreeMark> heads;  // every tag's header as the change began, by its offset
  };
  IndexChange planIndex(uint32_t n, const std::string* oldRecord, const std::string& newRecord) const;
  void applyIndex(const IndexChange& change);
  PageStore cdxStore(uint64_t size, const IndexChange& change) const;
  // Keeps the index blocks of a write that ended well for the next write of this
  // open; called under the write's index lock. Any other end forgets them.
  void keepIndexBlocks(const IndexChange& change) noexcept;
  // The blocks kept, when the index file and every tag header are still as this
  // open's last write left them; else nothing (and they are forgotten).
  std::shared_ptr<BlockSnapshot> keptIndexBlocks(const FileStamp& stamp, const std::vector<TagInfo>& tags) const;
  // A write to a table with an index marks the table header (byte 14, "transaction
  // unfinished" in other writers' layout of it) from before its first write until
  // its last, so that a write that stops part way is seen by the next one.
  static constexpr uint64_t kUnfinishedAt = 14;
  static constexpr char kUnfinished = 1;
  bool interrupted() const;
  void repairInterrupted();
  // Every tag built afresh from the records (record n counting as `record`).
  std::string rebuiltIndex(uint32_t n, const std::string* record) const;
  // Puts the pending change aside after a write that failed: the files are as they were.
  void dropChange();
  // The index bytes after record n changed from oldRecord (none: appended) to
  // newRecord; nullopt when no key moves. The caller holds the index lock.
  std::optional<std::string> indexAfter(uint32_t n, const std::string* oldRecord, const std::string& newRecord) const;
  std::optional<std::string> keyOf(const TagState& tag, const std::string& record, uint32_t n) const;
  std::vector<TagContent> readAllTags(uint32_t& counter) const;
  void writeIndex(const std::string& bytes);
  // The lowest record other than `skip` whose key in the tag is `key`: the one a
  // unique tag holds for the key once `skip` leaves it. Records are read in order
  // in chunks and the search stops at the first match.
  std::optional<uint32_t> firstOtherWithKey(const TagState& tag, const std::string& key, uint32_t skip) const;
  void rebuildTag(TagContent& content, const TagState& tag, uint32_t pendingNo = 0,
                  const std::string* pending = nullptr) const;
  PageSource cdxSource() const;

  File dbf_;
  std::optional<File> cdx_;
  std::optional<File> fpt_;
  std::string cdxPath_;
  TableHeader header_;
  const rt::CodePage* codePage_ = &rt::CodePage::ansi();
  OpenOptions options_;
  std::string blankRecord_;

  // The current record's bytes: while walking in record order, in place in the
  // block cache (view_); else, and once it is changed, in record_. A walk in tag
  // order shows in record_ only the parts of the record read ahead (held_); the
  // rest is read when asked for.
  std::string_view current() const {
    if (held_ != kWhole) readWhole();
    return shown();
  }
  // The same without reading the rest: for the parts held.
  std::string_view shown() const {
    if (ahead_.pending) buildShown();
    return view_.empty() ? std::string_view(record_) : view_;
  }
  static constexpr uint64_t kWhole = ~uint64_t{0};
  void readWhole() const;
  // Copies a record shown in place into record_: before it changes, and before
  // the cache forgets its blocks other than by reading the next record.
  void ownRecord();
  mutable std::string record_;
  mutable uint64_t held_ = kWhole;  // parts of the record that record_ or view_ shows
  mutable std::string_view view_;
  // Which parts of a record the caller reads, a bit each: fields 0 to 61 one bit
  // each, the fields after them bit 62 together, the deletion mark bit 63. A walk
  // in tag order reads those parts of the coming records ahead (the whole record
  // while none is known).
  static constexpr uint64_t kDeletionMark = uint64_t{1} << 63;
  static uint64_t fieldBit(size_t field) { return uint64_t{1} << std::min<size_t>(field, 62); }
  mutable uint64_t readParts_ = 0;
  std::vector<std::pair<int, std::string>> pendingMemos_;  // memo texts to write with the record
  uint32_t recNo_ = 0;
  bool changed_ = false;
  bool appending_ = false;

  std::vector<TagState> tags_;
  int selected_ = -1;
  // A walk in tag order: the cursor on the tag, and the records after the current
  // one, read ahead in file order, as many as kAheadBytes hold of the spans read.
  std::unique_ptr<TagCursor> cursor_;
  uint64_t tagReads_ = 0;  // of cursors dropped
  struct Ahead {
    FreshVector<uint32_t> records;  // in walk order
    FreshString keys;               // their keys, keyLength bytes each
    size_t shown = 0;               // entries of this round to show; the rest lead the next
    // The round's memory, fresh memory taken at once: where each entry's runs lie
    // in it (`at`; kNotRead: not in the file), then each entry's runs, each as its
    // kept length (2 bytes) and bytes.
    uint32_t* at = nullptr;
    FreshArray<char> bytes;
    size_t capacity = 0;            // of bytes
    // The parts held as runs of a record: a field each, or the deletion mark;
    // `field` names the field.
    struct Run {
      size_t offset;
      size_t length;
      std::optional<size_t> field;
    };
    std::vector<Run> runs;
    std::vector<int> fieldRun;      // the run each field is read from as kept; -1: none, or null or length flags
    std::vector<std::string_view> runBytes;  // each run's kept bytes in the entry shown
    std::vector<double> fieldKept;  // bytes each field kept on average; -1: not known
    FreshVector<uint64_t> byRecord, scratch;  // a round's entries in file order
    uint64_t mask = 0;
    size_t pos = 0;       // the next entry to show
    size_t next = 0;      // entries to read from the tag in the next round
    std::optional<KeyEntry> head;  // the entry the cursor gave when placed, to show first
    bool ended = false;
    // The record shown from the entries read ahead (view_ shows it) and how much of
    // each run in it is not blank, as buildShown() last wrote them; `pending`: the
    // kept runs of the entry shown, not yet in `record`.
    std::string record;
    std::vector<size_t> filled;
    const char* pending = nullptr;
  };
  struct WalkCount {
    std::optional<FileStamp> index;  // the index file when the count began; none: not begun
    std::string tag;                 // the walked tag's header mark then
    uint64_t shown = 0;              // rows shown since the walk began
    uint64_t from = 0;               // `shown` when the count began
    uint64_t bound = 0;              // rows shown beyond which the count is checked
    uint64_t slack = 0;              // entries read before the count began, which may show
  };
  WalkCount walkCount_;
  static constexpr uint32_t kNotRead = ~uint32_t{0};
  mutable Ahead ahead_;  // mutable: the record shown is built when first read whole
  // The reads of a round, reused by each round; grown without being cleared, as
  // only what a read writes is looked at.
  struct ReadBuffer {
    FreshArray<char> bytes;
    size_t size = 0;
    char* hold(size_t n) {
      if (size < n) {
        bytes.reset();  // before the new one, so that the two are never held at once
        bytes = freshArray<char>(n);
        if (!bytes) throw std::bad_alloc();
        size = n;
      }
      return bytes.get();
    }
  };
  ReadBuffer aheadBuffer_;
  // A round that takes all of a large table's records reads every record in file
  // order, in chunks as cat reads a file, and keeps what the walk reads of each;
  // see TableAhead.cpp. False when the round is read as any other.
  bool keepWholeTable(size_t take, size_t slot, size_t perEntry, size_t expected, std::vector<uint64_t>& keptSum,
                      size_t& kept);
  void keepAverages(const std::vector<uint64_t>& keptSum, size_t records);
  // Writes the runs of `record` as a round keeps them at `to` (each as its kept
  // length and bytes), adds each run's kept length to `keptSum`; the bytes written.
  size_t keepRecord(char* to, const char* record, uint64_t* keptSum) const;
  // The round's memory made at least `bytes` long.
  void reserveAhead(size_t bytes);
  void resetAhead();
  bool readAhead();
  // Builds the record shown from the runs of its entry (ahead_.pending).
  void buildShown() const;
  // The bytes the read-ahead kept of `field` in the record shown from it: for a
  // field held in one run, without null or length flags; the rest of the field is
  // the blank record's. None otherwise. Inline: the walk's field reads go here first.
  std::optional<std::string_view> keptField(int field) const {
    const Ahead& a = ahead_;
    if (view_.empty() || view_.data() != a.record.data() || static_cast<size_t>(field) >= a.fieldRun.size())
      return std::nullopt;
    const int r = a.fieldRun[static_cast<size_t>(field)];
    if (r < 0) return std::nullopt;
    readParts_ |= fieldBit(static_cast<size_t>(field));
    if (a.pending) return a.runBytes[static_cast<size_t>(r)];
    return std::string_view(a.record).substr(a.runs[static_cast<size_t>(r)].offset, a.filled[static_cast<size_t>(r)]);
  }
  // Drops the entries read ahead: the walk goes on after the current entry in the
  // tree as it is now (after a write of this open, or a lock).
  void staleAhead();

  mutable BlockCache cache_;  // blocks of records for walks
  // The index file's 4 KB blocks as this open's last write left the file, with the
  // file's stamp and the tags' headers then. A write uses them instead of reading
  // its path from the root again only while all of these are unchanged: any other
  // writer moves the file's times (and, in every engine, the counter of the tags it
  // changes).
  struct KeptIndex {
    std::shared_ptr<BlockSnapshot> blocks;
    FileStamp stamp;
    std::map<uint32_t, TreeMark> heads;
  };
  mutable std::optional<KeptIndex> keptIndex_;
  std::set<uint32_t> lockedRecords_;
  bool tableLocked_ = false;
};

}  // namespace xb
