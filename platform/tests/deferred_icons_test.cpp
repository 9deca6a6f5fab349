#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/qt/deferred_icons.h"

namespace {

// What the probe program printed.
QString ProbeSays(const QStringList& arguments) {
    QProcess probe;
    probe.start(QStringLiteral(KAVREL_BINARY_DIR "/bin/menu_bar_probe"), arguments);
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) return QStringLiteral("probe failed");
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
}

QImage Painted(const QIcon& icon, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, QRect(QPoint(0, 0), size));
    return image;
}

// A menu bar made and painted, its menus fitting, reads no image and so
// loads no image format plugin; under the toolkit's own style the same
// window loads them (so the probe does see them).
TEST(DeferredIcons, AMenuBarWhoseMenusFitLoadsNoImagePlugin) {
    EXPECT_EQ(ProbeSays({}), QStringLiteral("image format plugins: 0"));
    const QString toolkit = ProbeSays({QStringLiteral("--toolkit-style")});
    EXPECT_TRUE(toolkit.startsWith(QStringLiteral("image format plugins: "))) << toolkit.toStdString();
    EXPECT_NE(toolkit, QStringLiteral("image format plugins: 0"));
}

// Where the menus do not fit, the extension button shows the base style's
// own icon, in each direction, at each size asked.
TEST(DeferredIcons, TheExtensionButtonDrawsTheStylesOwnIcon) {
    auto* style = dynamic_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(dynamic_cast<platform::DeferredIconStyle*>(style), nullptr);
    QStyle* base = style->baseStyle();
    ASSERT_NE(base, style);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new QMenuBar(&window);
    for (int i = 0; i < 12; ++i) bar->addMenu(QStringLiteral("Меню с длинным названием %1").arg(i));
    layout->setMenuBar(bar);
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolButton* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible());

    const QIcon own = base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(own.isNull());
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(10, 14)}) {
        EXPECT_EQ(Painted(extension->icon(), size), Painted(own, size)) << size.width();
        EXPECT_EQ(extension->icon().pixmap(size).toImage(), own.pixmap(size).toImage()) << size.width();
        EXPECT_EQ(extension->icon().actualSize(size), own.actualSize(size)) << size.width();
    }

    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            QStyleOption option;
            option.direction = direction;
            const QIcon deferred = style->standardIcon(which, &option);
            const QIcon read = base->standardIcon(which, &option);
            EXPECT_EQ(deferred.availableSizes(), read.availableSizes());
            EXPECT_EQ(Painted(deferred, QSize(16, 16)), Painted(read, QSize(16, 16)))
                << which << " " << direction;
        }
    }
    // Horizontal and vertical differ, so a mix-up would show.
    EXPECT_NE(Painted(style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), QSize(16, 16)),
              Painted(style->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton), QSize(16, 16)));
    // Any other icon is the base style's.
    EXPECT_EQ(Painted(style->standardIcon(QStyle::SP_MessageBoxWarning), QSize(32, 32)),
              Painted(base->standardIcon(QStyle::SP_MessageBoxWarning), QSize(32, 32)));
}

}  // namespace
