// The checks a hub passes before the notifier works on it.
#pragma once

#include <cstdint>
#include <string>

namespace notifier {

// The text written into the write-test file.
inline constexpr const char* kWriteTestText = "This is only a test";

// Whether `hub` can serve as a hub: Success, HubPathEmpty for an empty path, or
// WrongVersion when the folder tested is missing or not a folder (the hub itself;
// for a network path, one that begins with two separators, its WORKFLOWS folder)
// or, with `writeTest`, when the write-test file <computer>.TST cannot be created
// and written in the hub. The test file is deleted again.
int32_t ValidateHub(const std::string& hub, bool writeTest);

// Whether `workflow` is a workflow of the hub: the hub check without the write
// test (its failure passed on), then the workflow's queue table must exist
// (NoSuchWorkflow, also for a name that is not a plain path component).
int32_t CheckWorkflow(const std::string& hub, const std::string& workflow);

}  // namespace notifier
