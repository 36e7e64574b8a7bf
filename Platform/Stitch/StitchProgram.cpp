#include "Platform/Stitch/StitchProgram.h"

#include <exception>
#include <optional>

#include "Platform/Runtime/Error.h"
#include "Platform/Stitch/PdfMerge.h"
#include "Platform/Stitch/StitchAnswer.h"
#include "Platform/Stitch/StitchRequest.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"

namespace stitch {

namespace {

// The parts are named by the request and looked for in the folder the program
// runs in: the request's folder field holds at most 150 characters and may be
// cut, while the back end always starts the program in that folder.
MergeOutcome mergeAsRequested(const std::string& folder) {
  std::string requestPath = sys::joinPath(folder, kRequestFile);
  if (!sys::fileExists(requestPath)) return {StitchResult::BadRequest, "Request file missing"};
  std::optional<StitchRequest> request;
  try {
    request = parseRequest(sys::readFile(requestPath));
  } catch (const rt::Error&) {
    return {StitchResult::BadRequest, "Request file could not be read"};
  }
  if (!request) return {StitchResult::BadRequest, "Request malformed"};
  return appendPdf(sys::joinPath(folder, request->first), sys::joinPath(folder, request->second));
}

}  // namespace

StitchResult runStitch(const std::string& folder) {
  MergeOutcome outcome;
  try {
    outcome = mergeAsRequested(folder);
  } catch (const std::exception&) {
    outcome = {StitchResult::WriteFailed, "General failure"};
  }
  try {
    sys::writeFile(sys::joinPath(folder, kAnswerFile), encodeAnswer(outcome.result, outcome.note));
  } catch (const std::exception&) {
    return StitchResult::WriteFailed;
  }
  return outcome.result;
}

}  // namespace stitch
