// The grid's user-visible texts, by id.
#include "Common/QORLinksCtl/QORLinksCtl4Strings.h"

namespace qorlinks {

// Callers pass ids as literal numbers, so an id changed here must change at each call too. One
// entry can serve several controls: 3704 captions both the Delete button and the Delete menu item,
// so rewording it alters both.
const rt::StringTable& strings() {
  // Built on the first call and kept until the program ends. An ampersand marks the access key, as
  // E in "D&elete". The 254 in 3742 and 3743 is typed by hand and must follow kMaxText.
  static const rt::StringTable table{
      {3703, "A&dd"},
      {3704, "D&elete"},
      {3705, "Dele&te All"},
      {3706, "Move"},
      {3707, "(none)"},
      {3709, "&Orvane Capture Values"},
      {3710, "&Batch Fields"},
      {3711, "&Custom Constants"},
      {3713, "&Document ID"},
      {3714, "&Index Fields"},
      {3715, "&Text Constant"},
      {3716, "&Unlink Field"},
      {3717, "Maximum number of links has been reached. Unable to add more."},
      {3718, "Copyright (c) 2024 Qor Systems. All rights reserved."},
      {3719, "A caption must be supplied when the AutoCaptionSeq property is set to false."},
      {3720, "Add Index Value"},
      {3721, "Bad Index"},
      {3722, "Batch Description"},
      {3723, "CurrentLink"},
      {3724, "Custom Menu Item"},
      {3725, "Delete All Index Values"},
      {3726, "Delete Index Value"},
      {3727, "Document ID"},
      {3728, "Duplicate destination key"},
      {3729, "Error"},
      {3730, "FieldName"},
      {3732, "Invalid menu item specified"},
      {3734, "LinkCaption"},
      {3735, "LinkText"},
      {3736, "Menu Normal"},
      {3739, "Show Menu"},
      {3740, "Illegal value"},
      {3741, "Invalid SourceType"},
      {3742, "Destination too long: 254 characters max."},
      {3743, "Source too long: 254 characters max."},
  };
  // The table is static, so the reference stays valid after the return.
  return table;
}

}  // namespace qorlinks
