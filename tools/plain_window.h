// The toolkit's own floor for the workstation's figures: a plain Qt window
// that fills what it is asked to paint black and draws nothing else; and the
// same window as a window of text, with a menu bar above it and a line of
// text drawn at each paint, for what the toolkit's text and menus cost.
#pragma once
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace tools {

class PlainWindow : public QWidget {
public:
    explicit PlainWindow(bool with_text = false) : with_text_(with_text) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::black);
        if (!with_text_) return;
        painter.setPen(Qt::white);
        painter.drawText(QPoint(20, 40), QStringLiteral("SpO2 97 %   ЧСС 72 уд/мин   АД 120/80 мм рт. ст."));
    }

private:
    bool with_text_;
};

// A window of text: the menu bar's menus as the workstation's titles, the
// plain window with its line of text below it.
class TextWindow : public QWidget {
public:
    TextWindow() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* bar = new QMenuBar(this);
        for (const char* title : {"Алгоритмы", "Установки", "Отображение", "Монитор", "Инфузоматы"}) {
            QMenu* menu = bar->addMenu(QString::fromUtf8(title));
            menu->addAction(QStringLiteral("Пункт"));
        }
        layout->setMenuBar(bar);
        area_ = new PlainWindow(true);
        layout->addWidget(area_);
    }
    QWidget* Area() const { return area_; }

private:
    PlainWindow* area_;
};

}  // namespace tools
