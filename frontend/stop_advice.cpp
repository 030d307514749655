#include "frontend/stop_advice.h"

#include "dos/errors.h"

namespace frontend {

std::string_view StopAdvice(int code) {
  using namespace dos;
  // What cannot happen unless the program itself is wrong is said as such.
  constexpr std::string_view kProgramFault = "a fault in the program itself; please report it with the line above";
  switch (code) {
    case kInvalidFunction:
      return "the operation does not work on that kind of file (a device, say); if the name is right, this is "
             "a fault in the program: please report it";
    case kFileNotFound:
      return "the file does not exist: check its name (the programs see DOS 8.3 names) and the folder it is in";
    case kPathNotFound:
      return "the folder does not exist, or the name holds a character DOS does not allow (* ? \\ / : and the "
             "like): check the path and the name";
    case kTooManyOpenFiles:
      return "too many files are open at once: end other programs, or raise the limit with 'ulimit -n'";
    case kAccessDenied:
      return "not allowed: the file is read-only, is a folder, or you have no permission for it; check it "
             "with 'ls -l'";
    case kInvalidHandle:
    case kMemoryBlocksDestroyed:
    case kInvalidBlock:
    case kInvalidAccess:
    case kFileNotOpen:
    case kFileNotOpenForInput:
    case kFileNotOpenForOutput:
      return kProgramFault;
    case kInsufficientMemory:
      return "not enough DOS memory: make the environment smaller (fewer or shorter variables)";
    case kBadEnvironment:
      return "the environment is damaged: start the program again from a fresh shell";
    case kBadFormat:
      return "the file is no program this machine can run (DOS programs do not run here)";
    case kInvalidDrive:
      return "no such drive: map a folder to it with --drive=X:FOLDER";
    case kNoMoreFiles:
      return "no file matches the name or mask: check it against the folder's listing";
    case kWriteProtected:
      return "the drive is write-protected (a read-only file system, or an archive given as a drive): work in "
             "a folder you may change, or map one with --drive=X:FOLDER";
    case kDriveNotReady:
      return "the drive is not ready: its folder has gone (removed or unmounted); map one that exists with "
             "--drive=X:FOLDER";
    case kWriteFault:
      return "the disk could not be written (an input/output error): check the disk and the system log";
    case kReadFault:
      return "the file could not be read (an input/output error): check the disk or medium and the system log";
    case kGeneralFailure:
      return "the host refused for a reason DOS has no number for: check what kind of file it is and the disk";
    case kSharingViolation:
      return "the file is in use by another program: try again once it is free";
    case kFileExists:
      return "a file of that name exists already (in the form, two abbreviations can lead to the same host "
             "file name): move the old file away, or choose another name";
    case kDiskReadError:
      return "the file ended early while it was read (it changed while the program read it?): try again";
    case kDiskWriteError:
      return "the disk is full: make room ('df -h .' shows how much is free) and try again";
    case kDeviceWriteFault:
      return "the printer is off line: give --printer=FILE, or install a print spooler";
    case kDeviceReadFault:
      return "the device could not be read: check the device the program was given";
    default:
      return {};
  }
}

}  // namespace frontend
