// Board memories for the video tests: fresh blocks behind the board pointers,
// the register state and configuration cleared, and helpers that read the
// message log of a temporary folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/message_log.h"
#include "base/settings.h"
#include "platform/headless/headless_platform.h"
#include "tests/test_support.h"
#include "video/video.h"

class BoardFixture : public ::testing::Test {
 public:
  void SetUp() override {
    mainRam.assign(MAINRAM_SIZE, 0);
    scroll1Ram.assign(SCROLL_RAM_SIZE, 0);
    scroll2Ram.assign(SCROLL_RAM_SIZE, 0);
    scroll3Ram.assign(SCROLL_RAM_SIZE, 0);
    objectRam.assign(OBJECTRAM_SIZE, 0);
    paletteRam.assign(PALETTERAM_SIZE, 0);
    rowScrollRam.assign(ROWSCROLLRAM_SIZE, 0);
    videoRegisters.assign(VIDEO_REGISTERS_SIZE, 0);
    colourTable.assign(COLOUR_TABLE_SIZE, 0);
    colourTable32.assign(COLOUR_TABLE_SIZE, 0);
    board = BoardMemory{mainRam.data(),
                        scroll1Ram.data(),
                        scroll2Ram.data(),
                        scroll3Ram.data(),
                        objectRam.data(),
                        paletteRam.data(),
                        rowScrollRam.data(),
                        videoRegisters.data(),
                        colourTable.data(),
                        colourTable32.data(),
                        nullptr,
                        0,
                        0};
    setVideoColourDepth(COLOUR_DEPTH_8);
    video = VideoState{};
    for (int32_t& on : video.layerEnables) on = 1;
    videoConfig = VideoConfig{};
    resetSettings();
    ASSERT_TRUE(messageLogOpen(dir.path() + "/"));
  }
  void TearDown() override {
    messageLogClose();
    releaseGameGraphics();
    board = BoardMemory{};
    setVideoColourDepth(COLOUR_DEPTH_8);
  }

  std::string logText() {
    messageLogFlush();
    return readFile(dir.file("bravik.log"));
  }

  TempDir dir;
  std::vector<uint8_t> mainRam, scroll1Ram, scroll2Ram, scroll3Ram, objectRam, paletteRam, rowScrollRam,
      videoRegisters, colourTable;
  std::vector<uint32_t> colourTable32;
};

// A region of a data table, as the memory map would pass it to a handler.
inline DataRegion regionAt(uint32_t first, uint32_t last) {
  DataRegion region{};
  region.firstAddress = first;
  region.lastAddress = last;
  return region;
}
