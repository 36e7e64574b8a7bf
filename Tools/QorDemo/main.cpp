// The pack's sample job on built-in data. For now it exercises what the pack has:
// it creates the trace log by program identifier, as a release script does, traces
// a small nested procedure and shows what reached the debug-output library.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Common/QORLIB/clsQORLog.h"
#include "Platform/Runtime/ClassRegistry.h"
#include "Platform/Runtime/Error.h"

namespace {

void tracedSample(qorlib::_clsQORLog& log) {
  log.FunctionEntryLog("ReleaseSample");
  log.VariableLog("strDocument", rt::Variant("OC42"));
  log.FunctionEntryLog("ExportPages");
  log.VariableLog("lPages", rt::Variant(int32_t{3}));
  log.FunctionExitLog("ExportPages", rt::Variant(true));
  log.ZERRLog(-5, std::string("sample.cpp"), 27);
  log.FunctionExitLog("ReleaseSample");
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  fs::path out = fs::temp_directory_path() / ("qordemo-trace-" + std::to_string(::getpid()) + ".txt");
  ::setenv("QOR_DEBUG_OUTPUT", out.c_str(), 1);
  try {
    auto log = rt::CreateObjectAs<qorlib::_clsQORLog>(qorlib::kProgIdQORLog);
    tracedSample(*log);
  } catch (const rt::Error& e) {
    std::cerr << "qordemo: error " << e.number() << " (" << e.source() << "): " << e.description() << "\n";
    return 1;
  }
  std::ifstream in(out, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  fs::remove(out);
  std::cout << "Trace lines received by the debug-output library:\n" << text.str();
  return 0;
}
