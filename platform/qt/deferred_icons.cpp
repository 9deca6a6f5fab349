#include "platform/qt/deferred_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

namespace platform {
namespace {

// An icon of the base style, read when it is first used.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(const DeferredIconStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : style_(style), which_(which), direction_(direction) {}

    // The rect comes aligned already: drawn into it whole, as the toolkit's
    // own engines draw theirs (aligning it again could move it a pixel).
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal scale = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * scale, mode, state, scale));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The size comes in device pixels; QIcon::pixmap takes it in logical ones.
        if (scale <= 0) scale = 1;
        return Icon().pixmap(QSize(qRound(size.width() / scale), qRound(size.height() / scale)), scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override {
        auto* copy = new DeferredIconEngine(style_, which_, direction_);
        copy->icon_ = icon_;
        copy->read_ = read_;
        return copy;
    }

private:
    const QIcon& Icon() {
        if (!read_) {
            read_ = true;
            if (style_) {
                QStyleOption option;
                option.direction = direction_;
                icon_ = style_->baseStyle()->standardIcon(which_, &option);
            }
        }
        return icon_;
    }

    QPointer<const DeferredIconStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    QIcon icon_;
    bool read_ = false;
};

}  // namespace

QIcon DeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const {
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    const Qt::LayoutDirection direction =
        option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    return QIcon(new DeferredIconEngine(this, which, direction));
}

void DeferExtensionIcons() {
    // A proxy made without a base takes the style the application would have
    // chosen (the one asked for with -style or QT_STYLE_OVERRIDE, else the
    // desktop's).
    // Once per application object: the style goes with it.
    static QPointer<QStyle> installed;
    if (installed) return;
    installed = new DeferredIconStyle;
    QApplication::setStyle(installed);
}

}  // namespace platform
