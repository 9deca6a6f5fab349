/*
 * Sets up the file dialog used to choose a protocol text, opening in the given folder. It accepts
 * names that do not exist and returns the chosen path with its surrounding blanks and quotes
 * removed.
 */
#include "translator/volpra/volpra_file_dialog.h"

#include "platform/paths.h"
#include "platform/qt/qt_text.h"
#include "translator/volpra/volpra_build.h"

CQFileDialog::CQFileDialog(const std::string& first_folder, QWidget* parent) : QFileDialog(parent) {
    setWindowTitle(platform::ToQString("Ввести имя файла с исходными данными (для отладки)"));
    setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist is taken too: "DO IT" says so.
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(QStringLiteral("txt"));
    setNameFilters({platform::ToQString("TXT-файлы (*.txt)"), platform::ToQString("Все файлы (*)")});
    setDirectory(QString::fromUtf8(platform::ToFsPath(first_folder)));
    // Clears any preselected name, so the name field starts empty.
    selectFile(QString());
}

std::string CQFileDialog::GetPathNameUnquoted() const {
    const QStringList chosen = selectedFiles();
    // With nothing selected, an empty string is passed on, and UnquotedPath returns it unchanged.
    return volpra::UnquotedPath(chosen.isEmpty() ? std::string() : platform::FromQString(chosen.first()));
}
