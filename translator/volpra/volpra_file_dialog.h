// The translator's file dialog: an open-file dialog for protocol texts.
#pragma once
#include <QFileDialog>
#include <string>

class CQFileDialog : public QFileDialog {
public:
    // Opens in `first_folder` (a system path, code page 1251).
    CQFileDialog(const std::string& first_folder, QWidget* parent);

    // The chosen path (code page 1251) without blanks at both ends and
    // without the double quotes that enclose it.
    std::string GetPathNameUnquoted() const;
};
