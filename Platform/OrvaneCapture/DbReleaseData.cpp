// The release data of a document of the database: an in-memory release data
// object filled from the database, so that the values, the files and their
// export are those of the release interface's one implementation.
#include <set>

#include "Platform/OrvaneCapture/DbObjects.h"
#include "Platform/OrvaneCapture/MemoryRelease.h"
#include "Platform/OrvaneCapture/ReleaseLinkSourceType.h"
#include "Platform/OrvaneCapture/ReleaseScripts.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/Path.h"

namespace orvane {
namespace {

// Extensions of the page image formats the capture product keeps; a page with
// another extension is an electronic document (a non-image file).
bool isImageExtension(const std::string& path) {
  // The set holds lower-case extensions with their dot, so the path's extension is lowered first:
  // ".TIF" is found as ".tif", while ".pdf" is not found.
  static const std::set<std::string> images = {".tif", ".tiff", ".jpg", ".jpeg", ".png", ".bmp", ".pcx", ".cal"};
  return images.count(rt::lcase(sys::extensionOf(path))) != 0;
}

// Read once for each release data object, so that resolving many links repeats no join. The two
// ids also key the value and page queries.
struct DocumentFacts {
  int64_t id, batchId, number;
  std::string batchName, batchClassName, docClassName, formTypeName;
};

DocumentFacts documentFacts(CaptureDb& db, int64_t documentId) {
  // These are inner joins: a document whose batch, batch class, form type or document class row is
  // missing gives no row and raises the same error as a missing document.
  auto rows = db.query(
      "SELECT d.id, d.batch_id, d.number, b.name, c.name, dc.name, f.name FROM documents d "
      "JOIN batches b ON b.id=d.batch_id JOIN batch_classes c ON c.id=b.batch_class_id "
      "JOIN form_types f ON f.id=d.form_type_id JOIN doc_classes dc ON dc.id=f.doc_class_id WHERE d.id=?",
      {documentId});
  if (rows.empty()) rt::raise(ORV_E_DATABASE, "OrvDB", "Capture database: the object no longer exists");
  const auto& r = rows[0];
  // The fields are filled by position, so the SELECT list and the members of DocumentFacts must
  // keep the same order.
  return {dbInt(r[0]), dbInt(r[1]), dbInt(r[2]), dbText(r[3]), dbText(r[4]), dbText(r[5]), dbText(r[6])};
}

// Names are matched exactly, case included, and an unknown one gives an empty string. The two
// counts are queried at each call, the rest comes from the facts.
std::string captureValue(CaptureDb& db, const DocumentFacts& doc, const std::string& name) {
  if (name == "Batch ID") return std::to_string(doc.batchId);
  if (name == "Batch Name") return doc.batchName;
  if (name == "Batch Class Name") return doc.batchClassName;
  if (name == "Document Class Name") return doc.docClassName;
  if (name == "Form Type Name") return doc.formTypeName;
  if (name == "Document Number") return std::to_string(doc.number);
  if (name == "Document Count") {
    return dbText(db::column(db, "SELECT COUNT(*) FROM documents WHERE batch_id=?", doc.batchId));
  }
  if (name == "Page Count") return dbText(db::column(db, "SELECT COUNT(*) FROM pages WHERE document_id=?", doc.id));
  return {};
}

// The statement must select the value first and take the owner's id, then the name. A missing row
// and a stored empty text give the same result.
std::string storedValue(CaptureDb& db, const char* sql, int64_t owner, const std::string& name) {
  auto rows = db.query(sql, {owner, name});
  return rows.empty() ? std::string() : dbText(rows[0][0]);
}

}  // namespace

rt::Ref<ReleaseData> newDbReleaseData(const rt::Ref<BatchDocument>& document, const rt::Ref<ReleaseSetup>& setup) {
  // The setup adds only its row id, which is looked up in the document's database, so both objects
  // must belong to the same one.
  const db::Row& docRow = db::rowOf(document.get());
  const int64_t setupId = db::rowOf(setup.get()).rowId();
  CaptureDb& db = *docRow.database();
  const DocumentFacts doc = documentFacts(db, docRow.rowId());

  auto data = newMemoryReleaseData();
  // Both references are to one object: this one fills it through its in-memory interface, the
  // other is what the caller receives.
  auto fill = rt::queryInterface<MemoryReleaseData>(data);
  // The release interface counts documents in 32 bits; so does the database's id.
  fill->put_UniqueDocumentId(static_cast<int32_t>(doc.id));
  fill->put_ImageFilePath(dbText(db::column(db, "SELECT image_file_path FROM release_setups WHERE id=?", setupId)));
  for (const auto& p : db.query("SELECT name, value FROM setup_properties WHERE setup_id=? ORDER BY id", {setupId})) {
    data->CustomProperties()->Add(dbText(p[0]), dbText(p[1]));
  }
  for (const auto& l : db.query("SELECT source, source_type, destination FROM setup_links WHERE setup_id=? ORDER BY id",
                                {setupId})) {
    const std::string source = dbText(l[0]);
    std::string value;
    // The type decides how the source is read. A VRK_REL_VARIABLE link from "Document Number" to
    // "No" adds "12" under "No" for document number 12; a VRK_REL_TEXTCONSTANT link would add the
    // words "Document Number".
    switch (static_cast<int32_t>(dbInt(l[1]))) {
      case VRK_REL_INDEXFIELD:
        value = storedValue(db, "SELECT value FROM document_values WHERE document_id=? AND name=?", doc.id, source);
        break;
      case VRK_REL_BATCHFIELD:
        value = storedValue(db, "SELECT value FROM batch_values WHERE batch_id=? AND name=?", doc.batchId, source);
        break;
      case VRK_REL_TEXTCONSTANT: value = source; break;
      case VRK_REL_VARIABLE: value = captureValue(db, doc, source); break;
      case VRK_REL_DOCUMENTID: value = std::to_string(doc.id); break;
      // An unlisted type keeps the value empty, but the destination is still added below.
      default: break;
    }
    fill->AddValue(dbText(l[2]), value);
  }
  for (const auto& p : db.query("SELECT id, extension FROM pages WHERE document_id=? ORDER BY id", {doc.id})) {
    std::string file = db::pageImageFile(db, doc.batchId, dbInt(p[0]), dbText(p[1]));
    fill->AddImageFile(file, isImageExtension(file));
  }
  return data;
}

}  // namespace orvane
