// The settings a release hands its back end, in the order the engines list them.
#include "Common/QORPDFLib/ReleaseSettings.h"

namespace pdfserv {

// Copies the settings one by one into public fields of the back end, branching on its engine
// version and finishing with the header values both engines share. The values are those at the
// time of the call: a later change to the settings does not reach the back end, so the copy has to
// come before the engine run.
void CopySettingsToBack(_clsQORPdfFront& settings, int32_t documentId, clsQORPdfBack& back) {
  // The version must already be set: any value but 2, even the field's initial 0, takes the hub
  // branch.
  if (back.DrumethVersion == 2) {
    back.Language = settings.get_Language();
    back.Orientation0 = settings.get_Orientation0();
    back.Orientation90 = settings.get_Orientation90();
    back.Orientation180 = settings.get_Orientation180();
    back.Orientation270 = settings.get_Orientation270();
    back.OutputFormatType = settings.get_OutputFormatType();
    back.Accuracy = settings.get_Accuracy();
    back.LowFontConfidence = settings.get_LowFontConfidence();
    back.ConfidenceThreshold = settings.get_ConfidenceThreshold();
    back.LowOCRConfidence = settings.get_LowOCRConfidence();
    back.MixedCase = settings.get_MixedCase();
    back.WordNotInDictionary = settings.get_WordNotInDictionary();
  } else {
    back.PageContent = settings.get_PageContent();
    back.Languages = settings.get_Languages();
    back.Dictionary = settings.get_Dictionary();
    back.Workflow = settings.get_Workflow();
    // This setting and the next three are also copied in the local branch, so a change to their
    // handling belongs in both places.
    back.LowOCRConfidence = settings.get_LowOCRConfidence();
    back.ConfidenceThreshold = settings.get_ConfidenceThreshold();
    back.LowFontConfidence = settings.get_LowFontConfidence();
    back.WordNotInDictionary = settings.get_WordNotInDictionary();
    back.MixedAlphaNumeric = settings.get_MixedAlphaNumeric();
    back.NumericOnly = settings.get_NumericOnly();
    back.CreateThumbnails = settings.get_CreateThumbnails();
    back.EmbedFonts = settings.get_EmbedFonts();
    back.EnableLinks = settings.get_EnableLinks();
    back.EnableStructure = settings.get_EnableStructure();
    back.AutoPageRotate = settings.get_AutoPageRotate();
    back.WorkgroupHub = settings.get_WorkgroupHub();
    back.WatchedFolder = settings.get_WatchedFolder();
    back.OutputFolder = settings.get_OutputFolder();
    back.OutputMachine = settings.get_OutputMachine();
    // The id comes from the caller, not from the settings; the local branch leaves OCDocID as it
    // was.
    back.OCDocID = documentId;
    back.WaitForPDFStatus = settings.get_WaitForPDFStatus();
    back.DeleteOnHung = settings.get_DeleteHungDoc();
  }
  back.AuthorHeaderValue = settings.get_AuthorHeaderValue();
  back.TitleHeaderValue = settings.get_TitleHeaderValue();
  back.SubjectHeaderValue = settings.get_SubjectHeaderValue();
  back.KeywordsHeaderValue = settings.get_KeywordsHeaderValue();
}

}  // namespace pdfserv
