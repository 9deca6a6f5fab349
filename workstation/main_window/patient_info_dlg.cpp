#include "workstation/main_window/patient_info_dlg.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/dialog_units.h"
#include "platform/qt/qt_text.h"
#include "workstation/settings_files.h"

QCD_CommonPatientInfoSet::QCD_CommonPatientInfoSet(std::string* lines, int line_count, QWidget* parent)
    : QDialog(parent), lines_(lines), line_count_(line_count) {
    setWindowTitle(platform::ToQString("Задание основной информации по пациенту"));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("135"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    // Enter makes a new line in the text, so OK is not the default button.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QCD_CommonPatientInfoSet::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edit_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(platform::DialogUnitsToPixels(font(), 386, 264));

    text = JoinPatientLines(lines_, line_count_);
    // The edit box shows rows; the text keeps the system's "\r\n".
    edit_->setPlainText(platform::ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void QCD_CommonPatientInfoSet::accept() {
    QString edited = edit_->toPlainText();
    edited.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edited.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = platform::FromQString(edited);
    SplitPatientText(text, lines_, line_count_);
    QDialog::accept();
}
