// clsQORLibrary: links, unlinked fields, logs of a release setup, the batch id.
#include <functional>

#include "Common/QORLIB/QorLib4Errors.h"
#include "Common/QORLIB/QorLib4ReleaseObjects.h"
#include "Common/QORLIB/QorLib4Strings.h"
#include "Common/QORLIB/clsQORLibraryImpl.h"
#include "Platform/OrvaneCapture/ReleaseData.h"
#include "Platform/OrvaneCapture/ReleaseSetupData.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Runtime/Secrets.h"
#include "Platform/Runtime/Text.h"
#include "Platform/System/DialogService.h"
#include "Platform/System/FileSystem.h"

namespace qorlib {
namespace {

constexpr int32_t kQuerySaveText = 1001;
constexpr int32_t kAndMoreText = 1002;
constexpr int32_t kIndexFieldsUnusedText = 10009;
constexpr int32_t kBatchFieldsUnusedText = 10010;
// Keeps the message box to a height that fits; further fields are summed up in one closing line.
constexpr int32_t kUnusedShownAtMost = 10;
constexpr int32_t kUnusedDisplayStyle = sys::mb::OKCancel + sys::mb::Question + sys::mb::SetForeground;

// The batch-id link: the capture product hands its value to the release script
// under the link's destination.
constexpr const char* kBatchIdSource = "Batch ID";
// QORBatchIDSet links to this name and QORBatchIDGet searches for it. If the two differed, the
// search would find nothing and answer 0.
constexpr const char* kBatchIdDestination = "QORBATCHID";

// A number outside the list still gives a text, so an odd link is logged and does not end the log.
std::string sourceTypeName(int32_t type) {
  switch (type) {
    case orvane::VRK_REL_UNDEFINED_LINK: return "VRK_REL_UNDEFINED_LINK";
    case orvane::VRK_REL_INDEXFIELD: return "VRK_REL_INDEXFIELD";
    case orvane::VRK_REL_TEXTCONSTANT: return "VRK_REL_TEXTCONSTANT";
    case orvane::VRK_REL_VARIABLE: return "VRK_REL_VARIABLE";
    case orvane::VRK_REL_BATCHFIELD: return "VRK_REL_BATCHFIELD";
    case orvane::VRK_REL_DOCUMENTID: return "VRK_REL_DOCUMENTID";
    default: return "UNKNOWN SOURCETYPE";
  }
}

// A null pointer casts to null and so answers false, which makes a log call without an object do
// nothing.
bool isReleaseObject(rt::Object* o) {
  return dynamic_cast<orvane::ReleaseSetupData*>(o) || dynamic_cast<orvane::ReleaseData*>(o);
}

// Writes the lines of a log of a setup or release data object: into `file`
// (created or emptied first, each line ending CR LF, ANSI text) or, without a
// file, into the object's "LogError". Nothing reaches the caller: a failure ends
// the log where it stands.
void writeObjectLog(rt::Object* o, const std::string& file, const std::string& source,
                    const std::function<void(const std::function<void(const std::string&)>&)>& produceLines) {
  // Leaves before the file is touched, so a wrong object does not empty an existing log.
  if (!isReleaseObject(o)) return;
  try {
    // Done once ahead of the lines, so a setup with nothing to list leaves an empty file and not
    // an old log.
    if (!file.empty()) sys::writeFile(file, {});
    // The producer is handed a function to call for each line and need not know where the line
    // goes. Lines are written one by one, so those before a failure are kept.
    produceLines([&](const std::string& line) {
      if (!file.empty()) {
        sys::appendFile(file, rt::toAnsi(line + "\r\n"));
      } else {
        // Called by name because the object may be of either accepted class.
        rt::callMethod(o, "LogError",
                       {rt::Variant(int32_t{0}), rt::Variant(int32_t{0}), rt::Variant(int32_t{0}), rt::Variant(line),
                        rt::Variant(source), rt::Variant(int32_t{0})});
      }
    });
  } catch (const rt::Error&) {
  }
}

std::string itemText(const rt::Variant& item, const char* member) {
  return rt::CStr(rt::getProperty(item.asObject().get(), member));
}

// An item that is no object is passed on as null, so requireReleaseObject judges it together with
// objects of the wrong class.
orvane::ReleaseLink& linkOf(const rt::Variant& item) {
  return requireReleaseObject<orvane::ReleaseLink>(item.isObject() ? item.asObject().get() : nullptr);
}

}  // namespace

rt::Ref<rt::Collection> clsQORLibrary::QORDestinationsUndefinedGet(rt::Object* oLinks, const std::string& strPrefix) {
  auto& links = requireReleaseObject<orvane::ReleaseLinks>(oLinks);
  auto result = rt::make<rt::Collection>();
  // The "::" belongs to the pattern, so the prefix must match the whole part before it: "INV"
  // becomes "INV::*". As Like is used, a "*" within the prefix acts as a wildcard too.
  std::string pattern = strPrefix + "::*";
  for (const rt::Variant& item : links.enumerate()) {
    orvane::ReleaseLink& link = linkOf(item);
    if (link.get_SourceType() != orvane::VRK_REL_UNDEFINED_LINK) continue;
    std::string destination = link.get_Destination();
    // Added without a key, so two links with the same destination both appear in the result.
    if (strPrefix.empty() || rt::Like(destination, pattern)) result->Add(rt::Variant(destination));
  }
  return result;
}

bool clsQORLibrary::QORFieldIsUsed(const std::string& strSource, int32_t eType, rt::Object* oLinks) {
  auto& links = requireReleaseObject<orvane::ReleaseLinks>(oLinks);
  for (const rt::Variant& item : links.enumerate()) {
    orvane::ReleaseLink& link = linkOf(item);
    // Type and name must both match, the name with letter case. An index field "Total" that is
    // linked does not make a batch field "Total" count as used.
    if (link.get_SourceType() == eType && link.get_Source() == strSource) return true;
  }
  return false;
}

rt::Ref<rt::Collection> clsQORLibrary::QORFieldsUnusedGet(rt::Object* oSetupData, int32_t eType) {
  // The type is checked before the setup is looked at.
  if (eType != orvane::VRK_REL_INDEXFIELD && eType != orvane::VRK_REL_BATCHFIELD) {
    // QORGetErrorMessage takes its number by reference and cannot be given the constant itself.
    int32_t n = QOR_ERR_INTERNAL_CASE_INVALID;
    rt::raise(n, "clsQORLibrary.QORFieldsUnusedGet()", QORGetErrorMessage(n));
  }
  auto& setup = requireReleaseObject<orvane::ReleaseSetupData>(oSetupData);
  // The fields are held in a vector of their own, so the list outlasts the temporary collection it
  // was read from.
  const std::vector<rt::Variant> fields =
      eType == orvane::VRK_REL_INDEXFIELD ? setup.IndexFields()->enumerate() : setup.BatchFields()->enumerate();
  auto result = rt::make<rt::Collection>();
  for (const rt::Variant& field : fields) {
    // This name goes to QORFieldIsUsed as the link source to look for, and into the result when no
    // link of that type has it.
    std::string name = itemText(field, "Name");
    // The links are read anew for each field, as the setup may hand out fresh ones.
    if (!QORFieldIsUsed(name, eType, setup.Links().get())) result->Add(rt::Variant(name));
  }
  return result;
}

bool clsQORLibrary::QORFieldsUnusedDisplay(rt::Object* colFields, int32_t eType, const std::string& strTitle) {
  const rt::StringTable& texts = strings();
  // The type only picks the heading and is not checked: anything but an index field gets the batch
  // field text.
  std::string message =
      texts.load(eType == orvane::VRK_REL_INDEXFIELD ? kIndexFieldsUnusedText : kBatchFieldsUnusedText) + ":\r\n";
  int32_t shown = 0;
  for (const rt::Variant& item : rt::forEachItems(colFields)) {
    // Tested before a name is added. Ten fields give ten lines and no closing line; eleven give
    // ten names and the line for more.
    if (shown == kUnusedShownAtMost) {
      message += "\t" + texts.load(kAndMoreText) + "\r\n";
      break;
    }
    message += "\t" + rt::CStr(item) + "\r\n";
    ++shown;
  }
  message += texts.load(kQuerySaveText);
  // Any answer other than OK counts as no.
  return sys::dialogs().messageBox(message, kUnusedDisplayStyle, strTitle) == sys::mb::OK;
}

bool clsQORLibrary::QORFieldsOKToSave(rt::Object* oSetupData, const std::string& strTitle) {
  // Index fields come first. A refusal there ends the check, so the user is not asked about batch
  // fields as well; if both kinds have unused fields and the first box is accepted, a second box
  // follows.
  for (int32_t type : {orvane::VRK_REL_INDEXFIELD, orvane::VRK_REL_BATCHFIELD}) {
    rt::Ref<rt::Collection> unused = QORFieldsUnusedGet(oSetupData, type);
    if (unused->Count() > 0 && !QORFieldsUnusedDisplay(unused.get(), type, strTitle)) return false;
  }
  return true;
}

void clsQORLibrary::QORCustomPropsLog(rt::Object* o, const std::string& strFile) {
  writeObjectLog(o, strFile, "clsQORLibrary.CustomPropsLog()", [o](const auto& write) {
    // Read inside the producer, so a failure to get the collection is caught by writeObjectLog
    // like one in the middle of the list.
    rt::Variant properties = rt::getProperty(o, "CustomProperties");
    for (const rt::Variant& item : rt::forEachItems(properties.asObject().get())) {
      std::string name = itemText(item, "Name");
      // The 2.x setups keep a password among their custom properties, and a log is
      // read by more people than the setup is.
      write(name + " = " + rt::shownValue(name, itemText(item, "Value")));
    }
  });
}

void clsQORLibrary::QORLinksLog(rt::Object* o, const std::string& strFile) {
  writeObjectLog(o, strFile, "clsQORLibrary.LinksLog()", [o](const auto& write) {
    rt::Variant links = rt::getProperty(o, "Links");
    for (const rt::Variant& item : rt::forEachItems(links.asObject().get())) {
      // A line reads, for example, "Total => INV::Total, Type = VRK_REL_INDEXFIELD".
      write(itemText(item, "Source") + " => " + itemText(item, "Destination") +
            ", Type = " + sourceTypeName(rt::CLng(rt::getProperty(item.asObject().get(), "SourceType"))));
    }
  });
}

int32_t clsQORLibrary::QORBatchIDGet(rt::Object* oRelData) {
  // A missing object is no error here, unlike in QORBatchIDSet.
  if (!oRelData) return 0;
  try {
    auto& data = requireReleaseObject<orvane::ReleaseData>(oRelData);
    for (const rt::Variant& item : data.Values()->enumerate()) {
      // The value's text is converted to a number, and the first entry of that name decides. A
      // text that cannot be converted raises and lands in the handler below.
      if (itemText(item, "Name") == kBatchIdDestination) return rt::CLng(rt::Variant(itemText(item, "Value")));
    }
    return 0;
  } catch (const rt::Error& e) {
    // Only the number is replaced, so callers can test for one error while source and description
    // still tell what went wrong.
    rt::raise(QOR_ERR_BATCHID_UNSET, e.source(), e.description());
  }
}

void clsQORLibrary::QORBatchIDSet(rt::Object* oSetupData) {
  if (!oSetupData) {
    // Raised outside the try, so it carries this method's own source and text.
    int32_t n = QOR_ERR_BATCHID_UNSET;
    rt::raise(n, "clsQORLibrary.QORBatchIDSet()", QORGetErrorMessage(n));
  }
  try {
    auto& setup = requireReleaseObject<orvane::ReleaseSetupData>(oSetupData);
    // The link is of the variable type, so the source name is that of a capture variable and not
    // of an index or batch field.
    setup.Links()->Add(kBatchIdSource, orvane::VRK_REL_VARIABLE, kBatchIdDestination);
  } catch (const rt::Error& e) {
    // Covers an object of the wrong class as well as a link that could not be added.
    rt::raise(QOR_ERR_BATCHID_UNSET, e.source(), e.description());
  }
}

}  // namespace qorlib
