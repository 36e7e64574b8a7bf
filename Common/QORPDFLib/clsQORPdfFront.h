// The PDF settings of one document class, for either engine version: a flat record
// of fields, their defaults, the validation of a complete setting and their storage
// in a release setup. A setup panel holds one for its lifetime; the release entry
// makes one per document to read the settings at release time.
//
// A new object holds an empty version, False switches, zero numbers, empty texts
// and (on first use) four header-link records with empty texts and source type 0.
#pragma once

#include <cstdint>
#include <string>

#include "Common/QORLIB/clsQORLink.h"
#include "Common/QORPDFLib/clsQORPdfGlobal.h"
#include "Platform/OrvaneCapture/ReleaseCustomProperties.h"
#include "Platform/OrvaneCapture/ReleaseFields.h"
#include "Platform/OrvaneCapture/ReleaseLinks.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace pdfserv {

inline constexpr const char* kProgIdQORPdfFront = "QORPdfServ4.clsQORPdfFront";

// The header links' fixed destinations: the names under which the links are stored
// in a release setup and under which the document's header values arrive.
inline constexpr const char* kAuthorHeaderLink = "PDF Author Header Link";
inline constexpr const char* kTitleHeaderLink = "PDF Title Header Link";
inline constexpr const char* kSubjectHeaderLink = "PDF Subject Header Link";
inline constexpr const char* kKeywordsHeaderLink = "PDF Keywords Header Link";

namespace dispid_front {
// Field n (in the order of the interface below) has the identifier kFieldBase + n.
inline constexpr int32_t kFieldBase = 0x40030000;
inline constexpr int32_t SetupValidate = 0x60030000;
inline constexpr int32_t SetupSave = 0x60030001;
inline constexpr int32_t SetupLoad = 0x60030002;
inline constexpr int32_t RestoreDefaults = 0x60030003;
}  // namespace dispid_front

