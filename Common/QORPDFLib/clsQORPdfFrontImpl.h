// The implementation class of clsQORPdfFront. Its members are defined in one file
// per concern: clsQORPdfFront.cpp (fields, defaults, late-bound member table),
// clsQORPdfFrontValidate.cpp (SetupValidate) and clsQORPdfFrontStore.cpp
// (SetupSave and SetupLoad).
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "Common/QORPDFLib/clsQORPdfFront.h"
#include "Platform/Runtime/Dispatch.h"

namespace pdfserv {

// The plain-valued settings, under the names of their properties, so that the
// storage table can name each by a member pointer.
struct PdfFrontFields {
  // Kept as text because SetupSave and SetupLoad compare it exactly with "2" and "3" to choose the
  // keys of that version. With any other text only the common keys are written and read.
  std::string DrumethVersion;
  bool Enabled = false;
  // SetupValidate accepts 1 to 100 under versions 2 and 3, so 0 and 101 are refused while 1 and
  // 100 pass. Other versions are not checked.
  int16_t ConfidenceThreshold = 0;
  bool LowOCRConfidence = false;
  bool WordNotInDictionary = false;
  bool LowFontConfidence = false;
  // The four header values have no key in the storage tables, so SetupSave does not write them.
  // SetupLoad fills them from the document's values and empties all four first, so that a value
  // the document lacks ends up empty instead of keeping an earlier document's text.
  std::string AuthorHeaderValue;
  std::string TitleHeaderValue;
  std::string SubjectHeaderValue;
  std::string KeywordsHeaderValue;
  int32_t OutputFormatType = 0;
  // Stored for version 2 only; version 3 stores its choice as text in Languages instead.
  int32_t Language = 0;
  int32_t Accuracy = 0;
  bool MixedCase = false;
  // Under version 2 at least one of the four orientations must be on, or SetupValidate raises
  // QOR_ERR_NO_ORIENTATION. Version 3 neither checks nor stores them.
  bool Orientation0 = false;
  bool Orientation90 = false;
  bool Orientation180 = false;
  bool Orientation270 = false;
  std::string PageContent;
  std::string Languages;
  std::string Dictionary;
  // Version 3 refuses an empty workflow and the hub placeholder text. With PageContent "Image
  // Only" the workflow must be exactly "PDF Image Only".
  std::string Workflow;
  bool MixedAlphaNumeric = false;
  bool NumericOnly = false;
  bool CreateThumbnails = false;
  bool EmbedFonts = false;
  bool EnableLinks = false;
  bool EnableStructure = false;
  bool AutoPageRotate = false;
  // An empty stored hub is replaced at load by the WorkGroupHub application setting. A missing key
  // is a different case: it ends the load and restores the defaults.
  std::string WorkgroupHub;
  std::string WatchedFolder;
  std::string OutputFolder;
  std::string OutputMachine;
  // Under version 3 the release derives its export from this number: 996 gives one multi-page
  // TIFF, 997 JPEG pages, 998 PCX pages, and other numbers single-page TIFFs. Version 2 exports
  // single-page TIFFs whatever is set here.
  int32_t InputImageType = 0;
  // Must be on when a version 3 release is given an output name, because the hub's file can be
  // copied to that name only once it has been written.
  bool WaitForPDFStatus = false;
  bool DeleteHungDoc = false;
};

// One plain field of the settings.
using PdfFieldPtr = std::variant<std::string PdfFrontFields::*, bool PdfFrontFields::*, int16_t PdfFrontFields::*,
                                 int32_t PdfFrontFields::*>;

// A field's value as a variant of its own type (CStr of it is the stored text).
rt::Variant fieldValue(const PdfFrontFields& fields, const PdfFieldPtr& field);
// Sets a field from a value by the runtime's conversion for its type (CStr, CBool,
// CInt, CLng); a value that does not convert raises 13, one out of range 6.
void setField(PdfFrontFields& fields, const PdfFieldPtr& field, const rt::Variant& value);

// One header link: its record slot, its fixed name and the field of its value.
struct HeaderLinkSlot {
  // May be empty until first use, so go through linkRecord, as SetupSave and SetupLoad do, instead
  // of reading it directly.
  rt::Ref<qorlib::_QORLink> record;
  // The key both in the setup's links and in the document's values. Changing it would leave links
  // saved under the former name unfound.
  const char* name;
  // A member pointer, not an address, so the slot works only together with the settings object, as
  // in f.*slot.value.
  std::string PdfFrontFields::*value;
};

class clsQORPdfFront : public _clsQORPdfFront {
 public:
  clsQORPdfFront();

