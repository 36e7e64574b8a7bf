// The library's user-visible texts, by id.
#include "Common/QORLIB/QorLib4Strings.h"

namespace qorlib {

// Hands out the one table that holds the library's texts, found by numeric id. The table is built
// on the first call and the same object is returned on later ones, so a caller may keep the
// reference for as long as the program runs. Captions and dialog texts have ids from 1001, error
// texts from 10000. The ids are a contract with the code that loads them: the folder browser, for
// example, asks for 10013 through a constant of its own, so renumbering an entry here means
// changing its users too.
const rt::StringTable& strings() {
  // A function-local static is initialised once, even when two threads make the first call
  // together, and does not depend on the order in which other files' globals are set up. Some
  // texts are fragments: "About " and "Version " end in a space so that a name or number can
  // follow directly. In "&User name:" the ampersand marks U as the access key and is not meant to
  // be shown.
  static const rt::StringTable table{
      {1001, "Would you like to save the current settings?"},
      {1002, "and more..."},
      {1003, "About "},
      {1004, "Version "},
      {1005, "Save Settings"},
      {1006, "Logon Information"},
      {1007, "Enter a username and password that is valid for this system."},
      {1008, "Save this password in your password list"},
      {1009, "OK"},
      {1010, "Cancel"},
      {1011, "&User name:"},
      {1012, "&Password:"},
      {1013, "The system could not log you on. Make sure your user name is correct, then type your password again. Letters in passwords must be typed using the correct case. Make sure the Caps Lock key is not accidentally on."},
      {10000, "An unknown error occurred."},
      {10001, "QOR INTERNAL ERROR: You have passed in a path of less than 4 characters.  Such a path can only be an entire drive (e.g., C:\\).  RmDirRecursive() was specifically designed not to delete entire drives.  Please change the appropriate code."},
      {10002, "Invalid time format."},
      {10003, "QOR INTERNAL ERROR: You have attempted to use RmDirRecursive() to delete a relative path.  It is very dangerous to recursively delete relative paths.  Please find the place you made this call and make the path explict (e.g., change mydir to c:\\Program Files\\mydir)."},
      {10004, "QOR INTERNAL ERROR: You have reached an invalid case in a Select Case statement.  Please determine where the case is and ensure it is not entered."},
      {10005, "QOR INTERNAL ERROR: The specified property is read-only.  Locate the source of the error and remove the code that attempted this operation."},
      {10006, "QOR INTERNAL ERROR: You have attempted to use an object that is neither ReleaseData nor ReleaseSetupData to call a property from one of those objects.  Please update the code that attempted to use the method/property."},
      {10007, "The ProgID of the script you are attempting to upgrade is not supported for this script.  Please verify that you are upgrading from an Orvane Capture 2.x Brenmoor Release Script."},
      {10008, "The version number of the script you are attempting to upgrade is not supported for this script.  Please verify that you are upgrading from an Orvane Capture 2.x Brenmoor Release Script."},
      {10009, "The following Orvane Index Fields are not currently being used"},
      {10010, "The following Orvane Batch Fields are not currently being used"},
      {10011, "QOR INTERNAL ERROR: You attempted to set the Extra property of clsQORLogin to a value that is not present in ExtraList while the ExtraStyle property is QOR_EXTRA_STYLE_LIST. The active item in a drop down list can only be set to an item currently in the list."},
      {10012, "QOR INTERNAL ERROR: You attempted to set the Extra property of clsQORLogin when the ExtraStyle property is QOR_EXTRA_STYLE_NONE. With this setting there is no control to receive the value you attempted to set. Ensure that ExtraStyle is set to one of the other properties before setting extra."},
      {10013, "QOR INTERNAL ERROR: You attempted to display the browse dialog without setting the Owner property.  Find the code that displays the browse dialog and set the Owner property to correct this problem."},
      {10014, "QOR INTERNAL ERROR: You attempted to set the ExtraList property without first setting the the ExtraStyle property to either LIST or COMBO."},
      {10015, "QOR INTERNAL ERROR: You attempted to get or set the batch id and an error occurred."},
  };
  // Returned by const reference, so callers share the table without copying it and cannot alter a
  // text for one another.
  return table;
}

}  // namespace qorlib
