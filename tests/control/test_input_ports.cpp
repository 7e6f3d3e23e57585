#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/driver_file.h"
#include "base/settings.h"
#include "control/engine.h"
#include "control/input_ports.h"
#include "machine/memory_map.h"
#include "tools/headless/runner.h"

namespace {

class InputPorts : public testing::Test {
 protected:
  void SetUp() override {
    resetSettings();
    inputPortsSetState(EngineInput{});
    inputPortsClearLatches();
  }
  void TearDown() override {
    resetSettings();
    inputPortsSetState(EngineInput{});
    inputPortsClearLatches();
  }
  // The controls keyboard 1 gives with these keys held.
  static void hold(const std::vector<int>& keys) {
    EngineInput input{};
    for (int k : keys) setScriptKey(input, k, true);
    inputPortsSetState(input);
  }
};

TEST_F(InputPorts, IdleReadsAllOnes) {
  EXPECT_EQ(player1Port(), 0xFF);
  EXPECT_EQ(systemPort(), 0xFF);
  EXPECT_EQ(switchPort(), 0xFF);
  EXPECT_EQ(player2Port(), 0xFF);
  EXPECT_EQ(inputPort1ReadWord(0x800000, nullptr) & 0xFFFF, 0xFFFFu);
  // The handler returns 32 bits with those above the port byte set, which is why the other
  // byte-read checks mask with 0xFF.
  EXPECT_EQ(inputPort1ReadByte(0x800000, nullptr), 0xFFFFFFFFu);  // bits above the port are 1
}

struct PortCase {
  const char* label;
  std::vector<int> keys;
  // The port to read once the keys are held; a plain function pointer lets one test body serve
  // several ports.
  uint8_t (*port)();
  uint8_t expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const PortCase& c, std::ostream* out) { *out << c.label; }

class HeldKeys : public InputPorts, public testing::WithParamInterface<PortCase> {};

// Keyboard 1 gives the ports the values its keys always gave.
TEST_P(HeldKeys, GivePortValue) {
  hold(GetParam().keys);
  EXPECT_EQ(GetParam().port(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HeldKeys,
    testing::Values(
        PortCase{"f3_system", {SCRIPT_F3}, systemPort, 0xFE},
        PortCase{"f1_f2_f4_system", {SCRIPT_F1, SCRIPT_F2, SCRIPT_F4}, systemPort, 0xCD},
        PortCase{"x_and_left", {SCRIPT_X, SCRIPT_LEFT}, player1Port, 0xED},
        PortCase{"c_v_up_down_right",
                 {SCRIPT_X + 1, SCRIPT_X + 2, SCRIPT_UP, SCRIPT_DOWN, SCRIPT_RIGHT},
                 player1Port,
                 0x92},
        PortCase{"d_f_g_change_nothing", {SCRIPT_X + 3, SCRIPT_X + 4, SCRIPT_X + 5}, player1Port, 0xFF},
        PortCase{"keyboard_leaves_player2_idle",
                 {SCRIPT_X, SCRIPT_LEFT, SCRIPT_F2, SCRIPT_F4},
                 player2Port,
                 0xFF}),
    [](const auto& info) { return std::string(info.param.label); });

// Another host's second player (a pad, a script) reaches the player-2 port
// and the system port's start and coin bits; the test control sets the
// switch port's test bit as the testMode switch does; players 3 and 4 have
// no port, and buttons 4-6 only the extra-buttons port.
TEST_F(InputPorts, SecondPlayerAndTestSwitchFromTheRecord) {
  EngineInput input{};
  EnginePlayer& p2 = input.players[1];
  p2.buttons[0] = p2.right = p2.up = true;
  p2.start = true;
  input.players[0].buttons[5] = true;
  input.players[2].buttons[0] = input.players[3].coin = true;
  input.test = true;
  inputPortsSetState(input);
  // Right, up and button 0 clear bits 0, 3 and 4: 0xFF - 0x01 - 0x08 - 0x10 = 0xE6.
  EXPECT_EQ(player2Port(), 0xE6);
  EXPECT_EQ(inputPort1ReadByte(0x80000C, nullptr) & 0xFF, 0xE6u);
  EXPECT_EQ(systemPort(), 0xDF);
  EXPECT_EQ(player1Port(), 0xFF);
  EXPECT_EQ(switchPort(), 0x7F);
  machineSwitches.testMode = 1;
  // The test control is released and the record published again, so that bit 7 can now be low only
  // because of testMode.
  input.test = false;
  inputPortsSetState(input);
  EXPECT_EQ(switchPort(), 0x7F);
  machineSwitches.testMode = 0;
}

// Free play clears bit 2 and test mode bit 7. The player count sits inverted in bits 0-1: 3 clears
// both (0xFC), while 1 clears bit 0 alone. With the four other switches taking bits 3-6, that last
// case leaves 0x86.
TEST_F(InputPorts, SwitchPort) {
  machineSwitches.freePlay = 1;
  EXPECT_EQ(switchPort(), 0xFB);
  machineSwitches.freePlay = 0;
  machineSwitches.testMode = 1;
  EXPECT_EQ(switchPort(), 0x7F);
  machineSwitches.testMode = 0;
  machineSwitches.playerCount = 3;
  EXPECT_EQ(switchPort(), 0xFC);
  machineSwitches.playerCount = 1;
  machineSwitches.continueMode = machineSwitches.demoSounds = machineSwitches.videoFlip = 1;
  machineSwitches.freezeScreen = 1;
  EXPECT_EQ(switchPort(), 0x86);
}

TEST_F(InputPorts, Port1ByteAddressSelectsThePort) {
  hold({SCRIPT_F3, SCRIPT_X});
  machineSwitches.freePlay = 1;
  struct AddressCase {
    uint32_t address;
    uint32_t expected;
  };
  for (AddressCase c : {AddressCase{0x800000, 0xFE}, AddressCase{0x800008, 0xFE}, AddressCase{0x800009, 0xFE},
                        AddressCase{0x800007, 0xFE}, AddressCase{0x80000A, 0xEF}, AddressCase{0x80001B, 0xEF},
                        AddressCase{0x80000C, 0xFF}, AddressCase{0x80000D, 0xFF}, AddressCase{0x80000E, 0xFB},
                        AddressCase{0x80000F, 0xFB}}) {
    EXPECT_EQ(inputPort1ReadByte(c.address, nullptr) & 0xFF, c.expected) << std::hex << c.address;
  }
}

TEST_F(InputPorts, WordReadsCarryFFInTheHighByte) {
  hold({SCRIPT_F1});
  EXPECT_EQ(inputPort1ReadWord(0x80001E, nullptr) & 0xFFFF, 0xFFEFu);
  hold({SCRIPT_X, SCRIPT_LEFT});
  EXPECT_EQ(inputPort2ReadWord(0x800018, nullptr) & 0xFFFF, 0xFFEDu);
  EXPECT_EQ(inputPort2ReadByte(0x800019, nullptr) & 0xFF, 0xEDu);
}

// Buttons 4-6 of players 1 and 2 on the extra-buttons port, in its layout:
// player 1 on bits 0-2, player 2 on bits 4-6, bits 3 and 7 never pressed;
// byte and word reads at any address give it, the word with 0xFF above.
TEST_F(InputPorts, ExtraButtonsPortCarriesButtonsFourToSix) {
  struct ExtraCase {
    int player, button;
    uint8_t expected;
  };
  for (ExtraCase c : {ExtraCase{0, 3, 0xFE}, ExtraCase{0, 4, 0xFD}, ExtraCase{0, 5, 0xFB},
                      ExtraCase{1, 3, 0xEF}, ExtraCase{1, 4, 0xDF}, ExtraCase{1, 5, 0xBF}}) {
    EngineInput input{};
    input.players[c.player].buttons[c.button] = true;
    inputPortsSetState(input);
    EXPECT_EQ(extraButtonsPort(), c.expected) << c.player << " " << c.button;
    EXPECT_EQ(inputPort3ReadByte(0x800021, nullptr) & 0xFF, c.expected);
    EXPECT_EQ(inputPort3ReadWord(0x800020, nullptr) & 0xFFFF, 0xFF00u | c.expected);
    EXPECT_EQ(player1Port(), 0xFF);  // buttons 4-6 are on no other port
    EXPECT_EQ(player2Port(), 0xFF);
    inputPortsSetState(EngineInput{});
    inputPort3ReadByte(0x800021, nullptr);
  }
  EngineInput all{};
  for (int p = 0; p < 4; ++p)
    for (bool& b : all.players[p].buttons) b = true;
  inputPortsSetState(all);
  EXPECT_EQ(inputPort3ReadByte(0x800000, nullptr), 0xFFFFFF88u);  // players 3 and 4 reach nothing
  // Keyboard 1's D, F and G are player 1's buttons 4-6.
  inputPortsSetState(EngineInput{});
  inputPort3ReadByte(0, nullptr);
  hold({SCRIPT_X + 3, SCRIPT_X + 5});
  EXPECT_EQ(extraButtonsPort(), 0xFA);
}

// A press the game has not read yet stays pressed until one read of its port
// has seen it: a coin tapped between two frames gives its credit. Each port
// keeps its own latches; a peek is no read; a held control is never cleared
// by a read, a released one is after it.
TEST_F(InputPorts, PressesStayLatchedUntilTheirPortIsRead) {
  EngineInput tap{};
  tap.players[0].coin = true;
  tap.players[0].left = true;
  tap.players[1].buttons[0] = true;
  tap.players[1].buttons[4] = true;
  inputPortsSetState(tap);
  inputPortsSetState(EngineInput{});  // released before the game looked
  EXPECT_EQ(systemPort(), 0xFE);
  EXPECT_EQ(systemPort(), 0xFE);  // peeking clears nothing
  EXPECT_EQ(inputPort1ReadByte(0x800018, nullptr) & 0xFF, 0xFEu);
  EXPECT_EQ(inputPort1ReadByte(0x800018, nullptr) & 0xFF, 0xFFu);  // read once: gone
  EXPECT_EQ(inputPort2ReadWord(0x800000, nullptr) & 0xFFFF, 0xFFFDu);
  EXPECT_EQ(inputPort2ReadWord(0x800000, nullptr) & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(inputPort1ReadByte(0x80001C, nullptr) & 0xFF, 0xEFu);
  EXPECT_EQ(inputPort1ReadByte(0x80001D, nullptr) & 0xFF, 0xFFu);
  EXPECT_EQ(inputPort3ReadByte(0x800020, nullptr) & 0xFF, 0xDFu);
  EXPECT_EQ(inputPort3ReadByte(0x800020, nullptr) & 0xFF, 0xFFu);

  // Held across reads: pressed until released, and then at once released.
  EngineInput held{};
  held.players[0].start = true;
  inputPortsSetState(held);
  EXPECT_EQ(inputPort1ReadWord(0, nullptr) & 0xFF, 0xEFu);
  EXPECT_EQ(inputPort1ReadWord(0, nullptr) & 0xFF, 0xEFu);
  inputPortsSetState(EngineInput{});
  EXPECT_EQ(inputPort1ReadWord(0, nullptr) & 0xFF, 0xFFu);

  // Five taps, each in the frame's controls once and read once: five presses.
  int presses = 0;
  bool wasPressed = false;
  for (int frame = 0; frame < 10; ++frame) {
    EngineInput controls{};
    controls.players[0].coin = frame % 2 == 0;
    inputPortsSetState(controls);
    if (frame % 2 == 0) inputPortsSetState(EngineInput{});  // the tap ended before the frame ran
    bool pressed = (inputPort1ReadByte(0x800018, nullptr) & 1) == 0;
    presses += pressed && !wasPressed;
    wasPressed = pressed;
  }
  EXPECT_EQ(presses, 5);

  // A load or a reset forgets what was latched.
  inputPortsSetState(tap);
  inputPortsSetState(EngineInput{});
  inputPortsClearLatches();
  EXPECT_EQ(systemPort(), 0xFF);
  EXPECT_EQ(player1Port(), 0xFF);
}

// A driver that maps INPUTPORT3 for byte and word reads gets the
// extra-buttons port there from the handlers the game load hands over.
TEST_F(InputPorts, DriverRegionInputPort3ReadsTheExtraButtons) {
  installInputPorts();
  DriverFile file;
  file.openText(
      "[dataReadByteRegions] 800000 80001f INPUTPORT1 800020 800021 INPUTPORT3 [dataReadWordRegions] 800020 "
      "800021 INPUTPORT3 [x]");
  RegionPlan plan;
  ASSERT_FALSE(readRegionSections(file, plan));
  ASSERT_FALSE(buildMemoryMap(plan));
  auto regionAt = [](DataTable table, uint32_t address) -> const DataRegion* {
    for (const DataRegion& r : dataTable(table)) {
      if (r.firstAddress <= address && address <= r.lastAddress) return &r;
      if (r.firstAddress == REGION_END) break;
    }
    return nullptr;
  };
  const DataRegion* bytes = regionAt(READ_BYTE_TABLE, 0x800021);
  const DataRegion* words = regionAt(READ_WORD_TABLE, 0x800020);
  ASSERT_TRUE(bytes && bytes->handler.read && words && words->handler.read);
  EngineInput input{};
  input.players[0].buttons[4] = true;  // player 1's button 5
  input.players[1].buttons[5] = true;  // player 2's button 6
  inputPortsSetState(input);
  EXPECT_EQ(bytes->handler.read(0x800021, bytes) & 0xFF, 0xBDu);
  EXPECT_EQ(words->handler.read(0x800020, words) & 0xFFFF, 0xFFBDu);
  EXPECT_EQ(regionAt(READ_BYTE_TABLE, 0x800001)->handler.read(0x800001, nullptr) & 0xFF,
            0xFFu);  // the system port
  resetRegionTables();
}

}  // namespace
