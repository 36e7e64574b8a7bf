// The merge of part files through the outside merge program stitch.exe: two
// files per run, pairwise in rounds, spoken to through a request, an answer and a
// semaphore file in the working directory.
//
// The program expects the working directory to be its current folder, so the
// merge makes it the process's current folder and restores the previous one
// afterwards, also on failure. The current folder is process-wide: another
// thread's relative paths would resolve against it meanwhile. The back end
// itself therefore uses only absolute paths here, and starts the program with
// the folder given explicitly.
#include "Common/QORPDFLib/PdfBackErrors.h"
#include "Common/QORPDFLib/QORPdfServ4Strings.h"
#include "Common/QORPDFLib/clsQORPdfBack.h"
#include "Common/QORPDFLib/frmPDFStatus.h"
#include "Platform/Runtime/Apartment.h"
#include "Platform/Runtime/Convert.h"
#include "Platform/Runtime/Error.h"
#include "Platform/Stitch/StitchAnswer.h"
#include "Platform/Stitch/StitchProtocol.h"
#include "Platform/Stitch/StitchRequest.h"
#include "Platform/System/FileSystem.h"
#include "Platform/System/Path.h"
#include "Platform/System/Process.h"

namespace pdfserv {
namespace {

constexpr int64_t kWaitSliceMs = 500;

std::string partName(const std::string& prefix, int32_t n) {
  return prefix + rt::Format(rt::Variant(n), "000") + ".pdf";
}

void showCombineProgress(int32_t done, int32_t total) {
  frmPDFStatus& status = frmPDFStatus::instance();
  std::string progress = std::to_string(done) + strings().load(text::kProgressOf) + std::to_string(total);
  status.SetCaptions(strings().load(text::kCombiningFiles), progress);
  status.Show(forms::vbModeless);
}

void unloadStatusForm() { forms::Unload(frmPDFStatus::instance()); }

}  // namespace

bool clsQORPdfBack::StitchPresent() {
  m_strOrvanePath = GetOrvanePath();
  return !m_strOrvanePath.empty() && sys::fileExists(m_strOrvanePath + stitch::kProgramName);
}

void clsQORPdfBack::CombinePDF(std::string folder, const std::string& prefix, int32_t partCount,
                               const std::string& outputName) {
  if (m_bCombineInProgress) RaiseBackEnd(back::code::CombineInProgress, "CombinePDF");
  const std::string previous = sys::currentFolder();
  try {
    sys::setCurrentFolder(folder);
    m_bCombineInProgress = true;
    if (folder.empty() || folder.back() != '/') folder += '/';
    PartFilesExist(folder, prefix, partCount);

    // Round r merges part j with part j + 2^(r-1), for j = 1, 1 + 2^r, ...;
    // after the last round part 1 holds the whole document (N - 1 merges).
    int32_t merges = 0;
    for (int64_t half = 1;; half *= 2) {
      const int64_t step = half * 2;
      for (int64_t j = 1; j <= partCount; j += step) {
        const int64_t k = j + half;
        if (k > partCount) break;
        ++merges;
        showCombineProgress(merges, partCount - 1);
        PrynsPDF(folder, partName(prefix, static_cast<int32_t>(j)), partName(prefix, static_cast<int32_t>(k)));
        rt::DoEvents();
        const std::string merged = folder + partName(prefix, static_cast<int32_t>(k));
        if (sys::fileExists(merged)) sys::deleteFile(merged);
      }
      if (step > partCount) break;
    }

    const std::string output = folder + outputName;
    if (sys::fileExists(output)) sys::deleteFile(output);
    sys::moveFile(folder + partName(prefix, 1), output);
  } catch (const rt::Error&) {
    m_bCombineInProgress = false;
    try {
      sys::setCurrentFolder(previous);
      unloadStatusForm();
    } catch (const rt::Error&) {
    }
    throw;
  }
  m_bCombineInProgress = false;
  sys::setCurrentFolder(previous);
  unloadStatusForm();
}

void clsQORPdfBack::PartFilesExist(const std::string& folder, const std::string& prefix, int32_t partCount) {
  for (int32_t n = 1; n <= partCount; ++n)
    if (!sys::fileExists(folder + partName(prefix, n))) RaiseBackEnd(back::code::PartFilesMissing, "PartFilesExist");
}

void clsQORPdfBack::PrynsPDF(const std::string& folder, const std::string& first, const std::string& second) {
  const std::string program = GetOrvanePath() + stitch::kProgramName;
  // The protocol files lie in the working directory, the merge's current folder.
  const std::string dir = sys::lexicallyNormal(folder);
  if (sys::fileExists(sys::joinPath(dir, stitch::kSemaphoreFile)))
    RaiseBackEnd(back::code::SemaphorePresent, "PrynsPDF");
  stitch::writeRequest(dir, first, second, folder);
  ExecCmdWait(program);

  const std::string answerPath = sys::joinPath(dir, stitch::kAnswerFile);
  if (!sys::fileExists(answerPath)) rt::raise(back::code::AnswerMissing, "clsQORPdfBack.PrynsPDF", "1010");
  const std::string answer = sys::readFile(answerPath);
  sys::deleteFile(answerPath);
  const std::optional<int32_t> result = stitch::answerResult(answer);
  // An answer without a second field is read past its end, as the original's reader would.
  if (!result) rt::raise(62, "clsQORPdfBack.PrynsPDF", "Input past end of file");
  switch (*result) {
    case 0:
      return;
    case 1:
    case 3:
    case 4:
    case 8:
    case 9:
      RaiseBackEnd(back::kBase + *result, "PrynsPDF");
    default:
      RaiseBackEnd(back::code::StitchUnknown, "PrynsPDF");
  }
}

void clsQORPdfBack::ExecCmdWait(const std::string& cmdline) {
  std::shared_ptr<sys::Process> process;
  try {
    // The command line is the program's path alone: started without a shell,
    // so nothing in it can add a command.
    process = sys::Process::start({cmdline}, sys::ProcessOptions{sys::currentFolder(), true});
  } catch (const rt::Error& e) {
    rt::raise(e.number(), "clsQORPdfBack.ExecCmdWait", "Error creating process: " + cmdline);
  }
  // No overall limit: the merge of a large document takes as long as it takes.
  while (!process->wait(kWaitSliceMs)) rt::DoEvents();
}

}  // namespace pdfserv
