/*
 * Gives the PDF settings object its members by name. One table, built once for the class, ties
 * each name and number to code that reads or writes a field of the record f, a header-link slot or
 * the error-text object. A call by name goes through idOfName to a number and through invoke to
 * the table entry, which works on the object passed in. Link records and the error-text object are
 * created on first read, so a new object stays cheap. RestoreDefaults depends on the version text
 * already in f, so the version has to be set before it is called.
 */
#include "Common/QORPDFLib/clsQORPdfFrontImpl.h"

#include <utility>

#include "Common/QORPDFLib/QORPdfServ4Classes.h"
#include "Common/QORPDFLib/QORPdfServ4Enums.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Dispatch.h"

namespace pdfserv {

// The visit recovers the field's C++ type from the member pointer, so the Variant is built from a
// bool, a number or a text as the field declares it.
rt::Variant fieldValue(const PdfFrontFields& fields, const PdfFieldPtr& field) {
  return std::visit([&](auto member) { return rt::Variant(fields.*member); }, field);
}

// The incoming value is converted to the field's type before the assignment, so a conversion that
// raises leaves the old value in place. A further field type in PdfFieldPtr needs its own branch
// here: without one the put would compile and change nothing.
void setField(PdfFrontFields& fields, const PdfFieldPtr& field, const rt::Variant& value) {
  std::visit(
      [&](auto member) {
        auto& target = fields.*member;
        using T = std::remove_reference_t<decltype(target)>;
        // These tests must be made at compile time: with a plain if, every assignment would have
        // to compile for every field type, and a text cannot go into a bool.
        if constexpr (std::is_same_v<T, std::string>) target = rt::CStr(value);
        if constexpr (std::is_same_v<T, bool>) target = rt::CBool(value);
        if constexpr (std::is_same_v<T, int16_t>) target = rt::CInt(value);
        if constexpr (std::is_same_v<T, int32_t>) target = rt::CLng(value);
      },
      field);
}

// The slot order is fixed: members() reaches the slots by index, 0 author, 1 title, 2 subject, 3
// keywords. The records start null and are made by linkRecord.
clsQORPdfFront::clsQORPdfFront()
    : m_links{{nullptr, kAuthorHeaderLink, &PdfFrontFields::AuthorHeaderValue},
              {nullptr, kTitleHeaderLink, &PdfFrontFields::TitleHeaderValue},
              {nullptr, kSubjectHeaderLink, &PdfFrontFields::SubjectHeaderValue},
              {nullptr, kKeywordsHeaderLink, &PdfFrontFields::KeywordsHeaderValue}} {}

// Fills an empty slot before returning it, so callers need no null test, also after a put of
// Nothing has cleared the slot.
rt::Ref<qorlib::_QORLink> clsQORPdfFront::linkRecord(HeaderLinkSlot& slot) {
  if (!slot.record) slot.record = rt::CreateObjectAs<qorlib::_QORLink>(qorlib::kProgIdQORLink);
  return slot.record;
}

rt::Ref<_clsQORPdfGlobal> clsQORPdfFront::get_pdfGlobal() {
  if (!m_pdfGlobal) m_pdfGlobal = rt::queryInterface<_clsQORPdfGlobal>(newQORPdfGlobal());
  return m_pdfGlobal;
}

// Resets the records in place instead of replacing them, so the slot keeps the record it had. The
// destination is written again because a newly created record has none, and a record put from
// outside may carry another.
void clsQORPdfFront::resetHeaderLinks() {
  for (HeaderLinkSlot& slot : m_links) {
    auto record = linkRecord(slot);
    record->put_SourceType(orvane::VRK_REL_UNDEFINED_LINK);
    record->put_Source("");
    record->put_Destination(slot.name);
  }
}

// Changes only the common fields and those of the current version. After a switch from "2" to "3",
// for example, the orientation switches and MixedCase keep their earlier values.
void clsQORPdfFront::RestoreDefaults() {
  f.ConfidenceThreshold = 95;
  f.LowOCRConfidence = true;
  f.LowFontConfidence = true;
  f.WordNotInDictionary = false;

  // The version text must match exactly: " 2" gets only the common defaults.
  if (f.DrumethVersion == "2") {
    f.OutputFormatType = QOR_OUTPUT_IMAGE_ONLY;
    f.Accuracy = QOR_ACCURACY_NORMAL;
    f.Language = QOR_LANG_ENGLISH_US;
    f.MixedCase = false;
    // Only upright pages are on. Handed unchanged to the local engine's CreatePDFFile, these
    // defaults give orientation bits 1 and suspect bits 1 | 4 = 5.
    f.Orientation0 = true;
    f.Orientation90 = false;
    f.Orientation180 = false;
    f.Orientation270 = false;
  } else if (f.DrumethVersion == "3") {
    f.PageContent = "Formatted Text & Graphics";
    f.Languages = "English (US)";
    f.Dictionary.clear();
    f.Workflow.clear();
    f.WaitForPDFStatus = true;
    f.MixedAlphaNumeric = false;
    f.NumericOnly = false;
    f.CreateThumbnails = false;
    f.EmbedFonts = false;
    f.EnableLinks = false;
    f.EnableStructure = false;
    f.AutoPageRotate = false;
    f.DeleteHungDoc = false;
  }

  resetHeaderLinks();
}

namespace {

using V = std::vector<rt::Variant>;
using rt::Variant;
using Map = rt::DispatchMap<clsQORPdfFront>;

using rt::objectAs;

}  // namespace

int32_t clsQORPdfFront::idOfName(const std::string& name) { return members().idOfName(name); }

Variant clsQORPdfFront::invoke(int32_t dispid, rt::InvokeKind kind, V& args) {
  return members().invoke(*this, dispid, kind, args);
}

// The table is a function-local static, built on the first call and shared by all objects; its
// handlers therefore receive the object as a parameter and must not capture one.
const Map& clsQORPdfFront::members() {
  static const Map map = [] {
    Map m;
    using F = PdfFrontFields;
    // Offsets must follow the field order of the interface: DeleteHungDoc, field 39, gets
    // 0x40030000 + 39 = 0x40030027.
    const int32_t base = dispid_front::kFieldBase;
    // The handlers copy the member pointer, since they outlive this builder; only m is captured by
    // reference, and it is used just during the build.
    auto plain = [&m](const char* name, int32_t dispid, PdfFieldPtr field) {
      m.property(
          name, dispid, [field](clsQORPdfFront& o, V&) { return fieldValue(o.f, field); },
          [field](clsQORPdfFront& o, V&, const Variant& v) { setField(o.f, field, v); });
    };
    // A put swaps the whole record and leaves its contents alone, so its destination stays as the
    // caller set it until resetHeaderLinks runs.
    auto link = [&m](const char* name, int32_t dispid, size_t slot) {
      m.property(
          name, dispid, [slot](clsQORPdfFront& o, V&) { return Variant(linkRecord(o.m_links[slot])); },
          [slot](clsQORPdfFront& o, V&, const Variant& v) { o.m_links[slot].record = objectAs<qorlib::_QORLink>(v); });
    };
    plain("DrumethVersion", base + 0, &F::DrumethVersion);
    plain("Enabled", base + 1, &F::Enabled);
    plain("ConfidenceThreshold", base + 2, &F::ConfidenceThreshold);
    link("AuthorHeaderLink", base + 3, 0);
    link("TitleHeaderLink", base + 4, 1);
    link("SubjectHeaderLink", base + 5, 2);
    link("KeywordsHeaderLink", base + 6, 3);
    plain("LowOCRConfidence", base + 7, &F::LowOCRConfidence);
    plain("WordNotInDictionary", base + 8, &F::WordNotInDictionary);
    plain("LowFontConfidence", base + 9, &F::LowFontConfidence);
    plain("AuthorHeaderValue", base + 10, &F::AuthorHeaderValue);
    plain("TitleHeaderValue", base + 11, &F::TitleHeaderValue);
    plain("SubjectHeaderValue", base + 12, &F::SubjectHeaderValue);
    plain("KeywordsHeaderValue", base + 13, &F::KeywordsHeaderValue);
    plain("OutputFormatType", base + 14, &F::OutputFormatType);
    plain("Language", base + 15, &F::Language);
    plain("Accuracy", base + 16, &F::Accuracy);
    plain("MixedCase", base + 17, &F::MixedCase);
    plain("Orientation0", base + 18, &F::Orientation0);
    plain("Orientation90", base + 19, &F::Orientation90);
    plain("Orientation180", base + 20, &F::Orientation180);
    plain("Orientation270", base + 21, &F::Orientation270);
    plain("PageContent", base + 22, &F::PageContent);
    plain("Languages", base + 23, &F::Languages);
    plain("Dictionary", base + 24, &F::Dictionary);
    plain("Workflow", base + 25, &F::Workflow);
    plain("MixedAlphaNumeric", base + 26, &F::MixedAlphaNumeric);
    plain("NumericOnly", base + 27, &F::NumericOnly);
    plain("CreateThumbnails", base + 28, &F::CreateThumbnails);
    plain("EmbedFonts", base + 29, &F::EmbedFonts);
    plain("EnableLinks", base + 30, &F::EnableLinks);
    plain("EnableStructure", base + 31, &F::EnableStructure);
    plain("AutoPageRotate", base + 32, &F::AutoPageRotate);
    plain("WorkgroupHub", base + 33, &F::WorkgroupHub);
    plain("WatchedFolder", base + 34, &F::WatchedFolder);
    plain("OutputFolder", base + 35, &F::OutputFolder);
    plain("OutputMachine", base + 36, &F::OutputMachine);
    plain("InputImageType", base + 37, &F::InputImageType);
    plain("WaitForPDFStatus", base + 38, &F::WaitForPDFStatus);
    plain("DeleteHungDoc", base + 39, &F::DeleteHungDoc);
    // Registered by hand because the object lies outside f; reading through get_pdfGlobal creates
    // it when needed.
    m.property(
        "pdfGlobal", base + 40, [](clsQORPdfFront& o, V&) { return Variant(o.get_pdfGlobal()); },
        [](clsQORPdfFront& o, V&, const Variant& v) { o.putref_pdfGlobal(objectAs<_clsQORPdfGlobal>(v)); });

    namespace d = dispid_front;
    m.method("SetupValidate", d::SetupValidate, [](clsQORPdfFront& o, V&) { return o.SetupValidate(); });
    // Arguments are taken by position, and the empty Variant stands for a method without a result.
    m.method("SetupSave", d::SetupSave, [](clsQORPdfFront& o, V& a) {
      o.SetupSave(objectAs<orvane::ReleaseCustomProperties>(rt::arg(a, 0)),
                  objectAs<orvane::ReleaseLinks>(rt::arg(a, 1)));
      return Variant();
    });
    m.method("SetupLoad", d::SetupLoad, [](clsQORPdfFront& o, V& a) {
      o.SetupLoad(objectAs<orvane::ReleaseCustomProperties>(rt::arg(a, 0)),
                  objectAs<orvane::ReleaseLinks>(rt::arg(a, 1)), objectAs<orvane::ReleaseValues>(rt::arg(a, 2)));
      return Variant();
    });
    m.method("RestoreDefaults", d::RestoreDefaults, [](clsQORPdfFront& o, V&) {
      o.RestoreDefaults();
      return Variant();
    });
    return m;
  }();
  return map;
}

rt::Ref<rt::Object> newQORPdfFront() { return rt::Ref<rt::Object>(rt::make<clsQORPdfFront>()); }
}  // namespace pdfserv
