// The release setup data backed by the capture database: Open loads a release
// setup of a batch class and document class from the admin database, Commit
// stores its standard properties, custom properties and links there (in one
// savepoint, so a failure stores nothing and a caller's transaction stays open).
//
// Before Open the object is the in-memory setup (MemoryRelease.h), whose fill-in
// members it also answers; Open with anything but a database's objects returns
// ORV_OPEN_NO_DATABASE.
#pragma once

#include "Platform/OrvaneCapture/ReleaseSetupData.h"

namespace orvane {

// Status of Open: the release setup given is not the one of that batch class and
// document class, or the document class is not part of the batch class.
inline constexpr int32_t ORV_OPEN_NOT_FOUND = 2;

rt::Ref<ReleaseSetupData> newDbReleaseSetupData();

}  // namespace orvane
