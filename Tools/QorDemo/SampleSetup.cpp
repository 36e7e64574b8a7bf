// The demo's second part: a release setup as a setup form and a release script
// see it. The setup of a sample document class gets its links and custom
// properties through the shared library's helpers, called late by name as a
// script calls them; the library then reports what is still unlinked and logs
// the links.
#include "Tools/QorDemo/SampleSetup.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Common/QORLIB/clsQORLibrary.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Text.h"

namespace demo {
namespace {

constexpr int32_t kIndexField = 0;  // VRK_REL_INDEXFIELD
constexpr int32_t kBatchField = 3;  // VRK_REL_BATCHFIELD

std::string joined(rt::Object* collection) {
  std::vector<std::string> names;
  for (const rt::Variant& v : rt::forEachItems(collection)) names.push_back(rt::CStr(v));
  return names.empty() ? "(none)" : rt::join(names, ", ");
}

}  // namespace

void runSampleSetup(std::ostream& out, const std::filesystem::path& workFolder) {
  // What the capture product's database would hold for the document class.
  rt::Ref<rt::Object> setup = rt::CreateObject(orvane::kProgIdReleaseSetupData);
  rt::setProperty(setup.get(), "DocClassName", rt::Variant("Invoice"));
  for (const char* field : {"InvoiceNo", "Vendor", "Amount"})
    rt::callMethod(setup.get(), "AddIndexField", {rt::Variant(field)});
  rt::callMethod(setup.get(), "AddBatchField", {rt::Variant("Batch Date")});

  // The setup form links two index fields and stores its settings.
  rt::Ref<rt::Object> links = rt::getProperty(setup.get(), "Links").asObject();
  rt::callMethod(links.get(), "Add", {rt::Variant("InvoiceNo"), rt::Variant(kIndexField), rt::Variant("PDF Title")});
  rt::callMethod(links.get(), "Add", {rt::Variant("Vendor"), rt::Variant(kIndexField), rt::Variant("PDF Author")});
  rt::Ref<rt::Object> helper = rt::CreateObject("QorLib4.clsQORCustomPropertyHelper");
  rt::Variant props = rt::getProperty(setup.get(), "CustomProperties");
  rt::callMethod(helper.get(), "Init", {rt::Variant::byRef(props)});
  rt::callMethod(helper.get(), "Add", {rt::Variant("PDF Output Folder"), rt::Variant(workFolder.string())});

  rt::Ref<rt::Object> library = rt::GlobalObject(qorlib::kProgIdQORLibrary);
  rt::callMethod(library.get(), "QORBatchIDSet", {rt::Variant(setup)});

  rt::Variant unusedIndex = rt::callMethod(library.get(), "QORFieldsUnusedGet", {rt::Variant(setup), rt::Variant(kIndexField)});
  rt::Variant unusedBatch = rt::callMethod(library.get(), "QORFieldsUnusedGet", {rt::Variant(setup), rt::Variant(kBatchField)});
  out << "Release setup of the document class Invoice:\n";
  out << "  index fields not linked: " << joined(unusedIndex.asObject().get()) << "\n";
  out << "  batch fields not linked: " << joined(unusedBatch.asObject().get()) << "\n";
  out << "  custom property \"PDF Output Folder\" = "
      << rt::CStr(rt::callMethod(helper.get(), "Item", {rt::Variant("PDF Output Folder")})) << "\n";

  std::filesystem::path logFile = workFolder / "links.log";
  rt::callMethod(library.get(), "QORLinksLog", {rt::Variant(setup), rt::Variant(logFile.string())});
  std::ifstream in(logFile, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  out << "Links as the library logs them:\n" << rt::fromAnsi(text.str());
}

}  // namespace demo
