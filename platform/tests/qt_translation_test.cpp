/*
 * Checks that Qt's stock button box and its font, colour and file dialogs show their standard
 * button labels in Russian. The button box is read button by button by role. Each dialog is
 * searched for the labels of all its push buttons.
 */
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>

namespace {

// findChildren searches recursively by default, so buttons inside nested layouts and button boxes
// of the dialog are collected too.
QStringList ButtonTexts(const QWidget& dialog) {
    QStringList texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) texts << button->text();
    return texts;
}

// The test main sets the application up as the programs do.
TEST(QtTranslation, StandardButtonsSpeakRussian) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No | QDialogButtonBox::Close);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    EXPECT_EQ(box.button(QDialogButtonBox::Close)->text(), QStringLiteral("Закрыть"));
    // Yes and No may carry an ampersand marking the mnemonic, so it is stripped before comparing;
    // Cancel and Close are compared as they stand.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    EXPECT_EQ(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
}

TEST(QtTranslation, FontColourAndFileDialogsSpeakRussian) {
    QFontDialog font;
    // A native dialog is drawn by the platform, not built from Qt widgets, so it would have no
    // QPushButton children to inspect.
    font.setOption(QFontDialog::DontUseNativeDialog);
    QColorDialog colour;
    colour.setOption(QColorDialog::DontUseNativeDialog);
    QFileDialog file;
    file.setOption(QFileDialog::DontUseNativeDialog);
    for (const QWidget* dialog : {static_cast<QWidget*>(&font), static_cast<QWidget*>(&colour),
                                  static_cast<QWidget*>(&file)}) {
        const QStringList texts = ButtonTexts(*dialog);
        // On failure the message lists every label found, joined with '|', so the dialog's actual
        // wording is visible.
        EXPECT_TRUE(texts.contains(QStringLiteral("Отмена"))) << texts.join(QLatin1Char('|')).toStdString();
        // Checked apart from the line above, so a dialog that shows both a translated and an
        // untranslated Cancel still fails.
        EXPECT_FALSE(texts.contains(QStringLiteral("Cancel"))) << texts.join(QLatin1Char('|')).toStdString();
    }
}

}  // namespace
