// The release-setup editor's string table.
#include "Tools/ZUDViewer-OC5/ZudViewerStrings.h"

#include "Platform/Runtime/StringTable.h"

namespace zudviewer {

const std::string& loadText(int32_t id) {
  static const rt::StringTable table{
      {12, "Are you sure you want to quit?"},
      {98, "&Exit"},
      {99, "&File"},
      {104, "Add"},
      {105, "&Apply"},
      {106, "Apply complete."},
      {107, "A&uto-publish"},
      {109, "Bat&ch:"},
      {110, "BatchDefDescription:"},
      {111, "BatchDefName:"},
      {112, "BatchFields:"},
      {113, "BatchVariableNames:"},
      {114, "Cancel"},
      {115, "ZUDViewer"},
      {120, "ConnectString:"},
      {121, "Custom &Properties"},
      {122, "Delete"},
      {123, "DocClassName:"},
      {125, "D&ocument:"},
      {126, "Enter the DESTINATION for the new item"},
      {127, "E&xit"},
      {130, "ImageFilePath:"},
      {131, "ImageType:"},
      {134, "IndexFields:"},
      {136, "&Key:"},
      {137, "&Links"},
      {140, "New"},
      {141, "New Custom Property"},
      {142, "Nothing to delete"},
      {143, "Password:"},
      {148, "&Revert to last Apply"},
      {151, "Skip first page"},
      {152, "&Standard Properties"},
      {153, "Starting APPLY."},
      {154, "Starting publish."},
      {155, "StorageType:"},
      {156, "TableName:"},
      {157, "TextFilePath:"},
      {160, "UserName:"},
      {161, "&Value:"},
      {162, "You have unsaved changes. Are you sure you want to exit?"},
      {163, "You have unsaved changes. Would you like to apply them?"},
      {164,
       "Cannot find any batch classes with associated document classes in the Orvane Capture 3.0 database."
       "\n\r\n\r"
       "Use the Orvane Capture 3.0 Administration module to set up and publish batch classes, document classes, "
       "form types and release scripts."
       "\r\n\r\n"
       "ZUDViewer will now be terminated."},
      {166, "&Release"},
      {167, "Allow import of non-image &files"},
      {168, "Release version:"},
      {169, "Setup version:"},
      {170, "A custom property with the key \"%1\" already exists (\"%2\"). Keys differing only in letter case "
            "name the same property.\r\n\r\nReplace it with the new key and value?"},
      {171, "The capture database %1 does not exist.\r\n\r\nStart the batch runner (zudrunner) once to create "
            "it, or name an existing database with QOR_CAPTURE_DB.\r\n\r\nZUDViewer will now be terminated."},
      {172, "The login was cancelled, so the capture database cannot be opened.\r\n\r\n"
            "ZUDViewer will now be terminated."},
      {173, "ZUDViewer cannot start: "},
      {174, "StorageType must be a whole number, such as 0."},
  };
  return table.load(id);
}

}  // namespace zudviewer
