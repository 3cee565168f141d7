#pragma once

// Scoped changes to the machine's DOS state that the services make for the length of one call
// and take back afterwards, also when an exception passes.

#include "pc/kernel/dos_kernel.h"
#include "pc/machine.h"

namespace quillbex::dos {

// Answers every critical error with Fail, so that a drive that is not ready only makes the
// call fail; the handler in place before is put back.
class CriticalErrorsFail {
 public:
  explicit CriticalErrorsFail(pc::Machine& machine)
      : machine_(machine), previous_(machine.GetCriticalErrorVector()) {
    machine_.SetCriticalErrorVector(
        [](const pc::CriticalError&) { return pc::CriticalAction::kFail; });
  }
  ~CriticalErrorsFail() { machine_.SetCriticalErrorVector(previous_); }
  CriticalErrorsFail(const CriticalErrorsFail&) = delete;
  CriticalErrorsFail& operator=(const CriticalErrorsFail&) = delete;

 private:
  pc::Machine& machine_;
  pc::CriticalErrorHandler previous_;
};

// Makes `area` the disk transfer area; the one in force before is put back.
class TransferAreaScope {
 public:
  TransferAreaScope(pc::DosKernel& dos, pc::FindRecord* area)
      : dos_(dos), previous_(dos.DiskTransferArea()) {
    dos_.SetDiskTransferArea(area);
  }
  ~TransferAreaScope() { dos_.SetDiskTransferArea(previous_); }
  TransferAreaScope(const TransferAreaScope&) = delete;
  TransferAreaScope& operator=(const TransferAreaScope&) = delete;

 private:
  pc::DosKernel& dos_;
  pc::FindRecord* previous_;
};

// Puts the drive current at construction back as the current drive, however the call ends.
class CurrentDriveScope {
 public:
  explicit CurrentDriveScope(pc::DosKernel& dos) : dos_(dos), drive_(dos.CurrentDrive()) {}
  ~CurrentDriveScope() { dos_.SelectDrive(drive_); }
  CurrentDriveScope(const CurrentDriveScope&) = delete;
  CurrentDriveScope& operator=(const CurrentDriveScope&) = delete;

 private:
  pc::DosKernel& dos_;
  uint8_t drive_;
};

}  // namespace quillbex::dos