  std::string typeName() const override { return "clsQORPdfFront"; }
  int32_t idOfName(const std::string& name) override;
  rt::Variant invoke(int32_t dispid, rt::InvokeKind kind, std::vector<rt::Variant>& args) override;

  std::string get_DrumethVersion() override { return f.DrumethVersion; }
  void put_DrumethVersion(const std::string& v) override { f.DrumethVersion = v; }
  bool get_Enabled() override { return f.Enabled; }
  void put_Enabled(bool v) override { f.Enabled = v; }
  int16_t get_ConfidenceThreshold() override { return f.ConfidenceThreshold; }
  // Stores any number, even 500. The range is tested only in SetupValidate, and SetupSave does not
  // call that itself.
  void put_ConfidenceThreshold(int16_t v) override { f.ConfidenceThreshold = v; }
  rt::Ref<qorlib::_QORLink> get_AuthorHeaderLink() override { return linkRecord(author()); }
  // Holds the caller's object and not a copy of its parts, so later changes to that object show in
  // what SetupSave writes.
  void putref_AuthorHeaderLink(qorlib::_QORLink* v) override { author().record = v; }
  rt::Ref<qorlib::_QORLink> get_TitleHeaderLink() override { return linkRecord(title()); }
  void putref_TitleHeaderLink(qorlib::_QORLink* v) override { title().record = v; }
  rt::Ref<qorlib::_QORLink> get_SubjectHeaderLink() override { return linkRecord(subject()); }
  void putref_SubjectHeaderLink(qorlib::_QORLink* v) override { subject().record = v; }
  rt::Ref<qorlib::_QORLink> get_KeywordsHeaderLink() override { return linkRecord(keywords()); }
  void putref_KeywordsHeaderLink(qorlib::_QORLink* v) override { keywords().record = v; }
  bool get_LowOCRConfidence() override { return f.LowOCRConfidence; }
  void put_LowOCRConfidence(bool v) override { f.LowOCRConfidence = v; }
  bool get_WordNotInDictionary() override { return f.WordNotInDictionary; }
  void put_WordNotInDictionary(bool v) override { f.WordNotInDictionary = v; }
  bool get_LowFontConfidence() override { return f.LowFontConfidence; }
  void put_LowFontConfidence(bool v) override { f.LowFontConfidence = v; }
  std::string get_AuthorHeaderValue() override { return f.AuthorHeaderValue; }
  void put_AuthorHeaderValue(const std::string& v) override { f.AuthorHeaderValue = v; }
  std::string get_TitleHeaderValue() override { return f.TitleHeaderValue; }
  void put_TitleHeaderValue(const std::string& v) override { f.TitleHeaderValue = v; }
  std::string get_SubjectHeaderValue() override { return f.SubjectHeaderValue; }
  void put_SubjectHeaderValue(const std::string& v) override { f.SubjectHeaderValue = v; }
  std::string get_KeywordsHeaderValue() override { return f.KeywordsHeaderValue; }
  void put_KeywordsHeaderValue(const std::string& v) override { f.KeywordsHeaderValue = v; }
  int32_t get_OutputFormatType() override { return f.OutputFormatType; }
  void put_OutputFormatType(int32_t v) override { f.OutputFormatType = v; }
  int32_t get_Language() override { return f.Language; }
  void put_Language(int32_t v) override { f.Language = v; }
  int32_t get_Accuracy() override { return f.Accuracy; }
  void put_Accuracy(int32_t v) override { f.Accuracy = v; }
  bool get_MixedCase() override { return f.MixedCase; }
  void put_MixedCase(bool v) override { f.MixedCase = v; }
  bool get_Orientation0() override { return f.Orientation0; }
  void put_Orientation0(bool v) override { f.Orientation0 = v; }
  bool get_Orientation90() override { return f.Orientation90; }
  void put_Orientation90(bool v) override { f.Orientation90 = v; }
  bool get_Orientation180() override { return f.Orientation180; }
  void put_Orientation180(bool v) override { f.Orientation180 = v; }
  bool get_Orientation270() override { return f.Orientation270; }
  void put_Orientation270(bool v) override { f.Orientation270 = v; }
  std::string get_PageContent() override { return f.PageContent; }
  void put_PageContent(const std::string& v) override { f.PageContent = v; }
  std::string get_Languages() override { return f.Languages; }
  void put_Languages(const std::string& v) override { f.Languages = v; }
  std::string get_Dictionary() override { return f.Dictionary; }
  void put_Dictionary(const std::string& v) override { f.Dictionary = v; }
  std::string get_Workflow() override { return f.Workflow; }
  void put_Workflow(const std::string& v) override { f.Workflow = v; }
  bool get_MixedAlphaNumeric() override { return f.MixedAlphaNumeric; }
  void put_MixedAlphaNumeric(bool v) override { f.MixedAlphaNumeric = v; }
  bool get_NumericOnly() override { return f.NumericOnly; }
  void put_NumericOnly(bool v) override { f.NumericOnly = v; }
  bool get_CreateThumbnails() override { return f.CreateThumbnails; }
  void put_CreateThumbnails(bool v) override { f.CreateThumbnails = v; }
  bool get_EmbedFonts() override { return f.EmbedFonts; }
  void put_EmbedFonts(bool v) override { f.EmbedFonts = v; }
  bool get_EnableLinks() override { return f.EnableLinks; }
  void put_EnableLinks(bool v) override { f.EnableLinks = v; }
  bool get_EnableStructure() override { return f.EnableStructure; }
  void put_EnableStructure(bool v) override { f.EnableStructure = v; }
  bool get_AutoPageRotate() override { return f.AutoPageRotate; }
  void put_AutoPageRotate(bool v) override { f.AutoPageRotate = v; }
  std::string get_WorkgroupHub() override { return f.WorkgroupHub; }
  void put_WorkgroupHub(const std::string& v) override { f.WorkgroupHub = v; }
  std::string get_WatchedFolder() override { return f.WatchedFolder; }
  void put_WatchedFolder(const std::string& v) override { f.WatchedFolder = v; }
  std::string get_OutputFolder() override { return f.OutputFolder; }
  void put_OutputFolder(const std::string& v) override { f.OutputFolder = v; }
  std::string get_OutputMachine() override { return f.OutputMachine; }
  void put_OutputMachine(const std::string& v) override { f.OutputMachine = v; }
  int32_t get_InputImageType() override { return f.InputImageType; }
  void put_InputImageType(int32_t v) override { f.InputImageType = v; }
  bool get_WaitForPDFStatus() override { return f.WaitForPDFStatus; }
  void put_WaitForPDFStatus(bool v) override { f.WaitForPDFStatus = v; }
  bool get_DeleteHungDoc() override { return f.DeleteHungDoc; }
  void put_DeleteHungDoc(bool v) override { f.DeleteHungDoc = v; }
  // SetupValidate picks the error code itself and asks this object only for the message text.
  rt::Ref<_clsQORPdfGlobal> get_pdfGlobal() override;
  void putref_pdfGlobal(_clsQORPdfGlobal* v) override { m_pdfGlobal = v; }

