#include "workstation/main_window/patient_info_dlg.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/dialog_units.h"
#include "platform/qt/modality.h"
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

namespace {

// The characters of the text that code page 1251 has no form for, each once,
// in the order they first appear.
QString CharactersWithoutCp1251(const QString& text) {
    QString missing;
    for (const char32_t code : text.toUcs4()) {
        const QString character = QString::fromUcs4(&code, 1);
        if (platform::ToQString(platform::FromQString(character)) != character && !missing.contains(character))
            missing += character;
    }
    return missing;
}

// The number of rows up to the last one that holds something.
int FilledRows(const QString& text) {
    const QStringList rows = text.split(QLatin1Char('\n'));
    int filled = 0;
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].isEmpty()) filled = i + 1;
    return filled;
}

void Refuse(QWidget* dialog, const QString& text) {
    QMessageBox box(QMessageBox::Warning, dialog->windowTitle(), text, QMessageBox::Ok, dialog);
    platform::ExecWindowModal(box);
}

}  // namespace

void QCD_CommonPatientInfoSet::accept() {
    QString edited = edit_->toPlainText();
    edited.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // What cannot be kept as typed is refused, and the dialog stays open for
    // the staff to change it.
    const QString missing = CharactersWithoutCp1251(edited);
    if (!missing.isEmpty()) {
        QStringList named;
        for (const char32_t code : missing.toUcs4()) {
            const QString hex = QStringLiteral("%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
            named << QStringLiteral("\u00AB%1\u00BB (U+%2)").arg(QString::fromUcs4(&code, 1), hex);
        }
        Refuse(this, platform::ToQString("Эти знаки нельзя сохранить в строках пациента: ") + named.join(QStringLiteral(", ")) +
                         platform::ToQString(". Замените их и нажмите OK снова."));
        return;
    }
    const QStringList typed_rows = edited.split(QLatin1Char('\n'));
    for (int i = 0; i < typed_rows.size(); ++i) {
        // One byte a character in code page 1251.
        if (typed_rows[i].size() <= kMaxParamsBinLineLength) continue;
        Refuse(this, platform::ToQString("Строка " + std::to_string(i + 1) + " длиннее " +
                                         std::to_string(kMaxParamsBinLineLength) +
                                         " знаков и не сохранилась бы. Сократите ее и нажмите OK снова."));
        return;
    }
    const int rows = FilledRows(edited);
    if (rows > line_count_) {
        Refuse(this, platform::ToQString("В тексте " + std::to_string(rows) + " строк, а сохраняются только " +
                                         std::to_string(line_count_) + ". Сократите текст и нажмите OK снова."));
        return;
    }
    edited.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = platform::FromQString(edited);
    SplitPatientText(text, lines_, line_count_);
    QDialog::accept();
}
