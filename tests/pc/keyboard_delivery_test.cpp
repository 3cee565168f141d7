/*
 * Checks how typed bytes reach the keyboard interrupt handler: when they are delivered, lost or
 * held back, and what a program's own handler can do with them. Typing through the raw machine
 * delivers the bytes at once, while typing on its terminal leaves them waiting until a machine
 * service delivers them. Most tests save the BIOS handler, install a hook that counts or filters,
 * and chain to the saved one so that keys still get into the buffer.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "pc/bios/keystroke.h"
#include "raw_machine.h"

namespace quillbex::testing {
namespace {

using pc::Keystroke;
namespace scan = pc::scan;

// Checks before each read, so it stops at an empty buffer instead of waiting in ReadKey. The low
// byte of each word is the character.
std::string ReadAll(RawMachine& m) {
  std::string read;
  while (const std::optional<uint16_t> key = m.machine().keyboard().CheckKey()) {
    read += static_cast<char>(m.machine().keyboard().ReadKey() & 0xFF);
  }
  return read;
}

TEST(KeyboardDeliveryTest, XtKeyboardHeldOffLosesWhatIsTyped) {
  RawMachine m;  // XT is the default
  int interrupts = 0;
  const pc::InterruptHandler bios = m.machine().GetVector(pc::vec::kKeyboard);
  m.machine().SetVector(pc::vec::kKeyboard, [&] {
    ++interrupts;
    bios();
  });
  // 0xCC is 0x4C with bit 7 set, which holds the XT keyboard off. The bytes typed meanwhile are
  // dropped, not queued: after the release just "ok" is read, and its two keys make four
  // interrupts, a make and a break each.
  m.machine().Out(0x61, 0xCC);
  m.Type(TypedBytes("lost"));
  EXPECT_EQ(interrupts, 0);
  EXPECT_EQ(ReadAll(m), "");
  m.machine().Out(0x61, 0x4C);
  EXPECT_EQ(m.machine().In(0x61), 0x4C);
  m.Type(TypedBytes("ok"));
  EXPECT_EQ(interrupts, 4);
  EXPECT_EQ(ReadAll(m), "ok");
}

TEST(KeyboardDeliveryTest, AtKeyboardIgnoresPort61Bit7) {
  pc::MachineConfig config;
  config.machine_class = pc::MachineClass::kAt;
  RawMachine m(config);
  // The same write that silences the XT keyboard above. Here the bit just reads back and typing
  // goes on.
  m.machine().Out(0x61, 0xCC);
  EXPECT_EQ(m.machine().In(0x61), 0xCC);
  m.Type(TypedBytes("still"));
  EXPECT_EQ(ReadAll(m), "still");
}

TEST(KeyboardDeliveryTest, HeldOffKeyboardMakesAKeyWaitEndOnlyWhenNothingIsLeft) {
  TestMachineOptions options;
  options.keys = "abc";
  TestMachine t(options);
  t.machine().Out(0x61, 0xCC);
  // The script's three keys are all lost to the held-off keyboard, so the wait uses up the script
  // and then throws.
  EXPECT_THROW(t.machine().keyboard().ReadKey(), pc::ScriptExhausted);
  EXPECT_TRUE(t.terminal().script_used_up());
}

TEST(KeyboardDeliveryTest, HookSeesEveryByteAndCanChain) {
  RawMachine m;
  std::vector<uint8_t> seen;
  const pc::InterruptHandler bios = m.machine().GetVector(pc::vec::kKeyboard);
  m.machine().SetVector(pc::vec::kKeyboard, [&] {
    EXPECT_TRUE(m.machine().in_interrupt());
    // Reading port 60h does not use up the byte: the BIOS handler called next reads the same one
    // and still stores the key.
    seen.push_back(m.machine().In(0x60));
    bios();
  });
  const std::vector<uint8_t> bytes =
      pc::ScanBytes(Keystroke{scan::kLeft, true, true, false, false});
  m.Type(bytes);
  EXPECT_EQ(seen, bytes);
  EXPECT_EQ(m.BufferedKeys(), std::vector<uint16_t>{0x4BE0});
  EXPECT_FALSE(m.machine().in_interrupt());

  // Setting the old handler back takes the hook out.
  m.machine().SetVector(pc::vec::kKeyboard, bios);
  m.Type(TypedBytes("x"));
  EXPECT_EQ(seen.size(), bytes.size());
  // The grey Left from before and the x, which reached the buffer without passing the hook.
  EXPECT_EQ(m.BufferedKeys().size(), 2u);
}

TEST(KeyboardDeliveryTest, HookCanSwallowAKeystroke) {
  RawMachine m;
  const pc::InterruptHandler bios = m.machine().GetVector(pc::vec::kKeyboard);
  m.machine().SetVector(pc::vec::kKeyboard, [&] {
    const uint8_t byte = m.machine().In(0x60);
    // The mask removes the break bit, so the hook takes both 2Eh and AEh.
    if ((byte & 0x7F) == 0x2E) {  // the C key: acknowledge it here and stop
      const uint8_t control = m.machine().In(0x61);
      // Whoever does not chain must do the BIOS handler's closing work: pulse bit 7 of port 61h,
      // put the old value back, then send the end-of-interrupt.
      m.machine().Out(0x61, static_cast<uint8_t>(control | 0x80));
      m.machine().Out(0x61, control);
      m.machine().Out(0x20, 0x20);
      return;
    }
    bios();
  });
  const uint64_t eois = m.machine().end_of_interrupts();
  const std::vector<uint8_t> bytes = TypedBytes("acb");
  m.Type(bytes);
  EXPECT_EQ(ReadAll(m), "ab");
  // One end-of-interrupt for each byte, whether it came from the BIOS handler or from the hook.
  EXPECT_EQ(m.machine().end_of_interrupts() - eois, bytes.size());
  EXPECT_EQ(m.machine().In(0x61), 0x4C);
}

TEST(KeyboardDeliveryTest, HandlersDoNotNest) {
  RawMachine m;
  int depth = 0;
  int deepest = 0;
  int calls = 0;
  const pc::InterruptHandler bios = m.machine().GetVector(pc::vec::kKeyboard);
  m.machine().SetVector(pc::vec::kKeyboard, [&] {
    // Goes above 1 if a handler is entered while another call is still running.
    deepest = std::max(deepest, ++depth);
    if (++calls == 1) {
      // More is typed and a tick falls due while the handler runs; the services it calls
      // deliver neither.
      m.terminal().Type(TypedBytes("b"));
      m.clock().AdvanceTo(m.clock().Uptime() + std::chrono::milliseconds(100));
    }
    m.machine().ServiceInterrupts(pc::Machine::KeyDemand::kTypeAhead);
    m.machine().video().CurrentMode();
    m.machine().In(0x3DA);
    bios();
    --depth;
  });
  int ticks = 0;
  m.machine().SetTimerVector([&](uint64_t n) {
    ticks += static_cast<int>(n);
    EXPECT_EQ(depth, 0);
  });
  m.Type(TypedBytes("a"));
  // Just the make and break of a have been handled; the b and the tick are still waiting, and the
  // next service call delivers them.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(ticks, 0);
  m.machine().ServiceInterrupts();
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(ReadAll(m), "ab");
}

TEST(KeyboardDeliveryTest, PortServicesDeliverWhatWasTypedFirst) {
  RawMachine m;
  // This queues the bytes without delivering them; the port read below has to do that first.
  m.terminal().Type(TypedBytes("k"));
  EXPECT_EQ(m.machine().In(0x60), 0x80 | 0x25);  // the break code of K came last
  // Scan code 25h with the character k, 6Bh: the handler has run for both bytes by the time the
  // port read returns.
  EXPECT_EQ(m.BufferedKeys(), std::vector<uint16_t>{0x256B});
}

}  // namespace
}  // namespace quillbex::testing
