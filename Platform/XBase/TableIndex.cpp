// The production index of a table: binding its tags, reading a tag's order,
// creating tags, and keeping every tag up to date when a record is written.
//
// A write re-reads the index under the index file's lock, moves the record's
// keys and writes the index back whole. Reading afresh under the lock means
// that keys other writers added since this table was opened are kept. The new
// index is computed before the record is written, so that a key expression
// that fails leaves both files as they were.
#include <algorithm>

#include "Platform/Runtime/Ascii.h"
#include "Platform/Runtime/Text.h"
#include "Platform/XBase/FieldCodec.h"
#include "Platform/XBase/IndexKey.h"
#include "Platform/XBase/Table.h"
#include "Platform/XBase/TableView.h"
#include "Platform/XBase/XBaseError.h"

namespace xb {

Value TableView::field(int index) const {
  const FieldDef& f = table_.header_.fields[static_cast<size_t>(index)];
  const std::string_view raw = table_.fieldBytes(record_, f);
  Value v = isMemoType(f.type) ? Value::ofText(table_.readMemo(raw)) : decodeField(f, raw);
  if (table_.flagBit(record_, f.nullBit)) {
    // A null value is the blank value of its kind, marked.
    v = decodeField(f, std::string(static_cast<size_t>(f.length), isBinaryType(f) ? '\0' : ' '));
    if (isMemoType(f.type)) v = Value::ofText({});
    v.null = true;
  }
  return v;
}

namespace {

std::string trimmed(std::string_view s) {
  const size_t start = s.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return std::string(s.substr(start, s.find_last_not_of(' ') - start + 1));
}

std::string tagName(const std::string& name) {
  if (name.empty() || name.size() > cdx::kTagNameLength || !rt::isAsciiAlpha(name[0]))
    fail(err::BadDefinition, "Invalid tag name \"" + name + "\"");
  for (char c : name)
    if (!rt::isAsciiAlnum(c) && c != '_')
      fail(err::BadDefinition, "Invalid tag name \"" + name + "\"");
  return rt::ucase(name);
}

}  // namespace

PageSource Table::cdxSource() const {
  const File* f = &*cdx_;
  return [f](uint64_t offset, size_t length) { return f->readAt(offset, length); };
}

// Binds a tag for use; raises UnusableTag (naming the tag and why) when it cannot be used.
Table::TagState Table::bindTag(const TagInfo& info) const {
  TagState s = bindOrExplain(info);
  if (!s.problem.empty()) fail(err::UnusableTag, "Tag " + s.def.name + " cannot be used: " + s.problem);
  return s;
}

// Binds a tag, or says why it cannot be used; never raises for one tag's sake.
Table::TagState Table::bindOrExplain(const TagInfo& info) const {
  const TagHeader& header = info.header;
  // Expressions are stored in the table's code page, like its texts.
  TagState s;
  s.def = TagDef{info.name, codePage_->toUtf8(header.keyExpr), codePage_->toUtf8(header.forExpr), header.unique(),
                 header.candidate(), header.descending};
  s.keyLength = header.keyLength;
  s.descending = header.descending;
  if (!info.problem.empty()) {
    s.problem = info.problem;
    return s;
  }
  try {
    s.key = Expression::compile(s.def.key, header_.fields, exprContext());
    if (!s.def.filter.empty()) {
      s.filter = Expression::compile(s.def.filter, header_.fields, exprContext());
      if (s.filter->kind() != Value::Kind::Logical) s.problem = "its FOR expression is not a condition";
    }
  } catch (const rt::Error& e) {
    s.problem = e.description();
    return s;
  }
  s.kind = s.key.kind();
  // Under another collating sequence a character key holds weights, not the text:
  // walking, seeking or writing it as byte order would be wrong.
  if (!header.machineOrder() && s.kind != Value::Kind::Number && s.kind != Value::Kind::Date && s.problem.empty())
    s.problem = "its keys follow the " + header.collation + " collating sequence, not the machine order the engine builds";
  std::string problem;
  s.form = keyForm(s.key, s.keyLength, problem);
  if (s.problem.empty()) s.problem = problem;
  return s;
}

KeyForm Table::keyForm(const Expression& key, size_t stored, std::string& problem) const {
  KeyForm form;
  form.kind = key.kind();
  // Whether the key can be null: its value on a record whose nullable fields are null.
  std::string nullRecord = blankRecord_;
  for (const FieldDef& f : header_.fields)
    if (f.nullBit >= 0)
      nullRecord[static_cast<size_t>(header_.nullFlags.offset + f.nullBit / 8)] |= static_cast<char>(1 << (f.nullBit % 8));
  bool nullable = false;
  size_t width = 0;
  try {
    nullable = key.evaluate(TableView(*this, nullRecord, 0)).null;
    width = keyLengthOf(key.evaluate(TableView(*this, blankRecord_, 0)));
  } catch (const rt::Error&) {
    // A key that fails on a blank record: its width is the stored one.
  }
  const int field = fieldIndex(trimmed(key.text()));
  const bool integerField = field >= 0 && header_.fields[static_cast<size_t>(field)].type == 'I';
  const size_t base = form.kind == Value::Kind::Text      ? width
                      : form.kind == Value::Kind::Logical ? 1
                      : integerField                      ? 4
                                                          : 8;
  if (stored == 0) {
    form.nullable = nullable;
    form.integer = integerField;
    form.length = base + (nullable ? 1 : 0);
    return form;
  }
  form.length = stored;
  form.nullable = nullable && stored == base + 1;
  const size_t valueBytes = stored - (form.nullable ? 1 : 0);
  switch (form.kind) {
    case Value::Kind::Text: break;  // any length: the text is cut or padded
    case Value::Kind::Logical:
      if (valueBytes != 1) problem = "a logical key of " + std::to_string(stored) + " bytes";
      break;
    default:
      form.integer = form.kind == Value::Kind::Number && valueBytes == 4;
      if (valueBytes != 8 && !form.integer) problem = "a numeric key of " + std::to_string(stored) + " bytes";
  }
  return form;
}

void Table::loadTags() {
  const std::string selected = selected_ >= 0 ? tags_[static_cast<size_t>(selected_)].def.name : std::string();
  tags_.clear();
  selected_ = -1;
  const ScopedLock reading(cdx_->fd(), lockpos::kHeader, 1, false, options_.lockRetry, "The index");
  for (const TagInfo& info : readDirectory(cdxSource(), cdx_->size())) tags_.push_back(bindOrExplain(info));
  if (!selected.empty()) {
    const TagRef again = tag(selected);
    if (again && tags_[static_cast<size_t>(again.index)].problem.empty()) selected_ = again.index;
  }
}

std::vector<UnusableTag> Table::unusableTags() const {
  std::vector<UnusableTag> out;
  for (const TagState& t : tags_)
    if (!t.problem.empty()) out.push_back({t.def.name, t.problem});
  return out;
}

void Table::requireUsableTags() const {
  for (const TagState& t : tags_)
    if (!t.problem.empty())
      fail(err::UnusableTag, "Table cannot be written: tag " + t.def.name + " could not be kept up to date (" +
                                 t.problem + ")");
}

const Table::TagState& Table::usableTag(TagRef t) const {
  tagDef(t);  // raises for a tag that is not bound
  const TagState& state = tags_[static_cast<size_t>(t.index)];
  if (!state.problem.empty()) fail(err::UnusableTag, "Tag " + state.def.name + " cannot be used: " + state.problem);
  return state;
}

std::vector<std::string> Table::tagNames() const {
  std::vector<std::string> names;
  for (const TagState& t : tags_) names.push_back(t.def.name);
  return names;
}

TagRef Table::tag(std::string_view name) const {
  for (size_t i = 0; i < tags_.size(); ++i)
    if (rt::equalsNoCase(tags_[i].def.name, name)) return TagRef{static_cast<int>(i)};
  return TagRef{};
}

void Table::selectTag(TagRef t) {
  const bool bound = t.index >= 0 && static_cast<size_t>(t.index) < tags_.size();
  if (bound) usableTag(t);
  selected_ = bound ? t.index : -1;
  if (cursor_) tagReads_ += cursor_->reads();
  cursor_.reset();
  resetAhead();
}

const TagDef& Table::tagDef(TagRef t) const {
  if (t.index < 0 || static_cast<size_t>(t.index) >= tags_.size()) fail(err::BadDefinition, "No such tag");
  return tags_[static_cast<size_t>(t.index)].def;
}

std::vector<KeyEntry> Table::tagKeys(TagRef t) const {
  const TagState& state = usableTag(t);
  // The tag's root moves when any writer rewrites the index: find it afresh, under
  // a shared lock, so that no writer rewrites the file while it is being read.
  const ScopedLock reading(cdx_->fd(), lockpos::kHeader, 1, false, options_.lockRetry, "The index");
  if (interrupted())
    fail(err::BadIndex, "Index " + cdx_->path() +
                            " cannot be used: a write to the table stopped part way; open the table again to build it");
  // The tag's nodes come through blocks: a few reads instead of one per node.
  BlockCache blocks;
  const File& file = *cdx_;
  const PageSource source = [&blocks, &file](uint64_t offset, size_t length) {
    std::string page;
    return blocks.read(file, offset, length, page) ? page : file.readAt(offset, length);
  };
  for (const TagInfo& info : readDirectory(source, cdx_->size()))
    if (info.name == state.def.name) return readTagKeys(source, cdx_->size(), info.header, trailByteFor(state.kind));
  return {};
}

void Table::openCursor() {
  const TagState& state = usableTag(TagRef{selected_});
  if (cursor_) tagReads_ += cursor_->reads();
  cursor_.reset();
  resetAhead();
  // The tag's header may have moved when another writer rewrote the index whole.
  uint32_t offset = 0;
  size_t keyLength = 0;
  {
    const ScopedLock reading(cdx_->fd(), lockpos::kHeader, 1, false, options_.lockRetry, "The index");
    for (const TagInfo& info : readDirectory(cdxSource(), cdx_->size()))
      if (info.name == state.def.name) {
        offset = info.offset;
        keyLength = info.header.keyLength;
      }
  }
  if (offset == 0) fail(err::UnusableTag, "Tag " + state.def.name + " is no longer in the index");
  cursor_ = std::make_unique<TagCursor>(*cdx_, offset, keyLength, trailByteFor(state.kind), state.descending, options_.lockRetry);
  startWalkCount(false);
}

std::optional<std::string> Table::keyOf(const TagState& tag, const std::string& record, uint32_t n) const {
  const TableView view(*this, record, n);
  if (tag.filter && !tag.filter->test(view)) return std::nullopt;
  return indexKey(tag.key.evaluate(view), tag.form);
}

std::vector<TagContent> Table::readAllTags(uint32_t& counter) const {
  std::vector<TagContent> out;
  counter = 0;
  if (cdx_->size() == 0) return out;
  for (const TagInfo& info : readDirectory(cdxSource(), cdx_->size())) {
    const TagState state = bindTag(info);
    TagContent c{info.name, info.header, trailByteFor(state.kind), {}};
    c.keys = readTagKeys(cdxSource(), cdx_->size(), info.header, c.trail);
    counter = std::max(counter, info.header.counter);
    out.push_back(std::move(c));
  }
  return out;
}

void Table::rebuildTag(TagContent& content, const TagState& tag, uint32_t pendingNo,
                       const std::string* pending) const {
  content.keys.clear();
  const uint32_t count = std::max(recCount(), pending ? pendingNo : 0);
  for (uint32_t n = 1; n <= count; ++n) {
    // The record being written counts with its new contents.
    const std::string record = pending && n == pendingNo ? *pending : readRecord(n);
    if (record.size() < header_.recordLength) break;
    if (auto key = keyOf(tag, record, n)) content.keys.push_back({std::move(*key), n});
  }
  std::sort(content.keys.begin(), content.keys.end(), keyLess);
  if (tag.def.unique) {
    // A unique tag keeps the first record of each key.
    content.keys.erase(std::unique(content.keys.begin(), content.keys.end(),
                                   [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; }),
                       content.keys.end());
  }
}

std::optional<uint32_t> Table::firstOtherWithKey(const TagState& tag, const std::string& key, uint32_t skip) const {
  constexpr uint32_t kChunk = 256;
  const size_t length = header_.recordLength;
  const uint32_t count = recCount();
  for (uint32_t first = 1; first <= count; first += kChunk) {
    const uint32_t records = std::min(kChunk, count - first + 1);
    const std::string chunk = dbf_.readAt(recordOffset(header_, first), size_t{records} * length);
    for (uint32_t i = 0; i < records && (size_t{i} + 1) * length <= chunk.size(); ++i) {
      const uint32_t n = first + i;
      if (n == skip) continue;
      if (keyOf(tag, chunk.substr(size_t{i} * length, length), n) == key) return n;
    }
  }
  return std::nullopt;
}

void Table::writeIndex(const std::string& bytes) {
  keptIndex_.reset();
  cdx_->writeAt(0, bytes);
  cdx_->truncate(bytes.size());
}

std::unique_ptr<ScopedLock> Table::lockIndex() const {
  if (!cdx_) return nullptr;
  return std::make_unique<ScopedLock>(cdx_->fd(), lockpos::kHeader, 1, cdx_->writable(), options_.lockRetry,
                                      "The index");
}

std::optional<std::string> Table::indexAfter(uint32_t n, const std::string* oldRecord,
                                             const std::string& newRecord) const {
  if (!cdx_) return std::nullopt;
  uint32_t counter = 0;
  std::vector<TagContent> tags = readAllTags(counter);
  bool changed = false;
  for (TagContent& c : tags) {
    const TagState state = bindTag(TagInfo{c.name, 0, c.header, {}});
    if (state.def.unique) {
      // Which record a unique key shows may pass to another record: rebuild.
      rebuildTag(c, state, n, &newRecord);
      changed = true;
      continue;
    }
    const std::optional<std::string> newKey = keyOf(state, newRecord, n);
    if (oldRecord) {
      const std::optional<std::string> oldKey = keyOf(state, *oldRecord, n);
      if (oldKey == newKey &&
          (!newKey || std::binary_search(c.keys.begin(), c.keys.end(), KeyEntry{*newKey, n}, keyLess)))
        continue;
    }
    // Every entry of the record goes, wherever it stands, so that an entry a
    // damaged index held under a stale key cannot survive.
    std::erase_if(c.keys, [n](const KeyEntry& k) { return k.recNo == n; });
    if (newKey) {
      const KeyEntry entry{*newKey, n};
      c.keys.insert(std::lower_bound(c.keys.begin(), c.keys.end(), entry, keyLess), entry);
    }
    changed = true;
  }
  if (!changed) return std::nullopt;
  return buildCdx(tags, counter + 1);
}

// No one else changes the index file while a write holds its lock, so its size is
// the one read when the write began plus the pages the write claims. Writes go
// through the write's journal, so that a failure puts the file back.
PageStore Table::cdxStore(uint64_t size, const IndexChange& change) const {
  File* f = const_cast<File*>(&*cdx_);  // the store writes only under the index lock of a write
  auto end = std::make_shared<uint64_t>((size + cdx::kPageSize - 1) / cdx::kPageSize * cdx::kPageSize);
  return PageStore{cdxSource(),
                   [f, journal = change.journal, written = change.written](uint64_t offset, std::string_view bytes,
                                                                           std::optional<std::string_view> old) {
                     journal->write(*f, offset, bytes, old);
                     written->emplace_back(offset, std::string(bytes));
                   },
                   [end] { return *end; },
                   [end] {
                     if (*end + cdx::kPageSize > 0xFFFFFFFFu) fail(err::BadIndex, "Index file full");
                     const auto page = static_cast<uint32_t>(*end);
                     *end += cdx::kPageSize;
                     return page;
                   },
                   change.blocks};
}

std::shared_ptr<BlockSnapshot> Table::keptIndexBlocks(const FileStamp& stamp, const std::vector<TagInfo>& tags) const {
  bool same = keptIndex_ && keptIndex_->stamp == stamp && keptIndex_->heads.size() == tags.size();
  for (size_t i = 0; same && i < tags.size(); ++i) {
    const auto kept = keptIndex_->heads.find(tags[i].offset);
    same = kept != keptIndex_->heads.end() && kept->second == TreeMark(tags[i].header);
  }
  if (!same) keptIndex_.reset();
  return same ? keptIndex_->blocks : std::make_shared<BlockSnapshot>();
}

namespace {

constexpr size_t kKeptIndexBlocks = 512;  // 2 MB: past it the blocks are read afresh

// Puts the bytes written at offset into the blocks held. A block read short (the
// file's last) grows with the pages written on at its end; one that a write would
// leave with a gap past its end is forgotten.
void putWritten(BlockSnapshot& blocks, uint64_t offset, std::string_view bytes) {
  for (uint64_t start = offset / kSnapshotBlock * kSnapshotBlock; start < offset + bytes.size(); start += kSnapshotBlock) {
    const auto block = blocks.find(start);
    if (block == blocks.end()) continue;
    const uint64_t from = std::max(offset, start), to = std::min<uint64_t>(offset + bytes.size(), start + kSnapshotBlock);
    std::string& b = block->second;
    if (from - start > b.size()) {
      blocks.erase(block);
      continue;
    }
    if (to - start > b.size()) b.resize(static_cast<size_t>(to - start));
    b.replace(static_cast<size_t>(from - start), static_cast<size_t>(to - from), bytes.substr(from - offset, to - from));
  }
}

}  // namespace

void Table::keepIndexBlocks(const IndexChange& change) noexcept {
  keptIndex_.reset();
  if (!cdx_ || change.wholeFile || !change.blocks || change.blocks->size() > kKeptIndexBlocks) return;
  try {
    for (const auto& [offset, bytes] : *change.written) putWritten(*change.blocks, offset, bytes);
    KeptIndex kept{change.blocks, cdx_->stamp(), change.heads};
    for (const IndexChange::TagEdit& edit : change.edits) kept.heads.insert_or_assign(edit.headerOffset, edit.tree->mark());
    keptIndex_ = std::move(kept);
  } catch (...) {
    keptIndex_.reset();  // the next write reads its path afresh
  }
}

Table::IndexChange Table::planIndex(uint32_t n, const std::string* oldRecord, const std::string& newRecord) const {
  IndexChange change;
  change.journal = std::make_shared<WriteJournal>();
  change.written = std::make_shared<std::vector<std::pair<uint64_t, std::string>>>();
  if (!cdx_) return change;
  const FileStamp stamp = cdx_->stamp();
  const uint64_t size = stamp.size;
  if (size == 0) return change;
  if (interrupted()) {
    // Another write stopped part way: its keys cannot be trusted, build every tag afresh.
    change.wholeFile = rebuiltIndex(n, &newRecord);
    return change;
  }
  bool whole = oldRecord == nullptr && n <= recCount();  // a record number the index may hold already
  const std::vector<TagInfo> tags = readDirectory(cdxSource(), size);
  change.blocks = keptIndexBlocks(stamp, tags);
  const PageStore store = cdxStore(size, change);
  for (const TagInfo& info : tags) {
    const TagState state = bindTag(info);
    change.heads.emplace(info.offset, TreeMark(info.header));
    change.counter = std::max(change.counter, info.header.counter);
    const std::optional<std::string> newKey = keyOf(state, newRecord, n);
    const std::optional<std::string> oldKey = oldRecord ? keyOf(state, *oldRecord, n) : std::nullopt;
    auto shared = std::make_shared<CdxTree>(store, info.offset, info.header, trailByteFor(state.kind));
    const CdxTree& tree = *shared;
    if (state.def.candidate && newKey) {
      const auto at = tree.lowerBound(KeyEntry{*newKey, 0});
      if (at && at->key == *newKey && at->recNo != n)
        fail(err::BadValue, "Tag " + state.def.name + " already holds this key (record " +
                                std::to_string(at->recNo) + ")");
    }
    if (whole) continue;
    IndexChange::TagEdit edit{shared, {}, {}, info.offset};
    const bool heldOld = oldKey && tree.contains(KeyEntry{*oldKey, n});
    if (oldKey == newKey && (!newKey || heldOld)) continue;
    if (state.def.unique) {
      // The record stood for its old key: the lowest other record with that key,
      // if any, takes its place.
      if (heldOld) {
        edit.erase.push_back({*oldKey, n});
        if (const auto heir = firstOtherWithKey(state, *oldKey, n)) edit.insert.push_back({*oldKey, *heir});
      }
      if (newKey) {
        // A unique tag keeps the lowest record number of each key.
        const auto at = tree.lowerBound(KeyEntry{*newKey, 0});
        const bool held = at && at->key == *newKey;
        if (!held || at->recNo > n) {
          if (held) edit.erase.push_back(*at);
          edit.insert.push_back({*newKey, n});
        }
      }
    } else {
      // An old key the tag does not hold means a damaged or stale index: rebuild.
      if (oldKey && !heldOld) {
        whole = true;
        continue;
      }
      if (oldKey) edit.erase.push_back({*oldKey, n});
      if (newKey) edit.insert.push_back({*newKey, n});
    }
    change.edits.push_back(std::move(edit));
  }
  if (whole) {
    change.edits.clear();
    change.wholeFile = indexAfter(n, oldRecord, newRecord);
    return change;
  }
  // Every tree changes in memory now: a key that does not fit or a damaged node
  // raises here, before the first byte of any file is written.
  for (const IndexChange::TagEdit& edit : change.edits) {
    for (const KeyEntry& e : edit.erase) edit.tree->erase(e);
    for (const KeyEntry& e : edit.insert) edit.tree->insert(e);
  }
  return change;
}

void Table::applyIndex(const IndexChange& change) {
  if (change.wholeFile) {
    change.journal->write(*cdx_, 0, *change.wholeFile);
    change.journal->truncate(*cdx_, change.wholeFile->size());
    return;
  }
  for (const IndexChange::TagEdit& edit : change.edits) edit.tree->commit(change.counter + 1);
}

bool Table::interrupted() const { return dbf_.readAt(kUnfinishedAt, 1) == std::string(1, kUnfinished); }

std::string Table::rebuiltIndex(uint32_t n, const std::string* record) const {
  uint32_t counter = 0;
  std::vector<TagContent> tags;
  for (const TagInfo& info : readDirectory(cdxSource(), cdx_->size())) {
    const TagState state = bindTag(info);
    TagContent c{info.name, info.header, trailByteFor(state.kind), {}};
    counter = std::max(counter, info.header.counter);
    rebuildTag(c, state, n, record);
    tags.push_back(std::move(c));
  }
  return buildCdx(tags, counter + 1);
}

// A write that stopped part way (the process ended between its files' writes) left
// the mark: its keys cannot be trusted. An open that may write builds the index
// again from the records; any other open cannot use the tags.
void Table::repairInterrupted() {
  if (!interrupted()) return;
  if (dbf_.writable() && cdx_->writable()) {
    const ScopedLock header(dbf_.fd(), lockpos::kHeader, 1, true, options_.lockRetry, "The table");
    const auto lock = lockIndex();
    if (interrupted()) {
      keptIndex_.reset();
      WriteJournal journal;
      try {
        const std::string bytes = rebuiltIndex(0, nullptr);
        journal.write(*cdx_, 0, bytes);
        journal.truncate(*cdx_, bytes.size());
        journal.write(dbf_, kUnfinishedAt, std::string(1, '\0'));
      } catch (...) {
        journal.rollback();
        throw;
      }
    }
    loadTags();
    return;
  }
  const auto lock = lockIndex();  // a writer at work holds it, and its mark is no stop
  if (!interrupted()) return;
  for (TagState& t : tags_)
    if (t.problem.empty())
      t.problem = "a write to the table stopped part way; the index is built again when the table is opened for writing";
}

void Table::createTag(const TagDef& def) {
  flush();
  TagDef d = def;
  d.name = tagName(def.name);
  TagState state;
  state.def = d;
  state.key = Expression::compile(d.key, header_.fields, exprContext());
  if (!d.filter.empty()) {
    state.filter = Expression::compile(d.filter, header_.fields, exprContext());
    if (state.filter->kind() != Value::Kind::Logical) fail(err::BadExpression, "Filter is not logical: " + d.filter);
  }
  state.kind = state.key.kind();
  const std::string blank = blankRecord_;
  state.key.evaluate(TableView(*this, blank, 0));  // a key that fails on a blank record fails here
  std::string problem;
  state.form = keyForm(state.key, 0, problem);
  state.keyLength = state.form.length - (state.form.nullable ? 1 : 0);
  if (state.keyLength == 0 || state.form.length > cdx::kMaxKeyLength)
    fail(err::BadDefinition, "Key of tag " + d.name + " must be 1 to 240 characters");

  keptIndex_.reset();
  if (!cdx_) {
    cdx_ = File::create(cdxPath_);
    header_.flags |= dbf::kFlagHasCdx;
    dbf_.writeAt(28, std::string(1, static_cast<char>(header_.flags)));
  }
  {
    const auto lock = lockIndex();
    uint32_t counter = 0;
    std::vector<TagContent> tags = readAllTags(counter);
    std::erase_if(tags, [&](const TagContent& c) { return c.name == d.name; });
    TagHeader h;
    h.keyLength = static_cast<uint16_t>(state.form.length);
    h.keyExpr = codePage_->fromUtf8(d.key);
    h.forExpr = codePage_->fromUtf8(d.filter);
    if (d.unique) h.options |= cdx::kOptUnique;
    if (d.candidate) h.options |= cdx::kOptCandidate;
    h.descending = d.descending;
    TagContent content{d.name, h, trailByteFor(state.kind), {}};
    rebuildTag(content, state);
    if (d.candidate) {
      const auto twin = std::adjacent_find(content.keys.begin(), content.keys.end(),
                                           [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; });
      if (twin != content.keys.end())
        fail(err::BadValue, "Tag " + d.name + ": records " + std::to_string(twin->recNo) + " and " +
                                std::to_string((twin + 1)->recNo) + " have the same key");
    }
    tags.push_back(std::move(content));
    writeIndex(buildCdx(tags, counter + 1));
  }
  loadTags();
}

}  // namespace xb