// Members in the order of the interface table: a get and a put (a set by reference
// for the object fields) per field, then the four methods.
class _clsQORPdfFront : public virtual rt::Object {
 public:
  // Engine version as text, "2" or "3" (DRUMETH_VERSION).
  virtual std::string get_DrumethVersion() = 0;                    // 0
  virtual void put_DrumethVersion(const std::string& value) = 0;
  virtual bool get_Enabled() = 0;                                  // 1
  virtual void put_Enabled(bool value) = 0;
  // Suspect confidence threshold in percent, valid 1 to 100.
  virtual int16_t get_ConfidenceThreshold() = 0;                   // 2
  virtual void put_ConfidenceThreshold(int16_t value) = 0;
  // The header-link records, created on first read; a set replaces the record
  // (Nothing: the next read creates a new one).
  virtual rt::Ref<qorlib::_QORLink> get_AuthorHeaderLink() = 0;    // 3
  virtual void putref_AuthorHeaderLink(qorlib::_QORLink* value) = 0;
  virtual rt::Ref<qorlib::_QORLink> get_TitleHeaderLink() = 0;     // 4
  virtual void putref_TitleHeaderLink(qorlib::_QORLink* value) = 0;
  virtual rt::Ref<qorlib::_QORLink> get_SubjectHeaderLink() = 0;   // 5
  virtual void putref_SubjectHeaderLink(qorlib::_QORLink* value) = 0;
  virtual rt::Ref<qorlib::_QORLink> get_KeywordsHeaderLink() = 0;  // 6
  virtual void putref_KeywordsHeaderLink(qorlib::_QORLink* value) = 0;
  virtual bool get_LowOCRConfidence() = 0;                         // 7
  virtual void put_LowOCRConfidence(bool value) = 0;
  virtual bool get_WordNotInDictionary() = 0;                      // 8
  virtual void put_WordNotInDictionary(bool value) = 0;
  virtual bool get_LowFontConfidence() = 0;                        // 9
  virtual void put_LowFontConfidence(bool value) = 0;
  // The header texts of the document being released (not settings).
  virtual std::string get_AuthorHeaderValue() = 0;                 // 10
  virtual void put_AuthorHeaderValue(const std::string& value) = 0;
  virtual std::string get_TitleHeaderValue() = 0;                  // 11
  virtual void put_TitleHeaderValue(const std::string& value) = 0;
  virtual std::string get_SubjectHeaderValue() = 0;                // 12
  virtual void put_SubjectHeaderValue(const std::string& value) = 0;
  virtual std::string get_KeywordsHeaderValue() = 0;               // 13
  virtual void put_KeywordsHeaderValue(const std::string& value) = 0;
  // Engine version 2: QOR_PDF_OUTPUT_FORMAT, QOR_PDF_LANGUAGE, QOR_PDF_ACCURACY.
  virtual int32_t get_OutputFormatType() = 0;                      // 14
  virtual void put_OutputFormatType(int32_t value) = 0;
  virtual int32_t get_Language() = 0;                              // 15
  virtual void put_Language(int32_t value) = 0;
  virtual int32_t get_Accuracy() = 0;                              // 16
  virtual void put_Accuracy(int32_t value) = 0;
  virtual bool get_MixedCase() = 0;                                // 17
  virtual void put_MixedCase(bool value) = 0;
  virtual bool get_Orientation0() = 0;                             // 18
  virtual void put_Orientation0(bool value) = 0;
  virtual bool get_Orientation90() = 0;                            // 19
  virtual void put_Orientation90(bool value) = 0;
  virtual bool get_Orientation180() = 0;                           // 20
  virtual void put_Orientation180(bool value) = 0;
  virtual bool get_Orientation270() = 0;                           // 21
  virtual void put_Orientation270(bool value) = 0;
  // Engine version 3: the texts of the setup panel's lists.
  virtual std::string get_PageContent() = 0;                       // 22
  virtual void put_PageContent(const std::string& value) = 0;
  virtual std::string get_Languages() = 0;                         // 23
  virtual void put_Languages(const std::string& value) = 0;
  virtual std::string get_Dictionary() = 0;                        // 24
  virtual void put_Dictionary(const std::string& value) = 0;
  virtual std::string get_Workflow() = 0;                          // 25
  virtual void put_Workflow(const std::string& value) = 0;
  virtual bool get_MixedAlphaNumeric() = 0;                        // 26
  virtual void put_MixedAlphaNumeric(bool value) = 0;
  virtual bool get_NumericOnly() = 0;                              // 27
  virtual void put_NumericOnly(bool value) = 0;
  virtual bool get_CreateThumbnails() = 0;                         // 28
  virtual void put_CreateThumbnails(bool value) = 0;
  virtual bool get_EmbedFonts() = 0;                               // 29
  virtual void put_EmbedFonts(bool value) = 0;
  virtual bool get_EnableLinks() = 0;                              // 30
  virtual void put_EnableLinks(bool value) = 0;
  virtual bool get_EnableStructure() = 0;                          // 31
  virtual void put_EnableStructure(bool value) = 0;
  virtual bool get_AutoPageRotate() = 0;                           // 32
  virtual void put_AutoPageRotate(bool value) = 0;
  virtual std::string get_WorkgroupHub() = 0;                      // 33
  virtual void put_WorkgroupHub(const std::string& value) = 0;
  virtual std::string get_WatchedFolder() = 0;                     // 34
  virtual void put_WatchedFolder(const std::string& value) = 0;
  virtual std::string get_OutputFolder() = 0;                      // 35
  virtual void put_OutputFolder(const std::string& value) = 0;
  virtual std::string get_OutputMachine() = 0;                     // 36
  virtual void put_OutputMachine(const std::string& value) = 0;
  // A QOR_IMAGE_FORMAT number, 995 to 998 for the hub.
  virtual int32_t get_InputImageType() = 0;                        // 37
  virtual void put_InputImageType(int32_t value) = 0;
  virtual bool get_WaitForPDFStatus() = 0;                         // 38
  virtual void put_WaitForPDFStatus(bool value) = 0;
  virtual bool get_DeleteHungDoc() = 0;                            // 39
  virtual void put_DeleteHungDoc(bool value) = 0;
  // The error-text object SetupValidate asks for its messages.
  virtual rt::Ref<_clsQORPdfGlobal> get_pdfGlobal() = 0;           // 40
  virtual void putref_pdfGlobal(_clsQORPdfGlobal* value) = 0;

  // Empty when the settings are valid; otherwise raises the first failing rule as
  // a QOR_ERR_PDFFRONTEND_ENUM code with the source "clsQORPdfFront.SetupValidate".
  // A version text that is no number raises the conversion error (13).
  virtual rt::Variant SetupValidate() = 0;
  // Adds every setting of the object's version as a custom property and each
  // header link that has a source to `lks` (Nothing: no links). A header link without
  // a source removes a link stored under its name before. Failures of the release
  // interface pass on unchanged. `cp` Nothing raises 91.
  virtual void SetupSave(orvane::ReleaseCustomProperties* cp, orvane::ReleaseLinks* lks) = 0;
  // Reads the settings; never raises. A missing key or bad value restores the
  // defaults of the version read so far and ends the load. Then, when given, copies
  // the header links from `lks` and reads the header values from `vals`.
  virtual void SetupLoad(orvane::ReleaseCustomProperties* cp, orvane::ReleaseLinks* lks,
                         orvane::ReleaseValues* vals) = 0;
  // Defaults of the common settings, of the version's settings ("2" or "3" exactly)
  // and of the header links; version, Enabled, header values, hub, folders,
  // machine and input image type stay.
  virtual void RestoreDefaults() = 0;
};

}  // namespace pdfserv
