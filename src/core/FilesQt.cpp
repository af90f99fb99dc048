#include "core/FilesQt.h"

#include "core/FileTypes.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace Files {

namespace {

// "application/kuvocube kcx (*.kcx)": the type's name with its extension as the
// pattern; a name without a registered type gets the dialog's extension.
QString nameFilter(const std::string& filter, const std::string& extension) {
    QString pattern;
    if (const auto* type = FileTypes::byName(filter)) pattern = QStringLiteral("*.") + QString::fromLatin1(type->Extensions);
    else pattern = QStringLiteral("*") + QString::fromStdString(extension);
    return QString::fromStdString(filter) + QStringLiteral(" (") + pattern + QStringLiteral(")");
}

std::optional<std::string> run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.first().toStdString();
}

}  // namespace

std::optional<std::string> QtFileDialogs::askOpen(const std::string& title, const std::string& filter,
                                                  const std::string& extension) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(nameFilter(filter, extension));
    return run(dialog);
}

std::optional<std::string> QtFileDialogs::askSave(const std::string& title, const std::string& filter,
                                                  const std::string& extension) {
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(title));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(nameFilter(filter, extension));
    // A name typed without an extension gets it before the dialog asks about
    // replacing an existing file. Qt's own dialog does this in that order; a
    // desktop's native one may ask about the name as typed and add the
    // extension afterwards, replacing a file unasked, so it is not used.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(QString::fromStdString(extension).mid(1));
    return run(dialog);
}

bool QtFileDialogs::confirmReplace(const std::string& path) {
    const auto answer = QMessageBox::question(
        QApplication::activeWindow(), QString(),
        QStringLiteral("%1 already exists. Do you want to replace it?").arg(QString::fromStdString(path)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void useQtDialogs() {
    static QtFileDialogs dialogs;
    FileDialogs::set(&dialogs);
}

}  // namespace Files
