/*
 * Keeps the key ring entirely in the BIOS data area, with no copy here, so code that moves the
 * head or tail in memory is obeyed at the next call.
 */
#include "pc/board/type_ahead.h"

namespace quillbex::pc {

uint16_t TypeAhead::Next(uint16_t offset) {
  const uint16_t next = static_cast<uint16_t>(offset + 2);
  // The end is exclusive: after 3Ch comes 1Eh.
  return next >= bda::kBufferEnd ? bda::kBufferStart : next;
}

bool TypeAhead::Empty() const { return head() == tail(); }

bool TypeAhead::Full() const { return Next(tail()) == head(); }

bool TypeAhead::Push(uint16_t key) {
  const uint16_t at = tail();
  const uint16_t next = Next(at);
  // Filling the last slot would make tail equal head, which means empty.
  if (next == head()) return false;
  memory_.WriteWord(bda::kSegment, at, key);
  memory_.WriteWord(bda::kSegment, bda::kBufferTail, next);
  return true;
}

std::optional<uint16_t> TypeAhead::Peek() const {
  if (Empty()) return std::nullopt;
  return memory_.ReadWord(bda::kSegment, head());
}

void TypeAhead::Pop() {
  if (Empty()) return;
  memory_.WriteWord(bda::kSegment, bda::kBufferHead, Next(head()));
}

void TypeAhead::Clear() {
  memory_.WriteWord(bda::kSegment, bda::kBufferHead, bda::kBufferStart);
  memory_.WriteWord(bda::kSegment, bda::kBufferTail, bda::kBufferStart);
}

}  // namespace quillbex::pc
