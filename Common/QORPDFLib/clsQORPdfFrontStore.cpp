// The settings in a release setup: one custom property (a text) per setting and
// the header links as links of the setup under their fixed names. SetupSave and
// SetupLoad are the one writer and the one reader of this format.
#include <algorithm>
#include <functional>
#include <iterator>
#include <string_view>

#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Common/QORPDFLib/clsQORPdfFrontImpl.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/System/Settings.h"

namespace pdfserv {
namespace {

struct StoredSetting {
  const char* key;
  PdfFieldPtr field;
};
using F = PdfFrontFields;

// Every key with its field, in the order of writing. Values are written as CStr
// of the field: texts as they are, switches "True"/"False", numbers in decimal.
const StoredSetting kCommon[] = {
    {"Drumeth Version", &F::DrumethVersion},
    {"PDF Enabled", &F::Enabled},
    {"PDF Low OCR Confidence", &F::LowOCRConfidence},
    {"PDF Word Not In Dictionary", &F::WordNotInDictionary},
    {"PDF Low Font Confidence", &F::LowFontConfidence},
    {"PDF Confidence Threshold", &F::ConfidenceThreshold},
};
const StoredSetting kVersion2[] = {
    {"PDF Output Format Type", &F::OutputFormatType},
    {"PDF Accuracy", &F::Accuracy},
    {"PDF Language", &F::Language},
    {"PDF Mixed Case", &F::MixedCase},
    {"PDF Orientation 0", &F::Orientation0},
    {"PDF Orientation 90", &F::Orientation90},
    {"PDF Orientation 180", &F::Orientation180},
    {"PDF Orientation 270", &F::Orientation270},
};
const StoredSetting kVersion3[] = {
    {"PDF Page Content", &F::PageContent},
    {"PDF Languages", &F::Languages},
    {"PDF Dictionary", &F::Dictionary},
    {"PDF Workflow", &F::Workflow},
    {"PDF Mixed Alpha Numeric", &F::MixedAlphaNumeric},
    {"PDF Numeric Only", &F::NumericOnly},
    {"PDF Create Thumbnails", &F::CreateThumbnails},
    {"PDF Embed Fonts", &F::EmbedFonts},
    {"PDF Enable Links", &F::EnableLinks},
    {"PDF Enable Structure", &F::EnableStructure},
    {"PDF Auto Page Rotate", &F::AutoPageRotate},
    {"PDF Workgroup Hub", &F::WorkgroupHub},
    {"PDF Watched Folder", &F::WatchedFolder},
    {"PDF Output Folder", &F::OutputFolder},
    {"PDF Output Machine", &F::OutputMachine},
    {"PDF Wait For Status", &F::WaitForPDFStatus},
    {"PDF Delete Doc", &F::DeleteHungDoc},
    {"PDF Input Image Type", &F::InputImageType},
};

// The load reads in an order of its own: a failing key ends the load, so the
// order decides which fields keep what they read.
constexpr std::string_view kCommonLoad[] = {"Drumeth Version",        "PDF Enabled",
                                            "PDF Confidence Threshold", "PDF Low OCR Confidence",
                                            "PDF Word Not In Dictionary", "PDF Low Font Confidence"};
constexpr std::string_view kVersion2Load[] = {
    "PDF Output Format Type", "PDF Language",       "PDF Accuracy",        "PDF Mixed Case",
    "PDF Orientation 0",      "PDF Orientation 90", "PDF Orientation 180", "PDF Orientation 270"};
// Up to the hub, whose default is taken when it is empty, then the rest.
constexpr std::string_view kVersion3LoadToHub[] = {
    "PDF Page Content",    "PDF Languages",        "PDF Dictionary",     "PDF Workflow",
    "PDF Mixed Alpha Numeric", "PDF Numeric Only", "PDF Create Thumbnails", "PDF Embed Fonts",
    "PDF Enable Links",    "PDF Enable Structure", "PDF Auto Page Rotate", "PDF Watched Folder",
    "PDF Output Folder",   "PDF Output Machine",   "PDF Workgroup Hub"};
constexpr std::string_view kVersion3LoadAfterHub[] = {"PDF Input Image Type", "PDF Wait For Status",
                                                      "PDF Delete Doc"};

const StoredSetting& settingOf(std::string_view key) {
  auto find = [key](const auto& table) -> const StoredSetting* {
    auto it = std::find_if(std::begin(table), std::end(table), [key](const StoredSetting& s) { return s.key == key; });
    return it == std::end(table) ? nullptr : &*it;
  };
  if (const auto* s = find(kCommon)) return *s;
  if (const auto* s = find(kVersion2)) return *s;
  return *find(kVersion3);
}

// Runs a step whose failure is to be passed over.
void ignoringFailure(const std::function<void()>& step) {
  try {
    step();
  } catch (const rt::Error&) {
  }
}

}  // namespace

void clsQORPdfFront::SetupSave(orvane::ReleaseCustomProperties* cp, orvane::ReleaseLinks* lks) {
  if (!cp) rt::raise(rt::err::ObjectNotSet);
  auto write = [&](const auto& table) {
    for (const StoredSetting& s : table) cp->Add(s.key, rt::CStr(fieldValue(f, s.field)));
  };
  write(kCommon);
  if (f.DrumethVersion == "2") write(kVersion2);
  if (f.DrumethVersion == "3") write(kVersion3);

  if (!lks) return;
  for (HeaderLinkSlot& slot : m_links) {
    auto record = linkRecord(slot);
    if (record->get_SourceType() != orvane::VRK_REL_UNDEFINED_LINK) {
      lks->Add(record->get_Source(), record->get_SourceType(), record->get_Destination());
    } else {
      // An unlinked header must not keep the link of an earlier save: the load
      // would bring it back and the release would fill the header from it.
      ignoringFailure([&] { lks->Remove(rt::Variant(slot.name)); });
    }
  }
}

void clsQORPdfFront::SetupLoad(orvane::ReleaseCustomProperties* cp, orvane::ReleaseLinks* lks,
                               orvane::ReleaseValues* vals) {
  // Stage 1: the settings. The first missing key or bad value restores the
  // defaults of the version read so far and ends the load.
  try {
    if (!cp) rt::raise(rt::err::ObjectNotSet);
    auto read = [&](const auto& keys) {
      for (std::string_view key : keys) {
        const StoredSetting& s = settingOf(key);
        setField(f, s.field, rt::Variant(cp->Item(rt::Variant(s.key))->get_Value()));
      }
    };
    read(kCommonLoad);
    if (f.DrumethVersion == "2") read(kVersion2Load);
    if (f.DrumethVersion == "3") {
      read(kVersion3LoadToHub);
      if (f.WorkgroupHub.empty()) f.WorkgroupHub = sys::GetSetting(kAppTitle, "Drumeth", "WorkGroupHub", "");
      read(kVersion3LoadAfterHub);
    }
    resetHeaderLinks();
  } catch (const std::exception&) {
    RestoreDefaults();
    return;
  }

  // Stage 2: the header links, each part copied on its own; a link the setup
  // lacks leaves the record unlinked.
  if (lks) {
    for (HeaderLinkSlot& slot : m_links) {
      auto record = linkRecord(slot);
      const rt::Variant key(slot.name);
      ignoringFailure([&] { record->put_SourceType(lks->Item(key)->get_SourceType()); });
      ignoringFailure([&] { record->put_Source(lks->Item(key)->get_Source()); });
      ignoringFailure([&] { record->put_Destination(lks->Item(key)->get_Destination()); });
    }
  }

  // Stage 3: the document's header values, handed over under the links' names.
  if (vals) {
    for (HeaderLinkSlot& slot : m_links) f.*slot.value = "";
    for (HeaderLinkSlot& slot : m_links)
      ignoringFailure([&] { f.*slot.value = vals->Item(rt::Variant(slot.name))->get_Value(); });
  }
}

}  // namespace pdfserv
