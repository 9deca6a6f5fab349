// The translator's about box, opened from its window's context menu.
#pragma once
#include <QDialog>

class CVolpraAboutDlg : public QDialog {
public:
    explicit CVolpraAboutDlg(QWidget* parent = nullptr);
};
