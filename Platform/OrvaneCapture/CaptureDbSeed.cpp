// Seeding a capture database, all of it in one transaction per call.
#include "Platform/OrvaneCapture/CaptureDbSeed.h"

#include "Platform/OrvaneCapture/PasswordHash.h"
#include "Platform/Runtime/Error.h"

namespace orvane {
// The salt is stored beside the hash because the hash is computed from both salt and password, so
// a later check needs the same salt.
void CaptureDbSeed::addUser(const std::string& name, const std::string& password) {
  std::string salt = newSalt();
  db_.run("INSERT OR REPLACE INTO users(name, salt, hash) VALUES(?,?,?)", {name, salt, passwordHash(salt, password)});
}

// Inserts the parent row first, since the document links, batch fields and queues all carry its
// id. A failure at any step raises out of the lambda and rolls the whole batch class back.
int64_t CaptureDbSeed::addBatchClass(const SeedBatchClass& def) {
  return db_.transaction([&] {
    db_.run("INSERT INTO batch_classes(name, description) VALUES(?,?)", {def.name, def.description});
    // Read before the next insert, which would change the last id.
    int64_t classId = db_.lastId();
    for (const SeedDocClass& doc : def.docClasses) {
      auto found = db_.query("SELECT id FROM doc_classes WHERE name=?", {doc.name});
      int64_t docId = 0;
      if (found.empty()) {
        db_.run("INSERT INTO doc_classes(name) VALUES(?)", {doc.name});
        docId = db_.lastId();
        for (const std::string& f : doc.formTypes) db_.run("INSERT INTO form_types(doc_class_id, name) VALUES(?,?)", {docId, f});
        for (const std::string& f : doc.indexFields) {
          db_.run("INSERT INTO index_fields(doc_class_id, name) VALUES(?,?)", {docId, f});
        }
      } else {
        // A document class found by name keeps its stored form types and index fields; those in
        // the definition are ignored. If two batch classes both list "Invoice", the second adds
        // only a link row to the existing id.
        docId = dbInt(found[0][0]);
      }
      db_.run("INSERT INTO batch_class_docs(batch_class_id, doc_class_id) VALUES(?,?)", {classId, docId});
    }
    for (const std::string& f : def.batchFields) {
      db_.run("INSERT INTO batch_fields(batch_class_id, name) VALUES(?,?)", {classId, f});
    }
    // One row per process number, in the vector's order: the default {1, 7} inserts 1, then 7.
    for (int32_t process : def.queues) {
      db_.run("INSERT INTO queues(batch_class_id, process_id) VALUES(?,?)", {classId, int64_t{process}});
    }
    return classId;
  });
}

int64_t CaptureDbSeed::addReleaseScript(const SeedReleaseScript& def) {
  // DbValue has no bool alternative, so the two flags are stored as the integers 1 and 0.
  db_.run(
      "INSERT INTO release_scripts(name, mode_flag, release_version, setup_version, supports_non_image, remain_loaded, "
      "prog_id) VALUES(?,?,?,?,?,?,?)",
      {def.name, int64_t{def.modeFlag}, def.releaseVersion, def.setupVersion, int64_t{def.supportsNonImage ? 1 : 0},
       int64_t{def.remainLoaded ? 1 : 0}, def.progId});
  return db_.lastId();
}

int64_t CaptureDbSeed::addReleaseSetup(const SeedReleaseSetup& def) {
  return db_.transaction([&] {
    // Turns a name into its row id, and raises when there is none. All lookups run before the
    // deletes below, and the raise also rolls back the transaction.
    auto id = [&](const char* sql, const std::string& name) {
      auto rows = db_.query(sql, {name});
      if (rows.empty()) rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: no such definition: " + name);
      return dbInt(rows[0][0]);
    };
    int64_t classId = id("SELECT id FROM batch_classes WHERE name=?", def.batchClass);
    int64_t docId = id("SELECT id FROM doc_classes WHERE name=?", def.docClass);
    // Stays in the empty state (monostate) when the setup names no script.
    DbValue scriptId;
    if (!def.script.empty()) scriptId = id("SELECT id FROM release_scripts WHERE name=?", def.script);
    for (const auto& old : db_.query("SELECT id FROM release_setups WHERE batch_class_id=? AND doc_class_id=?",
                                     {classId, docId})) {
      // Rows that refer to the setup by setup_id go before the setup itself, so none is left
      // pointing at a deleted id.
      db_.run("DELETE FROM setup_properties WHERE setup_id=?", {old[0]});
      db_.run("DELETE FROM setup_links WHERE setup_id=?", {old[0]});
      db_.run("DELETE FROM release_setups WHERE id=?", {old[0]});
    }
    // The literal 1 marks the setup as saved, so six columns take only five parameters.
    db_.run("INSERT INTO release_setups(batch_class_id, doc_class_id, script_id, saved, name, image_file_path) "
            "VALUES(?,?,?,1,?,?)",
            {classId, docId, scriptId, def.name, def.imageFilePath});
    int64_t setupId = db_.lastId();
    for (const auto& [name, value] : def.customProperties) {
      db_.run("INSERT INTO setup_properties(setup_id, name, value) VALUES(?,?,?)", {setupId, name, value});
    }
    for (const SeedLink& l : def.links) {
      db_.run("INSERT INTO setup_links(setup_id, source, source_type, destination) VALUES(?,?,?,?)",
              {setupId, l.source, int64_t{l.sourceType}, l.destination});
    }
    return setupId;
  });
}

void CaptureDbSeed::addCaptureValue(const std::string& name) {
  // A name that conflicts with a uniqueness rule of the table is skipped without an error.
  db_.run("INSERT OR IGNORE INTO capture_values(name) VALUES(?)", {name});
}

void CaptureDbSeed::addImageType(const std::string& description, int32_t type) {
  // Unlike capture values, a conflicting row is replaced, so the latest type wins.
  db_.run("INSERT OR REPLACE INTO image_types(description, type) VALUES(?,?)", {description, int64_t{type}});
}

}  // namespace orvane
