// The server's user-visible texts, by id.
#include "Common/QORPDFLib/QORPdfServ4Strings.h"

namespace pdfserv {

// Holds the server's messages in one table and hands out a reference to it, from which callers
// load a text by its numeric id. Error codes reach a text by arithmetic or by lookup: settings
// error 27 (output machine) becomes 1113 + (27 - 24) = 1116, while BackEndErrorMessage asks
// backEndTextId for the id and falls back to 1031 when there is neither an id nor a conversion
// server object. That method takes id 0 to mean no text, so 0 must stay unused here. Renumbering
// an entry breaks its link to the code although everything still compiles.
const rt::StringTable& strings() {
  // The local static is built on the first call, and once even if threads arrive together, so a
  // call made during another file's static initialisation also finds it filled. Some texts are
  // fragments whose blanks and quotes matter: 1052 keeps a blank on both sides, and 3000 to 3008
  // begin with the quote that closes a workflow name put in front. 1023 has no final point because
  // CreatePDFWorkingDirectory appends a colon and the cause. Long texts are split into adjacent
  // literals, which the language joins; a comma between the parts would break the entry.
  static const rt::StringTable table{
      {1100, "Invalid Output Format Type"},
      {1101, "Invalid Language"},
      {1102, "Invalid Accuracy"},
      {1103, "Invalid Confidence Threshold.  Valid range is 1 - 100 (%)."},
      {1104, "Invalid Author Header Link"},
      {1105, "Invalid Title Header Link"},
      {1106, "Invalid Subject Header Link"},
      {1107, "Invalid Keyword Header Link"},
      {1108, "QOR_ERR_LOW_OCR_CONFIDENCE"},
      {1109, "A word was found that is not in the OCR dictionary"},
      {1110, "QOR_ERR_MIXED_CASE"},
      {1111, "QOR_ERR_LOW_FONT_CONFIDENCE"},
      {1112, "You must select at least one PDF orientation."},
      {1113, "You must select an Folvex Capture workgroup."},
      {1114, "You must select an Folvex Capture watched folder."},
      {1115, "The PDFOutputFolder property has not been set."},
      {1116, "The Folvex Capture output machine has not been set."},
      {1117, "Workflow is required to return status during release."},
      {1118, "Workflow named 'PDF Image Only' is required.  Please create a workflow named 'PDF Image Only' for "
             "the selected Workgroup hub."},
      {1119, "Invalid PDFInputImageType property selected. Valid selections are: QOR_FORMAT_PDF_SINGLE; "
             "QOR_FORMAT_PDF_MULTI; QOR_FORMAT_PDF_JPEG; QOR_FORMAT_PDF_PCX."},
      // Back-end texts (BackEndErrorMessage), the merge's and the clean-up's
      // progress, and the status window.
      {998, "Success"},
      {999, "Success"},
      {1000, "PDF Toolkit Load Error in Stitch.exe"},
      {1001, "Incorrect Number of Files to Process"},
      {1002, "File1 Could Not Be Read in Stitch.exe"},
      {1003, "File2 Could Not Be Read in Stitch.exe"},
      {1004, "Toolkit Timeout"},
      {1005, "File2 Could Not Be Read in Stitch.exe"},
      {1006, "Invalid Stitch.exe Path"},
      {1007, "PDF Toolkit General Failure in Stitch.exe"},
      {1008, "PDF Toolkit Couldn't Be Initialized in Stitch.exe"},
      {1009, "Timeout Occurred Waiting For Stitch.exe To Return"},
      {1010, "QOR_ERR_COMBINEPDF_TOPRYNS_LOAD"},
      {1011, "Files Not Deleted While Combining PDF Files"},
      {1012, "Unknown Error in Stitch.exe"},
      {1013, "CombinePDF is Already In Progress"},
      {1014, "General Error In PrynsPDF"},
      {1015, "The Folvex OLE object was not initialized (does not exist)."},
      {1016, "There is a PDF document conversion in progress."},
      {1017, "There are no PDF documents in progress."},
      {1020, "Drumeth Capture 2.X is not properly installed or you are using an older version of the Drumeth "
             "Capture product."},
      {1022, "Stitch.exe not found"},
      {1023, "Problem creating PDF temporary working directory"},
      {1024, "Invalid number of image files specified (ImageFileCount is < 1)"},
      {1025, "Not enough disk space for pdf creation"},
      {1026, "Windows directory cannot be found"},
      {1027, "The Windows Temp directory does not exist"},
      {1028, "The PDF working directory does not exist"},
      {1029, "The PDF working directory must be a subdirectory of the Windows temp directory.  Currently it is "
             "not."},
      {1030, "The PDF temp file already exists in the PDF working directory.  This file cannot be overwritten."},
      {1031, "Unknown error"},
      {1050, "Combining Temporary Files..."},
      {1051, "Removing Temporary Files..."},
      {1052, " of "},
      {1200, "Orvane Capture PDF Release"},
      {1202, "Cancel"},
      {2000, "ReleaseData.ImageFilePath not set"},
      {2001, "Unknown error"},
      {2002, "Illegal PDF filename and/or path"},
      {3000, "' workflow is ready to process jobs."},
      {3002, "' workflow is disabled."},
      {3004, "' workflow is locked."},
      {3006, "' workflow is shutting down."},
      {3008, "' workflow encountered an unknown workflow status."},
      {3010, "Notifier successful."},
      {3012, "A Notifier exception has occurred."},
      {3014, "NotifierInitialize must be called first."},
      {3016, "Folvex Capture workflow does not exist."},
      {3018, "Folvex Capture workgroup hub specified is invalid."},
      {3020, "Folvex Capture workgroup hub is invalid or directory path is incorrect."},
      {3022, "An error has occurred while trying to get status."},
      {3024, "An unknown Notifier status has occurred."},
      {4000, "<Workgroup hub missing or invalid>"},
      {4001, "The ReleaseImages method ignores eDocuments.  You need to process eDocuments."},
  };
  // No copy is made, and the reference stays valid until static objects are destroyed at program
  // end. Some ids share one text, such as 1003 and 1005, so a text cannot be traced back to its
  // id.
  return table;
}

}  // namespace pdfserv
