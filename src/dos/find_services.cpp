/*
 * Runs a file search and decodes what it found. FindFirst and FindNext point the DOS transfer area
 * at the object's own record for the length of the call, and the other methods read their fields
 * from that record. FindNext continues from the search state DOS keeps there, so FindFirst must
 * come before it.
 */
#include <algorithm>
#include <string>

#include "dos/dos_scopes.h"
#include "dos/file_services.h"

namespace quillbex::dos {
namespace {

constexpr size_t kAttributeByte = 21;
constexpr size_t kTimeWord = 22;
constexpr size_t kDateWord = 24;
constexpr size_t kSizeLong = 26;
constexpr size_t kNameBytes = 30;
// Room for a full 8.3 name: eight characters, the dot and three more.
constexpr int kNameRoom = 12;

// Joins two bytes, low byte first: 18 1F (hex) gives 0x1F18.
uint16_t Word(const pc::FindRecord& record, size_t at) {
  return static_cast<uint16_t>(record[at] | record[at + 1] << 8);
}

}  // namespace

int16_t FileServices::FindFirst(const PathArgument& path, int16_t mask) {
  TransferAreaScope own_record(machine_.kernel(), &find_record_);
  if (path.Path().empty()) return -1;
  const auto status = machine_.kernel().FindFirst(path.Path(), static_cast<uint8_t>(mask & 0xFF));
  return status.ok() ? int16_t{0} : static_cast<int16_t>(status.code());
}

int16_t FileServices::FindNext() {
  TransferAreaScope own_record(machine_.kernel(), &find_record_);
  const auto status = machine_.kernel().FindNext();
  return status.ok() ? int16_t{0} : static_cast<int16_t>(status.code());
}

int16_t FileServices::FoundAttribute() const { return find_record_[kAttributeByte]; }

int16_t FileServices::FoundName(Text& buffer, int room) const {
  if (room < kNameRoom) return -1;
  const auto name_begin = find_record_.begin() + kNameBytes;
  const auto name_end = std::find(name_begin, find_record_.end(), uint8_t{0});
  const Text found(std::string(name_begin, name_end));
  // The name overwrites the start of the buffer; what stands after it stays.
  buffer = found + buffer.Mid(found.Length() + 1);
  return static_cast<int16_t>(found.Length());
}

void FileServices::FoundSize(uint16_t& low, uint16_t& high) const {
  low = Word(find_record_, kSizeLong);
  // The full size is high * 65536 + low.
  high = Word(find_record_, kSizeLong + 2);
}

void FileServices::FoundTime(int16_t& hours, int16_t& minutes, int16_t& seconds) const {
  const uint16_t time = Word(find_record_, kTimeWord);
  hours = static_cast<int16_t>(time >> 11);
  minutes = static_cast<int16_t>((time >> 5) & 0x3F);
  // Seconds are stored halved to fit five bits, so results are even: 0x6D2F is 13:41:30.
  seconds = static_cast<int16_t>((time & 0x1F) * 2);
}

void FileServices::FoundDate(int16_t& month, int16_t& day, int16_t& year) const {
  const uint16_t date = Word(find_record_, kDateWord);
  month = static_cast<int16_t>((date >> 5) & 0x0F);
  day = static_cast<int16_t>(date & 0x1F);
  // The year is counted from 1980: 0x1F18 holds 15, 8 and 24, which is 24 August 1995.
  year = static_cast<int16_t>((date >> 9) + 1980);
}

}  // namespace quillbex::dos
