/*
 * Implements the error value that gets thrown, the standard texts for the runtime's own numbers,
 * and the two helpers that throw. Raising with only a number and source looks the description up
 * in the text table, while the other overload takes the caller's description unchanged. The error
 * keeps a ready-made message for what(), which has to be rebuilt whenever the number or
 * description it is composed from changes.
 */
#include "Platform/Runtime/Error.h"

#include <map>

namespace rt {

Error::Error(int32_t number, std::string source, std::string description, std::string helpFile,
             int32_t helpContext)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      helpFile_(std::move(helpFile)),
      helpContext_(helpContext) {
  rebuildWhat();
}

void Error::setDescription(std::string description) {
  description_ = std::move(description);
  rebuildWhat();
}

// The message is stored because what() is noexcept and returns a pointer, so the text must already
// exist and live as long as the error. Number 13 with its standard text gives "error 13: Type
// mismatch". The source is not part of it, which is why setSource needs no rebuild.
void Error::rebuildWhat() {
  what_ = "error " + std::to_string(number_) + ": " + description_;
}

std::string runtimeErrorText(int32_t number) {
  static const std::map<int32_t, std::string> texts = {
      {err::InvalidCall, "Invalid procedure call or argument"},
      {err::Overflow, "Overflow"},
      {err::OutOfMemory, "Out of memory"},
      {err::SubscriptOutOfRange, "Subscript out of range"},
      {err::DivisionByZero, "Division by zero"},
      {err::TypeMismatch, "Type mismatch"},
      {err::FileNotFoundDll, "Error in loading DLL"},
      {err::BadFileNameOrNumber, "Bad file name or number"},
      {err::FileNotFound, "File not found"},
      {err::FileAlreadyOpen, "File already open"},
      {err::DeviceIO, "Device I/O error"},
      {err::FileExists, "File already exists"},
      {err::DiskFull, "Disk full"},
      {err::BadFileName, "Bad file name"},
      {err::TooManyFiles, "Too many files"},
      {err::PermissionDenied, "Permission denied"},
      {err::PathFileAccess, "Path/File access error"},
      {err::PathNotFound, "Path not found"},
      {err::ObjectNotSet, "Object variable or With block variable not set"},
      {err::InvalidPattern, "Invalid pattern string"},
      {err::InvalidUseOfNull, "Invalid use of Null"},
      {err::InvalidPropertyValue, "Invalid property value"},
      {err::InvalidPropertyArrayIndex, "Invalid property array index"},
      {err::CannotCreateObject, "ActiveX component can't create object"},
      {err::NoSuchMember, "Object doesn't support this property or method"},
      {err::AutomationError, "Automation error"},
      {err::WrongArgumentCount, "Wrong number of arguments or invalid property assignment"},
      {err::EntryPointNotFound, "Specified DLL function not found"},
      {err::ObjectDisconnected, "The object invoked has disconnected from its clients."},
  };
  auto it = texts.find(number);
  return it != texts.end() ? it->second : "Application-defined or object-defined error";
}

// The help file stays empty and the help context 0, from the constructor's defaults.
void raise(int32_t number, const std::string& source) {
  throw Error(number, source, runtimeErrorText(number));
}

// The text table is not consulted here, so an empty description stays empty.
void raise(int32_t number, const std::string& source, const std::string& description) {
  throw Error(number, source, description);
}

}  // namespace rt
