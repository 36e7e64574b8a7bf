// The one exception type of the pack, and the runtime's own error numbers.
//
// Every failure that crosses a component boundary is an rt::Error carrying the
// number, source and description the caller sees (and a help file and context
// where the raiser gives them). Components name their own numbers as constants;
// the runtime's numbers below are those of the original language runtime.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace rt {

namespace err {
inline constexpr int32_t InvalidCall = 5;           // "Invalid procedure call or argument"
inline constexpr int32_t Overflow = 6;              // "Overflow"
inline constexpr int32_t OutOfMemory = 7;           // "Out of memory"
inline constexpr int32_t SubscriptOutOfRange = 9;   // "Subscript out of range"
inline constexpr int32_t DivisionByZero = 11;       // "Division by zero"
inline constexpr int32_t TypeMismatch = 13;         // "Type mismatch"
inline constexpr int32_t BadFileNameOrNumber = 52;  // "Bad file name or number"
inline constexpr int32_t FileNotFound = 53;         // "File not found"
inline constexpr int32_t FileAlreadyOpen = 55;      // "File already open"
inline constexpr int32_t DeviceIO = 57;             // "Device I/O error"
inline constexpr int32_t FileExists = 58;           // "File already exists"
inline constexpr int32_t DiskFull = 61;             // "Disk full"
inline constexpr int32_t BadFileName = 64;          // "Bad file name"
inline constexpr int32_t TooManyFiles = 67;         // "Too many files"
inline constexpr int32_t PermissionDenied = 70;     // "Permission denied"
inline constexpr int32_t PathFileAccess = 75;       // "Path/File access error"
inline constexpr int32_t PathNotFound = 76;         // "Path not found"
inline constexpr int32_t ObjectNotSet = 91;         // "Object variable or With block variable not set"
inline constexpr int32_t InvalidPattern = 93;       // "Invalid pattern string"
inline constexpr int32_t InvalidUseOfNull = 94;     // "Invalid use of Null"
inline constexpr int32_t InvalidPropertyValue = 380;       // "Invalid property value"
inline constexpr int32_t InvalidPropertyArrayIndex = 381;  // "Invalid property array index"
inline constexpr int32_t CannotCreateObject = 429;  // "ActiveX component can't create object"
inline constexpr int32_t NoSuchMember = 438;        // "Object doesn't support this property or method"
inline constexpr int32_t WrongArgumentCount = 450;  // "Wrong number of arguments or invalid property assignment"
inline constexpr int32_t AutomationError = 440;     // "Automation error"
inline constexpr int32_t FileNotFoundDll = 48;      // "Error in loading DLL"
inline constexpr int32_t EntryPointNotFound = 453;  // "Specified DLL function not found"
// A call into an object whose owning thread has ended.
inline constexpr int32_t ObjectDisconnected = static_cast<int32_t>(0x80010108u);  // "The object invoked has disconnected from its clients."

// Base of the automation error range on which components build their numbers.
inline constexpr int32_t ObjectErrorBase = static_cast<int32_t>(0x80040000u);
}  // namespace err

class Error : public std::exception {
 public:
  Error(int32_t number, std::string source, std::string description,
        std::string helpFile = {}, int32_t helpContext = 0);

  int32_t number() const noexcept { return number_; }
  const std::string& source() const noexcept { return source_; }
  const std::string& description() const noexcept { return description_; }
  const std::string& helpFile() const noexcept { return helpFile_; }
  int32_t helpContext() const noexcept { return helpContext_; }

  // Appends a procedure name to the source, as a catcher that re-raises does.
  void setSource(std::string source) { source_ = std::move(source); }
  void setDescription(std::string description);

  const char* what() const noexcept override { return what_.c_str(); }

 private:
  void rebuildWhat();

  int32_t number_;
  std::string source_;
  std::string description_;
  std::string helpFile_;
  int32_t helpContext_;
  std::string what_;
};

// The runtime's standard text for one of its own numbers ("Application-defined or
// object-defined error" for any other).
std::string runtimeErrorText(int32_t number);

// Raises one of the runtime's own errors with its standard text. The source is the
// raising project's name, as the original runtime gives it.
[[noreturn]] void raise(int32_t number, const std::string& source = {});

// Raises a component's error with its own source and description.
[[noreturn]] void raise(int32_t number, const std::string& source, const std::string& description);

}  // namespace rt
