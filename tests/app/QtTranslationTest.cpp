/*
 * Installs the Japanese translator, then reads the labels of a standard button box, which come
 * from Qt's own texts.
 */
#include "platform/QtTranslation.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(QtTranslation, StandardButtonsReadJapanese) {
    const auto translator = QtTranslation::InstallJapanese();
    ASSERT_NE(translator, nullptr);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), "キャンセル");
    // Only the start is compared, so a mnemonic such as (&S) after the word still passes.
    EXPECT_TRUE(buttons.button(QDialogButtonBox::Save)->text().startsWith(QStringLiteral("保存")))
        << buttons.button(QDialogButtonBox::Save)->text().toStdString();
}
