/*
 * Builds the about dialog, which shows the parent window's icon beside two text lines above a
 * single Ok button that closes it.
 */
#include "translator/volpra/volpra_about_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

CVolpraAboutDlg::CVolpraAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(platform::ToQString("О проекте Volpra"));
    auto* layout = new QVBoxLayout(this);
    auto* icon = new QLabel(this);
    // With no parent, the label keeps no pixmap and the row shows only the texts.
    if (parent) icon->setPixmap(parent->windowIcon().pixmap(32, 32));
    // Has no parent yet; row takes ownership when it is added below.
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(platform::ToQString("Volpra, версия 1.0"), this));
    texts->addWidget(new QLabel(platform::ToQString("Транслятор протоколов ЛУРМ в библиотеки протоколов"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addLayout(texts);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    // Ok ends the dialog with the Accepted result.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
