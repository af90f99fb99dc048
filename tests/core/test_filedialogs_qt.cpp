// The Qt save dialog completes a name typed without the extension before it
// asks about replacing a file, so the question is about the file written.
#include "CoreTestSupport.h"
#include "core/FilesQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Types name into the dialog's file name field, in folder dir.
void typeName(QFileDialog* dialog, const std::string& dir, const char* name) {
    dialog->setDirectory(QString::fromStdString(dir));
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// Runs step on the active modal widget of class W once one is showing.
template <typename W> void whenModal(std::function<void(W*)> step) {
    QTimer::singleShot(20, [step] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) step(w);
        else whenModal<W>(step);
    });
}

}  // namespace

TEST(QtFileDialogs, SaveAppendsTheExtensionToATypedName) {
    const std::string dir = coretest::scratch();
    whenModal<QFileDialog>([dir](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Save Kuvo Cube Data");
        // A desktop's native dialog could ask about the name before the extension is added.
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        typeName(dialog, dir, "mybank");
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Files::QtFileDialogs dialogs;
    auto chosen = dialogs.askSave("Save Kuvo Cube Data", "application/kuvocube kcx", ".kcx");
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir + "mybank.kcx");
}

TEST(QtFileDialogs, ReplacingTheCompletedNameIsAskedFirst) {
    const std::string dir = coretest::scratch();
    coretest::writeAll(dir + "mybank.kcx", "keep");
    bool asked = false;
    whenModal<QFileDialog>([dir, &asked](QFileDialog* dialog) {
        typeName(dialog, dir, "mybank");
        whenModal<QMessageBox>([dialog, &asked](QMessageBox* box) {
            asked = box->text().contains("mybank.kcx");
            box->button(QMessageBox::No)->click();
            QTimer::singleShot(0, dialog, &QFileDialog::reject);
        });
        QMetaObject::invokeMethod(dialog, "accept");
    });
    Files::QtFileDialogs dialogs;
    EXPECT_FALSE(dialogs.askSave("Save Kuvo Cube Data", "application/kuvocube kcx", ".kcx"));
    EXPECT_TRUE(asked);
    EXPECT_EQ(coretest::readAll(dir + "mybank.kcx"), "keep");
}
