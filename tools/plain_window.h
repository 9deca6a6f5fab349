// The toolkit's own floor for the workstation's figures: a plain Qt window
// that fills what it is asked to paint black and draws nothing else.
#pragma once
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace tools {

class PlainWindow : public QWidget {
public:
    PlainWindow() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::black);
    }
};

}  // namespace tools
