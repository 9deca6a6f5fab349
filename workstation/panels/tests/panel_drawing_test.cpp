/*
 * Pixel tests for the bevel and button drawing in panel_button. Each draws into a QImage filled
 * with kGround through QtDeviceContext and compares chosen pixels. A pixel left at kGround shows
 * where drawing did not reach. ButtonPicture's pictures are checked for size, content and
 * distinctness, and PanelButton's text drawing and its Set and Reset through a
 * RecordingDeviceContext.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/qt/qt_device_context.h"
#include "platform/recording_device_context.h"
#include "workstation/panels/panel_button.h"

using platform::COLORREF;

namespace {

constexpr COLORREF kGround = 0x404040;

QImage Ground(int w = 20, int h = 20) {
    QImage image(w, h, QImage::Format_RGB32);
    // Pixels still at kGround after a draw mark where the draw did not reach.
    image.fill(platform::ToQColor(kGround));
    return image;
}

COLORREF At(const QImage& image, int x, int y) {
    // Pixels are read back as COLORREF, so they compare straight with the colour constants.
    return platform::FromQColor(image.pixelColor(x, y));
}

struct Pixel {
    int x, y;
    COLORREF colour;
};

void ExpectPixels(const QImage& image, std::initializer_list<Pixel> pixels) {
    for (const Pixel& p : pixels)
        EXPECT_EQ(At(image, p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
}

// A 10 x 10 raised panel at (5, 5): three light lines on the left and top,
// three dark lines on the right and bottom, the outer ones on the edges the
// rectangle leaves out, the innermost 2 pixels inside.
TEST(RaisedPanel, HasThreeLightAndThreeDarkLines) {
    constexpr COLORREF kFill = 0x000080;
    QImage image = Ground();
    {
        platform::QtDeviceContext dc(&image);
        DrawRaisedPanel(dc, {5, 5, 15, 15}, kFill);
    }
    // On row 10 the left bevel covers columns 5 to 7 and the right one 13 to 15, which leaves 8 to
    // 12 filled. Columns 4 and 16 stay ground.
    ExpectPixels(image, {
        {5, 10, kBevelLight}, {6, 10, kBevelLight}, {7, 10, kBevelLight}, {8, 10, kFill},
        {10, 5, kBevelLight}, {10, 6, kBevelLight}, {10, 7, kBevelLight}, {10, 8, kFill},
        {15, 10, kBevelDark}, {14, 10, kBevelDark}, {13, 10, kBevelDark}, {12, 10, kFill},
        {10, 15, kBevelDark}, {10, 14, kBevelDark}, {10, 13, kBevelDark}, {10, 12, kFill},
        {5, 15, kBevelDark},   // the outer dark line starts at the bottom-left
        {14, 5, kBevelDark},   // and the inner ones overdraw the light top lines
        {4, 10, kGround}, {16, 10, kGround}, {10, 16, kGround},
    });
}

TEST(ButtonFace, PressedFaceIsDarkerWithItsBevelInverted) {
    QImage image = Ground(40, 20);
    {
        platform::QtDeviceContext dc(&image);
        // An unpressed face is drawn in kButtonFace.
        DrawButtonFace(dc, {2, 2, 18, 18}, 0x00FF00, 0);   // the colour is not used
        // A pressed face is drawn in kButtonFacePressed.
        DrawButtonFace(dc, {22, 2, 38, 18}, 0x00FF00, 1);
    }
    ExpectPixels(image, {
        // not pressed: two light lines, two dark lines, face colour inside
        {2, 10, kBevelLight}, {3, 10, kBevelLight}, {4, 10, kButtonFace},
        {18, 10, kBevelDark}, {17, 10, kBevelDark}, {16, 10, kButtonFace},
        {10, 18, kBevelDark}, {10, 17, kBevelDark},
        // pressed: three dark lines top-left, two light lines bottom-right
        {22, 10, kBevelDark}, {23, 10, kBevelDark}, {24, 10, kBevelDark},
        {25, 10, kButtonFacePressed},
        {38, 10, kBevelLight}, {37, 10, kBevelLight}, {36, 10, kButtonFacePressed},
        {30, 2, kBevelDark}, {30, 4, kBevelDark}, {30, 18, kBevelLight},
    });
}

TEST(BitmapButton, PictureMovesOnePixelWhenPressed) {
    platform::Bitmap picture(3, 3, 0x0000FF);
    // A 3 x 3 picture in one colour, with its top-left pixel in another.
    picture.SetPixel(0, 0, 0x00FF00);
    QImage image = Ground(40, 20);
    {
        platform::QtDeviceContext dc(&image);
        // Unpressed, the picture's top-left lands at (4, 4), two pixels inside the rect's corner.
        DrawBitmapButton(dc, {2, 2, 18, 18}, &picture, 0);
        // Pressed, it lands at (25, 5), one pixel right of and below the unpressed place (24, 4).
        DrawBitmapButton(dc, {22, 2, 38, 18}, &picture, 1);
        // Without a picture only the bevel is drawn over the first button, and its inside stays as
        // it was. So (4, 4) and (5, 5) still show the earlier picture and (7, 7) the ground.
        DrawBitmapButton(dc, {2, 2, 18, 18}, nullptr, 0);  // no picture: bevel only
    }
    ExpectPixels(image, {
        {4, 4, 0x00FF00}, {5, 5, 0x0000FF}, {7, 7, kGround}, {2, 10, kBevelLight},
        {25, 5, 0x00FF00}, {26, 6, 0x0000FF}, {28, 8, kButtonFace}, {24, 10, kBevelDark},
    });
}

TEST(BitmapButton, ProgramPicturesAreDrawnForEveryButton) {
    // Each of these numbers gives a 13 x 13 picture with more than 10 kBevelLight pixels, and the
    // number after them gives an empty bitmap.
    for (int resource = 173; resource <= 180; ++resource) {
        platform::Bitmap picture = ButtonPicture(resource);
        ASSERT_EQ(picture.width, 13) << resource;
        ASSERT_EQ(picture.height, 13) << resource;
        int light = 0;
        for (COLORREF c : picture.pixels) light += c == kBevelLight;
        EXPECT_GT(light, 10) << resource;
    }
    EXPECT_EQ(ButtonPicture(181).width, 0);
    // Each picture is a different one.
    for (int a = 173; a <= 180; ++a)
        for (int b = a + 1; b <= 180; ++b)
            EXPECT_NE(ButtonPicture(a).pixels, ButtonPicture(b).pixels) << a << " " << b;
}

// Over a curve trace nothing of the trace shows inside a button's bevel,
// pressed or not.
TEST(BitmapButton, PictureFillsTheAreaInsideTheBevel) {
    for (int resource = 173; resource <= 180; ++resource) {
        const platform::Bitmap picture = ButtonPicture(resource);
        for (int pressed : {0, 1}) {
            QImage image = Ground();
            {
                platform::QtDeviceContext dc(&image);
                DrawBitmapButton(dc, {2, 2, 18, 18}, &picture, pressed);
            }
            int trace = 0;
            // Rows and columns 3 to 17 hold the bevel, face and picture; none of them may still
            // show the ground.
            for (int y = 3; y <= 17; ++y)
                for (int x = 3; x <= 17; ++x) trace += At(image, x, y) == kGround;
            EXPECT_EQ(trace, 0) << resource << (pressed ? " pressed" : "");
        }
    }
}

TEST(PanelButton, PressedCaptionShiftsOnePixelRightAndDown) {
    PanelButton button;
    // Resource 0 gives no bitmap but a caption, drawn inside the rect from (10, 10) to (70, 30).
    button.Set(209, 0, 10, 10, 70, 30, "интервал", nullptr);
    EXPECT_EQ(button.hasBitmap, 0);
    platform::RecordingDeviceContext dc;
    button.Draw(dc);
    button.pressed = 1;
    button.Draw(dc);

    auto texts = dc.CallsOf(platform::DrawCall::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "интервал");
    EXPECT_EQ(texts[0].textColour, 0xFFFFFFu);
    EXPECT_EQ(texts[0].textAlign, platform::TA_BOTTOM | platform::TA_CENTER);
    EXPECT_EQ(texts[1].points[0].x, texts[0].points[0].x + 1);
    EXPECT_EQ(texts[1].points[0].y, texts[0].points[0].y + 1);
    // 40 is the middle of 10 and 70, matching the centred alignment.
    EXPECT_EQ(texts[0].points[0].x, 40);
    auto fills = dc.CallsOf(platform::DrawCall::Fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].colour, kButtonFace);
    EXPECT_EQ(fills[1].colour, kButtonFacePressed);
    // After drawing, the DC's alignment is back to left and top.
    EXPECT_EQ(dc.GetTextAlign(), platform::TA_LEFT | platform::TA_TOP) << "alignment given back";
}

TEST(PanelButton, SetAndReset) {
    PanelButton button;
    button.Set(201, 175, 1, 2, 17, 18, nullptr, nullptr);
    // Resource 175 gives a 13-wide picture, and the four numbers become the rect.
    EXPECT_EQ(button.hasBitmap, 1);
    EXPECT_EQ(button.bitmap.width, 13);
    EXPECT_EQ(button.rect, (platform::Rect{1, 2, 17, 18}));
    button.Set(205, 999, 0, 0, 0, 0, "", nullptr);  // a number without a picture
    // Any nonzero number marks a bitmap even when none is found; its width is then 0.
    EXPECT_EQ(button.hasBitmap, 1);
    EXPECT_EQ(button.bitmap.width, 0);
    button.pressed = 1;
    button.Reset();
    // Reset leaves an id of -1, no press, an empty rect and no caption.
    EXPECT_EQ(button.id, -1);
    EXPECT_EQ(button.pressed, 0);
    EXPECT_TRUE(button.rect.IsRectEmpty());
    EXPECT_TRUE(button.caption.empty());
}

}  // namespace