  // Returns an empty variant when every rule holds and otherwise raises the first failure. With
  // version 3, a hub and a watched folder set but output folder and workflow both empty, the
  // output folder is reported.
  rt::Variant SetupValidate() override;
  // A null cp raises before anything is written, while a null lks only skips the header links.
  void SetupSave(orvane::ReleaseCustomProperties* cp, orvane::ReleaseLinks* lks) override;
  // A null cp does not raise here: it counts as a failed load and restores the defaults. After
  // such a failure links and values are not read. A null lks or vals skips just its own stage.
  void SetupLoad(orvane::ReleaseCustomProperties* cp, orvane::ReleaseLinks* lks,
                 orvane::ReleaseValues* vals) override;
  // SetupLoad calls this with the fields half read. It reads DrumethVersion before the other keys,
  // so the version found in the setup is normally in place by then.
  void RestoreDefaults() override;

 private:
  static const rt::DispatchMap<clsQORPdfFront>& members();
  // The index must match the order in which m_links is filled, or a link would be saved under
  // another header's name.
  HeaderLinkSlot& author() { return m_links[0]; }
  HeaderLinkSlot& title() { return m_links[1]; }
  HeaderLinkSlot& subject() { return m_links[2]; }
  HeaderLinkSlot& keywords() { return m_links[3]; }
  // The slot's record, created with the link record's own defaults on first use.
  static rt::Ref<qorlib::_QORLink> linkRecord(HeaderLinkSlot& slot);
  // Unlinks every header link record: no source, its own name as destination.
  void resetHeaderLinks();

  // Keeps its values between calls. A successful load of version 2 leaves the fields stored only
  // for version 3 as they were.
  PdfFrontFields f;
  // In the order author, title, subject, keywords, in which every step that walks
  // the header links takes them.
  HeaderLinkSlot m_links[4];
  rt::Ref<_clsQORPdfGlobal> m_pdfGlobal;
};

}  // namespace pdfserv
