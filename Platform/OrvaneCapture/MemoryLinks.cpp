// The links of an in-memory release setup.
#include "Platform/OrvaneCapture/MemoryCollections.h"
#include "Platform/OrvaneCapture/ReleaseErrors.h"
#include "Platform/Runtime/Dispatch.h"

namespace orvane::memory {
namespace {

using V = std::vector<rt::Variant>;
using rt::arg;
using rt::Variant;

// Ties a source to a destination. Source and its type can be changed on a stored link; the
// destination cannot, because it is the key under which MemoryLinks finds the link.
class MemoryLink : public ReleaseLink {
 public:
  MemoryLink(std::string source, int32_t sourceType, std::string destination)
      : source_(std::move(source)), sourceType_(sourceType), destination_(std::move(destination)) {}

  std::string typeName() const override { return "ReleaseLink"; }
  std::string get_Source() override { return source_; }
  void put_Source(const std::string& value) override { source_ = value; }
  int32_t get_SourceType() override { return sourceType_; }
  void put_SourceType(int32_t value) override { sourceType_ = value; }
  std::string get_Destination() override { return destination_; }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<MemoryLink>& members() {
    static const rt::DispatchMap<MemoryLink> map = [] {
      rt::DispatchMap<MemoryLink> m;
      m.property(
          "Source", 1, [](MemoryLink& o, V&) { return Variant(o.source_); },
          [](MemoryLink& o, V&, const Variant& v) { o.source_ = rt::CStr(v); });
      // The conversion to a number comes before the assignment, so a value that is no number
      // raises and leaves the type as it was.
      m.property(
          "SourceType", 2, [](MemoryLink& o, V&) { return Variant(o.sourceType_); },
          [](MemoryLink& o, V&, const Variant& v) { o.sourceType_ = rt::CLng(v); });
      m.property("Destination", 3, [](MemoryLink& o, V&) { return Variant(o.destination_); });
      return m;
    }();
    return map;
  }

  std::string source_;
  int32_t sourceType_;
  std::string destination_;
};

// Holds at most one link per destination, while one source may feed several destinations. Setup
// code reaches it through the typed methods or by late-bound name; both ways end in the same list.
class MemoryLinks : public ReleaseLinks {
 public:
  std::string typeName() const override { return "ReleaseLinks"; }

  int32_t Count() override { return links_.count(); }
  // Text is looked up among the destinations, not the sources; a number is a position from 1.
  rt::Ref<ReleaseLink> Item(const Variant& key) override { return links_.item(key); }
  // Linking "Name" to "Col1" and then "Date" to "Col1" leaves one link, from "Date", in the place
  // of the first. The link returned is the stored one, so changes to its source show in the list.
  rt::Ref<ReleaseLink> Add(const std::string& source, int32_t sourceType, const std::string& destination) override {
    rt::Ref<ReleaseLink> link = rt::make<MemoryLink>(source, sourceType, destination);
    links_.put(link);
    return link;
  }
  // Closes the gap, so the numbers of the links behind it drop by one.
  void Remove(const Variant& key) override { links_.remove(key); }
  void RemoveAll() override { links_.clear(); }
  // Gives a copy of the references, which stays valid when links are added or removed while a
  // caller walks through it.
  std::vector<Variant> enumerate() override { return links_.enumerate(); }

  int32_t idOfName(const std::string& n) override { return members().idOfName(n); }
  Variant invoke(int32_t id, rt::InvokeKind k, V& a) override { return members().invoke(*this, id, k, a); }

 private:
  static const rt::DispatchMap<MemoryLinks>& members() {
    static const rt::DispatchMap<MemoryLinks> map = [] {
      rt::DispatchMap<MemoryLinks> m;
      m.method("Item", rt::DISPID_VALUE, [](MemoryLinks& o, V& a) { return Variant(o.Item(arg(a, 0))); });
      m.property("Count", 1, [](MemoryLinks& o, V&) { return Variant(o.Count()); });
      m.method("Add", 2, [](MemoryLinks& o, V& a) {
        // All three arguments are converted before Add runs, so one that cannot be converted
        // raises and leaves the links untouched.
        return Variant(o.Add(rt::CStr(arg(a, 0)), rt::CLng(arg(a, 1)), rt::CStr(arg(a, 2))));
      });
      m.method("Remove", 3, [](MemoryLinks& o, V& a) {
        // Handed on as it came, since the key's type tells a position from a destination.
        o.Remove(arg(a, 0));
        return Variant();
      });
      m.method("RemoveAll", 4, [](MemoryLinks& o, V&) {
        o.RemoveAll();
        return Variant();
      });
      return m;
    }();
    return map;
  }

  // Destinations are compared in exact letter case, so "Col1" and "col1" are two links. The name
  // given first appears in the error for a missing item.
  KeyedItems<ReleaseLink> links_{"ReleaseLinks", &ReleaseLink::get_Destination};
};

}  // namespace

// Each call makes a separate, empty list.
rt::Ref<ReleaseLinks> newLinks() { return rt::make<MemoryLinks>(); }

}  // namespace orvane::memory
