// The windows that open over the fonts-and-colours dialog, on a real X
// server without a window manager (run by font_windows_on_x.sh on Xvfb),
// reached as the staff reach them, from the parameters dialog's list:
// the font chooser behind each font button, the colour chooser and the
// apply-to-all question must be drawn where they stand, read back from the
// X server's own pixels, not left one colour (black) while they take keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>

#include "platform/message_box.h"
#include "platform/qt/modality.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"
#include "platform/testing/real_input.h"
#include "platform/testing/temp_folder.h"
#include "workstation/display/data_type_display.h"
#include "workstation/display/font_set_dlg.h"
#include "workstation/main_window/global_parameters_dlg.h"

namespace {

// The number of colours the X server shows in `window`'s area.
int ColoursOnScreen(QWidget* window) {
    return real_input::OnGui([&] {
        const QImage image = window->screen()->grabWindow(window->winId()).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        return static_cast<int>(colours.size());
    });
}

template <class T>
T* OpenModal() {
    T* found = nullptr;
    real_input::WaitUntil([&] { return (found = dynamic_cast<T*>(QApplication::activeModalWidget())) != nullptr; });
    return found;
}

class FontWindowsOnX : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run on an X server";
        folder_ = std::make_unique<platform::test::TempFolder>("kavrel-font-windows");
        ASSERT_TRUE(folder_->Ok());
        folder_->Enter();
        InitDisplayRecords(platform::SystemMessageFont());
    }
    std::unique_ptr<platform::test::TempFolder> folder_;
};

// The way the staff come there: the parameters dialog, a click on its
// fonts list and on the heart rate's row, then each font button, a colour
// button and the apply-to-all button.
TEST_F(FontWindowsOnX, WindowsOverTheFontsAndColoursDialogAreDrawn) {
    QCDGlobalParameters parameters;
    real_input::AsStaffDuring([&] {
        ASSERT_TRUE(real_input::WaitForFocus(&parameters)) << "the parameters dialog did not take the keyboard";
        QComboBox* fonts = real_input::OnGui([&] { return parameters.findChild<QComboBox*>(QStringLiteral("1003")); });
        real_input::Click(fonts);
        QAbstractItemView* list = real_input::OnGui([&] { return fonts->view(); });
        ASSERT_TRUE(real_input::WaitUntil([&] { return list->isVisible(); }));
        const QPoint row = real_input::OnGui([&] { return list->visualRect(fonts->model()->index(1, 0)).center(); });
        real_input::Click(list->viewport(), Qt::LeftButton, Qt::NoModifier, row);
        QCD_FontSetForSpecificDataType* dialog = OpenModal<QCD_FontSetForSpecificDataType>();
        ASSERT_NE(dialog, nullptr) << "the heart rate's row opened no fonts-and-colours dialog";
        ASSERT_TRUE(real_input::WaitForFocus(dialog));
        real_input::WaitUntil([] { return false; }, 500);
        EXPECT_GT(ColoursOnScreen(dialog), 2);
        auto button = [&](int id) {
            return real_input::OnGui([&] { return dialog->findChild<QPushButton*>(QString::number(id)); });
        };
        auto back = [&] { return real_input::WaitUntil([&] { return QApplication::activeModalWidget() == dialog; }); };
        for (int id : {142, 143, 144, 145}) {
            SCOPED_TRACE(id);
            real_input::Click(button(id));
            QFontDialog* chooser = OpenModal<QFontDialog>();
            ASSERT_NE(chooser, nullptr);
            ASSERT_TRUE(real_input::WaitForFocus(chooser));
            // Time for the server to show what was drawn.
            real_input::WaitUntil([] { return false; }, 700);
            EXPECT_GT(ColoursOnScreen(chooser), 2) << "the font chooser is not drawn";
            real_input::Press(Qt::Key_Escape);
            ASSERT_TRUE(back());
        }
        real_input::Click(button(149));
        QColorDialog* colours = OpenModal<QColorDialog>();
        ASSERT_NE(colours, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(colours));
        real_input::WaitUntil([] { return false; }, 700);
        EXPECT_GT(ColoursOnScreen(colours), 2) << "the colour chooser is not drawn";
        real_input::Press(Qt::Key_Escape);
        ASSERT_TRUE(back());

        real_input::Click(button(148));
        QMessageBox* question = OpenModal<QMessageBox>();
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(real_input::WaitForFocus(question));
        real_input::WaitUntil([] { return false; }, 700);
        EXPECT_GT(ColoursOnScreen(question), 2) << "the apply-to-all question is not drawn";
        real_input::Press(Qt::Key_Escape);
        ASSERT_TRUE(back());
        real_input::OnGui([&] { dialog->reject(); return 0; });
        ASSERT_TRUE(real_input::WaitUntil([&] { return QApplication::activeModalWidget() == &parameters; }));
        real_input::OnGui([&] { parameters.reject(); return 0; });
    }, [&] { platform::ExecWindowModal(parameters); });
}

}  // namespace
