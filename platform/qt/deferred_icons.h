#pragma once

#include <QIcon>
#include <QProxyStyle>

namespace platform {

// Every menu bar asks its style, as it is made, for the icon of its extension
// button, which shows only when the menus do not fit. The style reads that
// icon from an image file, and the toolkit's first read of an image file
// loads every image format plugin it has, with their libraries: a few
// milliseconds of the program's start and a few hundred kilobytes of memory
// spent on an icon that is seldom drawn. This style hands out the extension
// icons so that the image is read the first time the icon is drawn or
// measured; they look as the style's own. All else is the style's own.
class DeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes the application's style a DeferredIconStyle over the style it would
// have had. Called before the first widget is made.
void DeferExtensionIcons();

}  // namespace platform
