// The read-only lists a release setup and a released document offer: index
// fields, batch fields, image types and the values of a document. Each list is
// enumerable (rt::Enumerable) in the order of the setup or document.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Collection.h"
#include "Platform/Runtime/Object.h"
#include "Platform/Runtime/Variant.h"

namespace orvane {

class ReleaseIndexField : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
};

class ReleaseBatchField : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
};

// One image format the capture product can export.
class ReleaseImageType : public virtual rt::Object {
 public:
  virtual std::string get_Description() = 0;
  virtual int32_t get_Type() = 0;
};

// One value of a released document; the capture product hands each link's value
// over under the link's destination.
class ReleaseValue : public virtual rt::Object {
 public:
  virtual std::string get_Name() = 0;
  virtual std::string get_Value() = 0;
};

// A read-only list of one kind of item. Item: by 1-based position (a number) or
// by key (a text, exact letter case: the name, or an image type's description);
// absent: ORV_E_ITEM_NOT_FOUND.
template <class T>
class ReleaseList : public rt::Enumerable {
 public:
  virtual int32_t Count() = 0;
  virtual rt::Ref<T> Item(const rt::Variant& key) = 0;
};

using ReleaseIndexFields = ReleaseList<ReleaseIndexField>;
using ReleaseBatchFields = ReleaseList<ReleaseBatchField>;
using ReleaseImageTypes = ReleaseList<ReleaseImageType>;
using ReleaseValues = ReleaseList<ReleaseValue>;

}  // namespace orvane
