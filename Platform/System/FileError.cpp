#include "Platform/System/FileError.h"

#include <cerrno>

#include "Platform/Runtime/Error.h"

namespace sys {

int32_t fileErrorNumber(int e, FileTarget target) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return target == FileTarget::File ? rt::err::FileNotFound : rt::err::PathNotFound;
    case EEXIST:
      return rt::err::FileExists;
    case ENOSPC:
    case EDQUOT:
      return rt::err::DiskFull;
    case EMFILE:
    case ENFILE:
      return rt::err::TooManyFiles;
    case ENAMETOOLONG:
    case EILSEQ:
      return rt::err::BadFileName;
    case EIO:
      return rt::err::DeviceIO;
    case ETXTBSY:
      return rt::err::PermissionDenied;
    case ENOMEM:
      return rt::err::OutOfMemory;
    default:
      // EACCES, EPERM, EROFS, EBUSY, EISDIR, ENOTEMPTY, ELOOP and the rest: the
      // original reports all of these as a refused access to the path or file.
      return rt::err::PathFileAccess;
  }
}

void raiseFileError(int errnoValue, FileTarget target) { rt::raise(fileErrorNumber(errnoValue, target)); }

}  // namespace sys
