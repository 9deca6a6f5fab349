// A scratch current folder for the Font*.bin files, the display records at
// their start values, every message box recorded and answered, and a
// stand-in font and colour chooser that hands out the choices a test sets.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/qt/qt_device_context.h"
#include "platform/testing/message_box_hook.h"
#include "platform/testing/temp_folder.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/font_colour_choice.h"
#include "workstation/display/testing/font_choice_hooks.h"

// One message box as the test hook received it; type holds the style flags passed in, such as
// MB_OKCANCEL.
struct ShownBox {
    std::string text;
    std::string caption;
    int type;
};

class DisplayDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own scratch folder and enters it, so the Font*.bin files that the
        // records save by bare name, and that Slurp and Exists look up by bare name, land there.
        folder_ = std::make_unique<platform::test::TempFolder>("kavrel-display");
        // If the folder fails, the assert returns from SetUp before Enter, and the test body does
        // not run.
        ASSERT_TRUE(folder_->Ok());
        folder_->Enter();
        // These records are globals that every test in the process shares. Each one is first reset
        // to a default record, so nothing from an earlier test carries over into
        // InitDisplayRecords.
        for (DataTypeDisplay* record : {&HeartRateDisplay, &SpO2Display, &TemperatureDisplay, &PressureDisplay,
                                        &RespirationDisplay, &ButtonTextDisplay, &PumpHeaderDisplay, &PumpTextDisplay})
            *record = DataTypeDisplay();
        InitDisplayRecords(platform::SystemMessageFont());
        // Every box is recorded and answered at once with box_answer_. A test that wants Cancel
        // sets box_answer_ before the click that raises the box.
        platform::SetMessageBoxTestHook([this](const std::string& text, const std::string& caption, int type) {
            boxes_.push_back({text, caption, type});
            return box_answer_;
        });
        SetFontColourChooserForTests({[this](LOGFONT& font, COLORREF& colour) {
                                          // Counted before the choose_ check, so a cancelled
                                          // choice still counts as one call that reached the
                                          // chooser.
                                          ++font_choices_;
                                          // With choose_ false, font and colour are left as they
                                          // came, as a Cancel in the dialog would leave them.
                                          if (!choose_) return false;
                                          font = next_font_;
                                          colour = next_colour_;
                                          return true;
                                      },
                                      [this](COLORREF& colour) {
                                          // The colour-only chooser follows the same rules and has
                                          // its own count, so tests can tell which of the two
                                          // choosers a button used.
                                          ++colour_choices_;
                                          if (!choose_) return false;
                                          colour = next_colour_;
                                          return true;
                                      }});
    }
    void TearDown() override {
        // Both hooks capture this. They are cleared before the fixture goes, so later code cannot
        // call into a destroyed test.
        SetFontColourChooserForTests({});
        platform::SetMessageBoxTestHook({});
        folder_.reset();
    }
    // A font description no start value has.
    static LOGFONT Face(const char* face, int height, int weight = 400) {
        LOGFONT font;
        font.lfHeight = height;
        font.lfWeight = weight;
        font.lfCharSet = platform::RUSSIAN_CHARSET;
        platform::SetFaceName(font, face);
        return font;
    }
    // Reads the whole file as raw bytes. A file that is missing gives an empty string, and tests
    // compare the result with SettingsBytes.
    static std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    std::unique_ptr<platform::test::TempFolder> folder_;
    std::vector<ShownBox> boxes_;
    // Defaults to OK, so a box that a test does not expect is accepted.
    int box_answer_ = platform::IDOK;
    // What the stand-in chooser gives; false answers Cancel.
    bool choose_ = true;
    LOGFONT next_font_;
    COLORREF next_colour_ = 0;
    // These counts let a test check how many buttons reached each chooser, for example 4 font
    // choices and 0 colour choices.
    int font_choices_ = 0;
    int colour_choices_ = 0;
};
