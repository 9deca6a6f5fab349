/*
 * Builds the about box: the parent's window icon at 32 by 32 beside the program's name and
 * description, and an OK button that accepts the dialog.
 */
#include "workstation/main_window/about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(platform::ToQString("О проекте Kavrel"));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    // Without a parent the icon label stays empty.
    if (parent) icon->setPixmap(parent->windowIcon().pixmap(32, 32));
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(platform::ToQString("Kavrel, версия 1.0"), this));
    texts->addWidget(new QLabel(platform::ToQString("Рабочее место комплекса поддержания жизнедеятельности"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(texts);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The OK button gets object name "1", as the global parameters dialog names its exit button.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
