// Creators of the library's classes, for its class list and for classes of the
// library that make each other.
#pragma once

#include "Platform/Runtime/Object.h"

namespace qorlib {

rt::Ref<rt::Object> newQORLog();
rt::Ref<rt::Object> newQORLibrary();
rt::Ref<rt::Object> newQORLink();
rt::Ref<rt::Object> newQORCustomPropertyHelper();
rt::Ref<rt::Object> newQORConstant();
rt::Ref<rt::Object> newQORAction();
rt::Ref<rt::Object> newQORIni();
rt::Ref<rt::Object> newQORInternational();
rt::Ref<rt::Object> newQORBrowse();
rt::Ref<rt::Object> newQORLogin();

}  // namespace qorlib
