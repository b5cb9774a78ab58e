#pragma once
// Shared set-up for the console tests: a blank screen in light grey, a fresh engine,
// an empty key queue and no terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "console/color_engine.h"
#include "console/editors.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "platform/video.h"
#include "platform/testing/files.h"
#include "platform/testing/hooks.h"

namespace console {

// Runs `body` in a child process with the keys given; when they run out the child ends
// and leaves its screen capture, which is returned.
inline std::string CaptureWhenKeysRunOut(const char* keys, const std::function<void()>& body) {
    auto path = std::filesystem::temp_directory_path() /
                ("console_capture_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
    EXPECT_EXIT(
        {
            setenv("VOSK_SCREEN_CAPTURE", path.string().c_str(), 1);
            if (!platform::keyboard::QueueScript(keys)) std::exit(98);  // a mistyped script
            body();
        },
        ::testing::ExitedWithCode(3), "key script exhausted");
    const std::string capture = platform::testing::ReadFile(path);
    std::filesystem::remove(path);
    return capture;
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ResetForTests();
        Engine() = EngineState{};
        InsertMode = true;
    }
    // The characters of a row from `from` to `to`, trailing blanks removed unless asked.
    static std::string Row(int row, int from = 1, int to = platform::ScreenColumns, bool trim = true) {
        std::string text;
        for (int column = from; column <= to; ++column) text += static_cast<char>(platform::screen::CellAt(column, row).ch);
        if (trim) text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static uint8_t AttrAt(int column, int row) { return platform::screen::CellAt(column, row).attr; }
    static void Keys(const char* script) { ASSERT_TRUE(platform::keyboard::QueueScript(script)) << script; }
};

}  // namespace console
