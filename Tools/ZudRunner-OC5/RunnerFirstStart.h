// A first start on a capture database that does not exist yet: the runner offers
// to create it with sample content, so that there is something to work with. The
// first user is the person's own entry (no built-in user or password).
#pragma once

#include <optional>
#include <string>

#include "Platform/OrvaneCapture/CaptureDbSeed.h"
#include "Tools/ZudRunner-OC5/clsOrvaneWrapper.h"

namespace zud {

// The sample content: the batch class "Sample Documents" (document classes
// "Invoices" and "Letters" with their form types, scan and release queues), the
// release scripts "PDF Release" and "Text Release", and a PDF release setup for
// each document class.
void addSampleContent(const std::string& databasePath);
// The same into a database being made; the release folder lies beside `databasePath`.
void addSampleContent(orvane::CaptureDbSeed& seed, const std::string& databasePath);

// Where the sample content's PDF release writes its PDFs: "released" beside the database.
std::string sampleReleaseFolder(const std::string& databasePath);

// When no database file is at `databasePath`: asks whether to create one with the
// sample content; on Yes asks for the administrator's user name and password with
// the login dialog, creates the file with that user (its password kept only as a
// salted hash) and the sample content, and hands that entry back in `administrator`
// (the start logs in with it rather than asking again). Returns false when the
// person declined or cancelled (nothing is created); true when the database is there.
// A folder at `databasePath` raises ORV_E_DATABASE naming it, before any question.
// Before the question, the files a first start that ended halfway left beside the
// path are removed (CaptureDb::removeLeftovers), so that a No leaves none behind.
bool offerNewDatabase(const std::string& databasePath, std::optional<LoginCredentials>& administrator);

}  // namespace zud
